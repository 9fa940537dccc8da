/*
 * Binds a refund record to the service. fetch reads a payment by key, and store sends it with the
 * operation's code and keeps the whole answer. resultText and storedKey read that last answer, so
 * both depend on a store having run.
 */
#include "RefundDocument.h"

#include "IVelstor.h"
#include "RestClient.h"
#include "TUserSession.h"

RefundDocument::RefundDocument()
{
    // clear runs in this constructor's body, where any virtual call it makes reaches this class's
    // overrides.
    clear();
}

TTaxfreePayment RefundDocument::blankPayment()
{
    TTaxfreePayment empty;
    empty.OperationNo = -1;
    empty.CustomerId = empty.ShopId = empty.TouristNationalityId = empty.AccountsPayableId = empty.CustomId = empty.CurrencyId = -1;
    empty.RecordType = 1;
    empty.CompendiumConnected = QStringLiteral("H");
    empty.eInvoice = QStringLiteral("H");
    return empty;
}

std::optional<TTaxfreePayment> RefundDocument::fetch(const QString &id)
{
    TTaxfreePayment payment = GetVelstorService()->getTaxfreePayment(SessionToken(), id);
    // A payment with an empty key counts as not found.
    if (payment.TaxfreePaymentId.isEmpty())
        return std::nullopt;
    return payment;
}

int RefundDocument::store(const TTaxfreePayment &record, DocumentOperation operation)
{
    m_answer = GetVelstorService()->setTaxfreePayment(SessionToken(), record, documentOperationCode(operation));
    return m_answer.ResultCode;
}

QString RefundDocument::resultText(int code, DocumentOperation operation) const
{
    // Code 0 means success and has no text. Outside a delete, codes 2, 7 and 9 get fixed texts.
    // Every other case uses the service's own message.
    if (code == 0)
        return {};
    if (operation != DocumentOperation::Delete) {
        switch (code) {
        case 2: return QStringLiteral("Kayıt daha önce oluşturulmuş! İşlem tamamlanamadı.");
        case 7:
            return QStringLiteral("Girilen seri ve fatura numarasının ilgili firma ve şubeye koçan teslimi yapılmamıştır! "
                                  "İşlem gerçekleştirilemez!");
        case 9: return QStringLiteral("Ödeme icmale bağlanmıştır! Güncellenemez!");
        default: break;
        }
    }
    // The service says why (rights, a safe's balance, a refused field).
    return m_answer.ResultMessage;
}

QString RefundDocument::deliveryShops(int customerId, const QString &serial, const QString &number) const
{
    TServerMethodsClient client(SessionRestConnection());
    return client.GetTaxfreeInvoiceDeliveryStatus(SessionToken(), QString::number(customerId), serial, number);
}
