/*
 * Turns a document record into printable text. A PrintDocument keeps the header gadget as a
 * QVariant and copies each element of its named list property into m_lines. fieldText then looks a
 * field up by name through the Qt meta-object, first on the chosen line and then on the header.
 * formatPrintValue picks the text form from the property's declared type, so dates, amounts and
 * flags print alike across record kinds. printFormTypes is the one table that ties each print-form
 * type number to its record types and lines property.
 */
#include "PrintDocument.h"

#include "Flags.h"
#include "NumberFormat.h"
#include "VelstorCodes.h"

#include <QDateTime>
#include <QSequentialIterable>

namespace {

// The lines and payments of a record (QString can be viewed as a sequence too).
bool isListType(const QMetaType &type)
{
    // Compares only the first six characters of the registered type name, so a QList of any
    // element type matches.
    return qstrncmp(type.name(), "QList<", 6) == 0;
}

} // namespace

const QList<PrintFormTypeInfo> &printFormTypes()
{
    // A function-local static built on first call, so the pointers printFormTypeInfo returns stay
    // valid for the rest of the program.
    static const QList<PrintFormTypeInfo> types = {
        {pfSpecialInvoice, "ÖFT Fatura", &TOFTInvoice::staticMetaObject, &TOFTInvoiceProduct::staticMetaObject,
         "FaturaUrunler"},
        {pfPurchaseInstruction, "DAB", &TDABRecord::staticMetaObject, &TDABDetail::staticMetaObject, "DABDetails"},
        {pfVatoffInvoice, "Vatoff Fatura", &TVatoffInvoice::staticMetaObject, &TVatoffInvoiceProduct::staticMetaObject,
         "InvoiceProducts"},
    };
    return types;
}

const PrintFormTypeInfo *printFormTypeInfo(int type)
{
    // Linear search; the first entry with a matching type wins.
    for (const PrintFormTypeInfo &info : printFormTypes()) {
        if (info.type == type)
            return &info;
    }
    return nullptr;
}

QString formatPrintValue(const QMetaProperty &property, const QVariant &value)
{
    // The form is chosen by the property's declared type, not by what the variant happens to hold.
    switch (property.metaType().id()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // A date that IsNoDate rejects prints as empty rather than as a placeholder date.
        return IsNoDate(date) ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    case QMetaType::QDateTime: {
        const QDate date = value.toDateTime().date();
        // Only the date part of a timestamp prints; the time is dropped.
        return IsNoDate(date) ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The four-decimal mask is chosen by exact property name, so only FATURA_DOVIZ_KURU gets
        // it.
        return FormatNumberMask(value.toDouble(), qstrcmp(property.name(), "FATURA_DOVIZ_KURU") == 0
                                                      ? QStringLiteral("#,##0.0000")
                                                      : QStringLiteral("#,##0.00"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers print as plain digits, without the grouping the double masks use.
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return Flag::yesNo(value.toBool());
    default:
        return value.toString();
    }
}

// Each early return leaves a document with a header and no lines: no meta-object, no property of
// that name, or a property that cannot be iterated.
PrintDocument::PrintDocument(const QVariant &header, const char *linesProperty) : m_header(header)
{
    const QMetaObject *meta = header.metaType().metaObject();
    if (!meta)
        return;
    const int index = meta->indexOfProperty(linesProperty);
    if (index < 0)
        return;
    // readOnGadget reads from the variant's stored object, so the header must be a Q_GADGET known
    // to QMetaType.
    QVariant lines = meta->property(index).readOnGadget(header.constData());
    if (!lines.canView<QSequentialIterable>())
        return;
    // Lines stay QVariants so that textOf can reflect on them exactly as it does on the header.
    for (const QVariant &line : lines.view<QSequentialIterable>())
        m_lines.append(line);
}

PrintDocument PrintDocument::of(const TOFTInvoice &invoice)
{
    return PrintDocument(QVariant::fromValue(invoice), "FaturaUrunler");
}

PrintDocument PrintDocument::of(const TDABRecord &instruction)
{
    return PrintDocument(QVariant::fromValue(instruction), "DABDetails");
}

PrintDocument PrintDocument::of(const TVatoffInvoice &invoice)
{
    return PrintDocument(QVariant::fromValue(invoice), "InvoiceProducts");
}

std::optional<QString> PrintDocument::textOf(const QVariant &record, const QString &field)
{
    const QMetaObject *meta = record.metaType().metaObject();
    if (!meta)
        return std::nullopt;
    const int index = meta->indexOfProperty(field.toLatin1().constData());
    if (index < 0)
        return std::nullopt;
    const QMetaProperty property = meta->property(index);
    // A list property exists but prints nothing; returning an empty string rather than nullopt
    // stops fieldText from falling back to the header.
    if (isListType(property.metaType()))
        return QString();
    return formatPrintValue(property, property.readOnGadget(record.constData()));
}

QString PrintDocument::fieldText(const QString &field, int line) const
{
    // An out-of-range line, such as -1 or lineCount(), skips the line record and reads only the
    // header.
    if (line >= 0 && line < m_lines.size()) {
        if (const auto text = textOf(m_lines.at(line), field))
            return *text;
    }
    // A field found on the line wins even when it prints empty; only a field the line lacks falls
    // back to the header.
    return textOf(m_header, field).value_or(QString());
}
