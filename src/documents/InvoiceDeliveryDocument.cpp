/*
 * Holds an invoice-book delivery record, checks it before saving and reads and writes it through
 * the Velstor service. clearInvoiceRecord sets every key to -1, and check() treats any key of 0 or
 * less as unchosen, so a blank record from blankRecord fails on its first field. fetch turns an
 * answer with a blank id into "not found". store passes the service's result code back unchanged,
 * and resultText turns that code into the message the clerk sees, leaving unknown codes to
 * Document's generic text.
 */
#include "InvoiceDeliveryDocument.h"

#include "IVelstor.h"
#include "TUserSession.h"
#include "VelstorCodes.h"

namespace {

// Every missing-field message starts with this prefix and ends with the field's caption, for
// example "Alan boş olamaz: Matbaa".
const QString kEmptyField = QStringLiteral("Alan boş olamaz: ");

} // namespace

// Each key is set to -1 rather than 0, so check() reports it as empty because it refuses anything
// of 0 or less.
void InvoiceDeliveryDocument::clearInvoiceRecord(TInvoiceDelivery &record)
{
    record.OperationDate = QDate();
    record.CustomerId = -1;
    record.ShopId = -1;
    record.InvoiceFirst = -1;
    record.InvoiceLast = -1;
    record.PrintYear = -1;
    record.InvoiceTypeId = -1;
    record.PrintingHouseId = -1;
    record.CustomerName.clear();
    record.ShopName.clear();
    record.InvoiceSerial.clear();
    record.InvoiceTypeName.clear();
    record.PrintingHouseName.clear();
}

TInvoiceDelivery InvoiceDeliveryDocument::blankRecord() const
{
    TInvoiceDelivery record;
    clearInvoiceRecord(record);
    return record;
}

DocumentCheck InvoiceDeliveryDocument::check() const
{
    const TInvoiceDelivery &d = record();
    // The caption names the field to focus and also completes the message after the prefix.
    const auto empty = [](const QString &field) { return DocumentCheck::failed(field, kEmptyField + field); };
    if (d.CustomerId <= 0)
        return empty(QStringLiteral("Firma"));
    if (d.ShopId <= 0)
        return empty(QStringLiteral("Şube"));
    if (d.InvoiceSerial.trimmed().isEmpty())
        return empty(QStringLiteral("Fatura Seri"));
    if (d.InvoiceFirst <= 0)
        return empty(QStringLiteral("İlk Fatura"));
    if (d.InvoiceLast <= 0)
        return empty(QStringLiteral("Son Fatura"));
    if (d.PrintYear <= 0)
        return empty(QStringLiteral("Basım Yılı"));
    if (d.InvoiceTypeId <= 0)
        return empty(QStringLiteral("Fatura Türü"));
    if (d.PrintingHouseId <= 0)
        return empty(QStringLiteral("Matbaa"));
    // The range is checked only after both numbers are present. Equal numbers, such as 500 to 500,
    // pass as a one-invoice block, while 501 to 500 fails and points at "İlk Fatura".
    if (d.InvoiceLast < d.InvoiceFirst)
        return DocumentCheck::failed(QStringLiteral("İlk Fatura"),
                                     QStringLiteral("İlk fatura numarası son fatura numarasından büyük olamaz!"));
    return DocumentCheck::passed();
}

QString InvoiceDeliveryDocument::resultText(int code, DocumentOperation operation) const
{
    switch (code) {
    case ResultCode::Ok: return {};
    case ResultCode::NoRight: return QStringLiteral("Bu işlem için yetkiniz yok!");
    case ResultCode::NotFound: return QStringLiteral("Teslim kaydı bulunamadı! Başka bir kullanıcı silmiş olabilir.");
    case ResultCode::Invalid:
        return QStringLiteral("Teslim bilgileri geçersiz! Şube firmaya ait olmalı, basım yılı dört haneli olmalıdır.");
    case ResultCode::Duplicate:
        return QStringLiteral("Bu seri ve numara aralığı, firmaya daha önce teslim edilmiş bir blokla çakışıyor!");
    default: return Document::resultText(code, operation);
    }
}

std::optional<TInvoiceDelivery> InvoiceDeliveryDocument::fetch(const QString &id)
{
    TInvoiceDelivery found = GetVelstorService()->getInvoiceDelivery(SessionToken(), id);
    // An answer whose id is blank or only whitespace counts as no record.
    if (found.InvoiceDeliveryId.trimmed().isEmpty())
        return std::nullopt;
    return found;
}

int InvoiceDeliveryDocument::store(const TInvoiceDelivery &record, DocumentOperation operation)
{
    // The service's code is returned as it is, and resultText words it for the user.
    return GetVelstorService()->setInvoiceDelivery(SessionToken(), record, documentOperationCode(operation));
}
