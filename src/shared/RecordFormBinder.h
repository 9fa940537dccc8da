#pragma once

// Moves a record into a form and back by name: each record field whose name is
// the objectName of a widget inside the form (compared without regard to case)
// goes into that widget's USER property (the text of an edit, the number of an
// amount edit, the date of a date edit, the key of a record combo, the
// position of an index combo, the state of a check box), the text of a memo,
// or the time of a time edit (a field holding "hh:mm"). Windows never copy
// fields by hand. A control whose objectName is fixed by its window (say
// "EditCode" for the field xCode) names its field with bindField(); an edit
// that shows a code as words (an approval state) gets them with
// setValueTexts(). Fields are moved in their declared order, so a combo that
// refills another (a transport type and its carriers) comes first.

#include <QMetaObject>
#include <QList>
#include <QStringList>
#include <utility>

class QWidget;

namespace RecordForm {

// The widget edits this record field whatever its objectName; it is found
// before a widget that only carries the field's name.
void bindField(QWidget *widget, const char *field);

// The widget shows each code of the field as its text ("B" as "Onay
// Bekliyor"): toForm leaves the widget as it was for a code not listed, and
// fromForm leaves the field as it was for a text not listed.
void setValueTexts(QWidget *widget, const QList<std::pair<QString, QString>> &codeTexts);

// Fields with a widget of their name are written to it; the rest are left
// alone. Returns the names of the fields that were moved. fromForm leaves a
// field alone when its widget holds no value (a record combo with nothing
// chosen), so a record keeps its "none" key instead of receiving 0.
//
// fromForm never turns text that is not a value into one: a number edit or
// an edit of a number field holding text that does not parse as a number
// leaves its field as it was and is listed in *unreadable (when given), so
// the window can refuse the save and name the field; the control keeps what
// was typed. A number edit left empty gives a text field an empty text.
QStringList toForm(const QMetaObject *meta, const void *record, QWidget *form);
QStringList fromForm(QWidget *form, const QMetaObject *meta, void *record, QStringList *unreadable = nullptr);

// The fields of the record that have a control in the form, without moving
// anything (for telling which fields a window saves).
QStringList boundFields(const QMetaObject *meta, QWidget *form);

// Copies every field of one record into the field of the same name of
// another (a window's line into the wire's line); the names copied.
QStringList copyFields(const QMetaObject *fromMeta, const void *from, const QMetaObject *toMeta, void *to);

template <typename From, typename To> QStringList copyFields(const From &from, To &to)
{
    return copyFields(&From::staticMetaObject, &from, &To::staticMetaObject, &to);
}

template <typename T> QStringList toForm(const T &record, QWidget *form)
{
    return toForm(&T::staticMetaObject, &record, form);
}
template <typename T> QStringList fromForm(QWidget *form, T &record, QStringList *unreadable = nullptr)
{
    return fromForm(form, &T::staticMetaObject, &record, unreadable);
}

} // namespace RecordForm
