#include "RecordFormBinder.h"

#include "NumberFormat.h"
#include "VelstorCodes.h"

#include <QDate>
#include <QLocale>
#include <QMetaProperty>
#include <QWidget>

namespace {

const QMetaType kString = QMetaType::fromType<QString>();
const QMetaType kBool = QMetaType::fromType<bool>();
const QMetaType kDate = QMetaType::fromType<QDate>();
const QMetaType kDouble = QMetaType::fromType<double>();

// The value converted to the target type, with the system's own forms: flags
// as "E"/"H" letters, numbers in text as Turkish numbers, no date as null.
QVariant convertValue(const QVariant &value, QMetaType target)
{
    const QMetaType source = value.metaType();
    if (target == QMetaType::fromType<QVariant>())
        return value; // a record combo's key keeps its own type
    if (source == target)
        return target == kDate ? QVariant(RealDateOrNull(value.toDate())) : value;
    if (target == kBool && source == kString)
        return value.toString() == QLatin1String("E");
    if (target == kString && source == kBool)
        return value.toBool() ? QStringLiteral("E") : QStringLiteral("H");
    if (target == kString && source == kDouble) {
        QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        turkish.setNumberOptions(QLocale::OmitGroupSeparator);
        return turkish.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    if (target == kDouble && source == kString) {
        double number = 0;
        return ParseTurkishNumber(value.toString(), &number) ? number : 0.0;
    }
    if (target == kDate)
        return RealDateOrNull(value.toDate());
    if (!value.isValid())
        return QVariant(target);
    QVariant converted = value;
    return converted.convert(target) ? converted : QVariant(target);
}

const char *const kFieldProperty = "recordField";

QWidget *widgetFor(QWidget *form, const char *name)
{
    const QString fieldName = QLatin1String(name);
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->property(kFieldProperty).toString() == fieldName)
            return child;
    }
    if (form->objectName() == fieldName)
        return nullptr; // the form itself is never a field
    QWidget *named = form->findChild<QWidget *>(fieldName);
    // A widget bound to another field keeps to that one.
    return named && !named->property(kFieldProperty).isValid() ? named : nullptr;
}

// Each record field that has a widget of its name in the form, with that
// widget's USER property.
template <typename Move> QStringList forEachBoundField(const QMetaObject *meta, QWidget *form, Move move)
{
    QStringList moved;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        QWidget *widget = widgetFor(form, field.name());
        if (!widget)
            continue;
        const QMetaProperty user = widget->metaObject()->userProperty();
        if (user.isValid() && move(field, widget, user))
            moved.append(QLatin1String(field.name()));
    }
    return moved;
}

} // namespace

namespace RecordForm {

QStringList toForm(const QMetaObject *meta, const void *record, QWidget *form)
{
    return forEachBoundField(meta, form, [record](const QMetaProperty &field, QWidget *widget, const QMetaProperty &user) {
        return user.isWritable() && user.write(widget, convertValue(field.readOnGadget(record), user.metaType()));
    });
}

QStringList fromForm(QWidget *form, const QMetaObject *meta, void *record)
{
    return forEachBoundField(meta, form, [record](const QMetaProperty &field, QWidget *widget, const QMetaProperty &user) {
        const QVariant value = user.read(widget);
        return value.isValid() && field.writeOnGadget(record, convertValue(value, field.metaType()));
    });
}

void bindField(QWidget *widget, const char *field)
{
    widget->setProperty(kFieldProperty, QString::fromLatin1(field));
}

} // namespace RecordForm
