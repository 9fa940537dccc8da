#include "RecordFormBinder.h"

#include "NumberFormat.h"
#include "VelstorCodes.h"

#include <QDate>
#include <QLocale>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTime>
#include <QWidget>

namespace {

const QMetaType kString = QMetaType::fromType<QString>();
const QMetaType kBool = QMetaType::fromType<bool>();
const QMetaType kDate = QMetaType::fromType<QDate>();
const QMetaType kDouble = QMetaType::fromType<double>();
const QMetaType kTime = QMetaType::fromType<QTime>();
const QString kTimeFormat = QStringLiteral("hh:mm");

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
    // Times travel as "hh:mm" text.
    if (target == kString && source == kTime)
        return value.toTime().isValid() ? value.toTime().toString(kTimeFormat) : QString();
    if (target == kTime && source == kString) {
        const QTime time = QTime::fromString(value.toString().trimmed(), kTimeFormat);
        return time.isValid() ? time : QTime(0, 0);
    }
    if (!value.isValid())
        return QVariant(target);
    QVariant converted = value;
    return converted.convert(target) ? converted : QVariant(target);
}

const char *const kFieldProperty = "recordField";
const char *const kValueTextsProperty = "recordValueTexts";

QWidget *widgetFor(const QList<QWidget *> &children, const char *name)
{
    const QString fieldName = QLatin1String(name);
    for (QWidget *child : children) {
        if (child->property(kFieldProperty).toString() == fieldName)
            return child;
    }
    // An exact name first, then one that differs only in case. A widget bound
    // to another field keeps to that one.
    QWidget *caseless = nullptr;
    for (QWidget *child : children) {
        if (child->property(kFieldProperty).isValid())
            continue;
        if (child->objectName() == fieldName)
            return child;
        if (!caseless && child->objectName().compare(fieldName, Qt::CaseInsensitive) == 0)
            caseless = child;
    }
    return caseless;
}

// The property that holds a widget's value: a memo's plain text, otherwise
// the widget's USER property.
QMetaProperty valueProperty(const QWidget *widget)
{
    const QMetaObject *meta = widget->metaObject();
    if (qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget))
        return meta->property(meta->indexOfProperty("plainText"));
    return meta->userProperty();
}

using ValueTexts = QList<std::pair<QString, QString>>;

ValueTexts valueTexts(const QWidget *widget)
{
    return widget->property(kValueTextsProperty).value<ValueTexts>();
}

// Each record field that has a widget of its name in the form (the form
// itself is never one), with the property that holds the widget's value.
template <typename Move> QStringList forEachBoundField(const QMetaObject *meta, QWidget *form, Move move)
{
    QStringList moved;
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        QWidget *widget = widgetFor(children, field.name());
        if (!widget)
            continue;
        const QMetaProperty value = valueProperty(widget);
        if (value.isValid() && move(field, widget, value))
            moved.append(QLatin1String(field.name()));
    }
    return moved;
}

// The value a widget with value texts shows for a field's value; invalid
// when the code is not listed.
QVariant shownText(const QWidget *widget, const QVariant &value)
{
    const QString code = value.toString().trimmed();
    for (const auto &[listed, text] : valueTexts(widget)) {
        if (listed == code)
            return text;
    }
    return {};
}

QVariant codeOfText(const QWidget *widget, const QVariant &shown)
{
    const QString text = shown.toString().trimmed();
    for (const auto &[code, listed] : valueTexts(widget)) {
        if (listed == text)
            return code;
    }
    return {};
}

// The text of a control whose value is a number (an amount edit, or any
// edit of a number field), for telling an empty or unreadable one from 0.
bool holdsNumber(const QMetaProperty &field, const QMetaProperty &user)
{
    return user.metaType() == kDouble || (field.metaType() == kDouble && user.metaType() == kString);
}

enum class NumberText { Empty, Number, NotANumber };

NumberText numberText(const QWidget *widget)
{
    const QString text = widget->property("text").toString().trimmed();
    if (text.isEmpty())
        return NumberText::Empty;
    double number = 0;
    return ParseTurkishNumber(text, &number) ? NumberText::Number : NumberText::NotANumber;
}

} // namespace

namespace RecordForm {

QStringList toForm(const QMetaObject *meta, const void *record, QWidget *form)
{
    return forEachBoundField(meta, form, [record](const QMetaProperty &field, QWidget *widget, const QMetaProperty &user) {
        QVariant value = field.readOnGadget(record);
        if (widget->property(kValueTextsProperty).isValid()) {
            value = shownText(widget, value);
            if (!value.isValid())
                return false;
        }
        return user.isWritable() && user.write(widget, convertValue(value, user.metaType()));
    });
}

QStringList fromForm(QWidget *form, const QMetaObject *meta, void *record, QStringList *unreadable)
{
    return forEachBoundField(meta, form, [record, unreadable](const QMetaProperty &field, QWidget *widget, const QMetaProperty &user) {
        if (holdsNumber(field, user) && widget->property("text").isValid()) {
            switch (numberText(widget)) {
            case NumberText::NotANumber:
                if (unreadable)
                    unreadable->append(QLatin1String(field.name()));
                return false;
            case NumberText::Empty:
                if (field.metaType() == kString)
                    return field.writeOnGadget(record, QString());
                break;
            case NumberText::Number: break;
            }
        }
        QVariant value = user.read(widget);
        if (widget->property(kValueTextsProperty).isValid())
            value = codeOfText(widget, value);
        return value.isValid() && field.writeOnGadget(record, convertValue(value, field.metaType()));
    });
}

QStringList boundFields(const QMetaObject *meta, QWidget *form)
{
    return forEachBoundField(meta, form, [](const QMetaProperty &, QWidget *, const QMetaProperty &) { return true; });
}

void setValueTexts(QWidget *widget, const QList<std::pair<QString, QString>> &codeTexts)
{
    widget->setProperty(kValueTextsProperty, QVariant::fromValue(codeTexts));
}

QStringList copyFields(const QMetaObject *fromMeta, const void *from, const QMetaObject *toMeta, void *to)
{
    QStringList copied;
    for (int i = fromMeta->propertyOffset(); i < fromMeta->propertyCount(); ++i) {
        const QMetaProperty source = fromMeta->property(i);
        const int target = toMeta->indexOfProperty(source.name());
        if (target < toMeta->propertyOffset())
            continue;
        const QMetaProperty field = toMeta->property(target);
        if (field.writeOnGadget(to, convertValue(source.readOnGadget(from), field.metaType())))
            copied.append(QLatin1String(source.name()));
    }
    return copied;
}

void bindField(QWidget *widget, const char *field)
{
    widget->setProperty(kFieldProperty, QString::fromLatin1(field));
}

} // namespace RecordForm
