#pragma once

// Moves a record into a form and back by name: each record field whose name is
// the objectName of a widget inside the form goes into that widget's USER
// property (the text of an edit, the number of an amount edit, the date of a
// date edit, the key of a record combo, the state of a check box). Windows
// never copy fields by hand. A control whose objectName is fixed by its window
// (say "EditCode" for the field xCode) names its field with bindField().

#include <QMetaObject>
#include <QStringList>

class QWidget;

namespace RecordForm {

// The widget edits this record field whatever its objectName; it is found
// before a widget that only carries the field's name.
void bindField(QWidget *widget, const char *field);

// Fields with a widget of their name are written to it; the rest are left
// alone. Returns the names of the fields that were moved. fromForm leaves a
// field alone when its widget holds no value (a record combo with nothing
// chosen), so a record keeps its "none" key instead of receiving 0.
QStringList toForm(const QMetaObject *meta, const void *record, QWidget *form);
QStringList fromForm(QWidget *form, const QMetaObject *meta, void *record);

template <typename T> QStringList toForm(const T &record, QWidget *form)
{
    return toForm(&T::staticMetaObject, &record, form);
}
template <typename T> QStringList fromForm(QWidget *form, T &record)
{
    return fromForm(form, &T::staticMetaObject, &record);
}

} // namespace RecordForm
