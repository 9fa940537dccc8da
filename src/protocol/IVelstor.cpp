#include "IVelstor.h"

#include "ProtocolConfig.h"

#include <QUrl>

namespace {

// The service description and the SOAP endpoint live on the same host; calls
// always go to the endpoint.
QString soapEndpointBeside(const QString &wsdlUrl)
{
    QUrl url(wsdlUrl);
    url.setPath(QString::fromLatin1(kVelstorSoapPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

} // namespace

IVelstor::IVelstor(const QString &endpoint, const QString &wsdlUrl, QObject *transport)
    : m_client(endpoint), m_wsdlUrl(wsdlUrl), m_transport(transport)
{
}

std::shared_ptr<IVelstor> GetVelstorService(bool UseWSDL, const QString &Address,
                                            QObject *Transport)
{
    const QString host = protocolConfig().serviceUrl;
    if (UseWSDL) {
        const QString wsdl =
            Address.isEmpty() ? host + QString::fromLatin1(kVelstorWsdlPath) : Address;
        return std::make_shared<IVelstor>(soapEndpointBeside(wsdl), wsdl, Transport);
    }
    const QString endpoint =
        Address.isEmpty() ? host + QString::fromLatin1(kVelstorSoapPath) : Address;
    return std::make_shared<IVelstor>(endpoint, QString(), Transport);
}

TLoginInfo IVelstor::login(const QString &UserName, const QString &Password)
{
    return m_client.call("login", {QVariant::fromValue(UserName), QVariant::fromValue(Password)})
        .value<TLoginInfo>();
}

QString IVelstor::logout(const QString &Token)
{
    return m_client.call("logout", {QVariant::fromValue(Token)}).value<QString>();
}

int IVelstor::CheckSession(const QString &Token)
{
    return m_client.call("CheckSession", {QVariant::fromValue(Token)}).value<int>();
}

TUserRecord IVelstor::getUser(const QString &Token, const QString &UserID)
{
    return m_client.call("getUser", {QVariant::fromValue(Token), QVariant::fromValue(UserID)})
        .value<TUserRecord>();
}

int IVelstor::setUser(const QString &Token, const TUserRecord &UserRecord, const QString &Operation)
{
    return m_client
        .call("setUser", {QVariant::fromValue(Token), QVariant::fromValue(UserRecord),
                          QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetUserRecords IVelstor::listUser(const QString &Token, const TListSearchParams &SearchParams)
{
    return m_client
        .call("listUser", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetUserRecords>();
}

TUsersGroupRecord IVelstor::getUsersGroup(const QString &Token, int UsersGroupID)
{
    return m_client
        .call("getUsersGroup", {QVariant::fromValue(Token), QVariant::fromValue(UsersGroupID)})
        .value<TUsersGroupRecord>();
}

int IVelstor::setUsersGroup(const QString &Token, const TUsersGroupRecord &UsersGroupRecord,
                            const QString &Operation)
{
    return m_client
        .call("setUsersGroup", {QVariant::fromValue(Token), QVariant::fromValue(UsersGroupRecord),
                                QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetUsersGroupRecords IVelstor::listUsersGroup(const QString &Token,
                                                   const TListSearchParams &SearchParams)
{
    return m_client
        .call("listUsersGroup", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetUsersGroupRecords>();
}

TDatasetUserGroupTypes IVelstor::getUsersGroupType(const QString &Token)
{
    return m_client.call("getUsersGroupType", {QVariant::fromValue(Token)})
        .value<TDatasetUserGroupTypes>();
}

TDatasetUserGroupRights IVelstor::getUsersGroupRights(const QString &Token, const QString &GroupID)
{
    return m_client
        .call("getUsersGroupRights", {QVariant::fromValue(Token), QVariant::fromValue(GroupID)})
        .value<TDatasetUserGroupRights>();
}

int IVelstor::setUsersGroupRights(const QString &Token, const QString &GroupID,
                                  const TDatasetUserGroupRights &UserGroupRights)
{
    return m_client
        .call("setUsersGroupRights", {QVariant::fromValue(Token), QVariant::fromValue(GroupID),
                                      QVariant::fromValue(UserGroupRights)})
        .value<int>();
}

TPrintFormRecord IVelstor::getPrintForm(const QString &Token, const QString &PrintFormId)
{
    return m_client
        .call("getPrintForm", {QVariant::fromValue(Token), QVariant::fromValue(PrintFormId)})
        .value<TPrintFormRecord>();
}

int IVelstor::setPrintForm(const QString &Token, const TPrintFormRecord &PrintFormRecord,
                           const QString &Operation)
{
    return m_client
        .call("setPrintForm", {QVariant::fromValue(Token), QVariant::fromValue(PrintFormRecord),
                               QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetPrintForms IVelstor::listPrintForm(const QString &Token,
                                           const TListSearchParams &SearchParams)
{
    return m_client
        .call("listPrintForm", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetPrintForms>();
}

bool IVelstor::checkForUpdate(const QString &xVersion)
{
    return m_client.call("checkForUpdate", {QVariant::fromValue(xVersion)}).value<bool>();
}

TByteSOAPArray IVelstor::getFile(const QString &Token, const QString &xFileName)
{
    return m_client.call("getFile", {QVariant::fromValue(Token), QVariant::fromValue(xFileName)})
        .value<TByteSOAPArray>();
}

int IVelstor::setFile(const QString &Token, const QString &xFileName, const TByteSOAPArray &xFile)
{
    return m_client
        .call("setFile", {QVariant::fromValue(Token), QVariant::fromValue(xFileName),
                          QVariant::fromValue(xFile)})
        .value<int>();
}

TCustomer IVelstor::getCustomer(const QString &Token, const QString &CustomerId)
{
    return m_client
        .call("getCustomer", {QVariant::fromValue(Token), QVariant::fromValue(CustomerId)})
        .value<TCustomer>();
}

int IVelstor::setCustomer(const QString &Token, const TCustomer &CustomerRecord,
                          const QString &Operation)
{
    return m_client
        .call("setCustomer", {QVariant::fromValue(Token), QVariant::fromValue(CustomerRecord),
                              QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetCustomers IVelstor::listCustomer(const QString &Token,
                                         const TListSearchParams &SearchParams)
{
    return m_client
        .call("listCustomer", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetCustomers>();
}

TCustomerShopRecord IVelstor::getCustomerShop(const QString &Token, const QString &CustomerShopId)
{
    return m_client
        .call("getCustomerShop", {QVariant::fromValue(Token), QVariant::fromValue(CustomerShopId)})
        .value<TCustomerShopRecord>();
}

int IVelstor::setCustomerShop(const QString &Token, const TCustomerShopRecord &CustomerShopRecord,
                              const QString &Operation)
{
    return m_client
        .call("setCustomerShop",
              {QVariant::fromValue(Token), QVariant::fromValue(CustomerShopRecord),
               QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetCustomerShops IVelstor::listCustomerShop(const QString &Token,
                                                 const QString &CustomerShopId,
                                                 const TListSearchParams &SearchParams)
{
    return m_client
        .call("listCustomerShop", {QVariant::fromValue(Token), QVariant::fromValue(CustomerShopId),
                                   QVariant::fromValue(SearchParams)})
        .value<TDatasetCustomerShops>();
}

TCurrencyRate IVelstor::getCurrencyRate(const QString &Token, int CurrencyId,
                                        const QDate &CurrencyRateDate)
{
    return m_client
        .call("getCurrencyRate", {QVariant::fromValue(Token), QVariant::fromValue(CurrencyId),
                                  QVariant::fromValue(CurrencyRateDate)})
        .value<TCurrencyRate>();
}

int IVelstor::setCurrencyRate(const QString &Token, const TCurrencyRate &CurrencyRec,
                              const QString &Operation)
{
    return m_client
        .call("setCurrencyRate", {QVariant::fromValue(Token), QVariant::fromValue(CurrencyRec),
                                  QVariant::fromValue(Operation)})
        .value<int>();
}

int IVelstor::getCurrencyId(const QString &Token, const QString &CurrencyCode)
{
    return m_client
        .call("getCurrencyId", {QVariant::fromValue(Token), QVariant::fromValue(CurrencyCode)})
        .value<int>();
}

int IVelstor::setDefinition(const QString &Token, TDefinitionType DefinitionType,
                            const TDefinition &Definition, const QString &Operation)
{
    return m_client
        .call("setDefinition", {QVariant::fromValue(Token), QVariant::fromValue(DefinitionType),
                                QVariant::fromValue(Definition), QVariant::fromValue(Operation)})
        .value<int>();
}

TOFTProduct IVelstor::getOFTProduct(const QString &Token, int OFTProductID,
                                    const QString &xProductCode)
{
    return m_client
        .call("getOFTProduct", {QVariant::fromValue(Token), QVariant::fromValue(OFTProductID),
                                QVariant::fromValue(xProductCode)})
        .value<TOFTProduct>();
}

int IVelstor::setOFTProduct(const QString &Token, const TOFTProduct &OFTProduct,
                            const QString &Operation)
{
    return m_client
        .call("setOFTProduct", {QVariant::fromValue(Token), QVariant::fromValue(OFTProduct),
                                QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetOFTProducts IVelstor::listOFTProduct(const QString &Token,
                                             const TListSearchParams &SearchParams)
{
    return m_client
        .call("listOFTProduct", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetOFTProducts>();
}

TOFTInvoice IVelstor::getInvoiceOFT(const QString &Token, const QString &ID)
{
    return m_client.call("getInvoiceOFT", {QVariant::fromValue(Token), QVariant::fromValue(ID)})
        .value<TOFTInvoice>();
}

int IVelstor::setInvoiceOFT(const QString &Token, const TOFTInvoice &InvoiceOFT,
                            const QString &Operation)
{
    return m_client
        .call("setInvoiceOFT", {QVariant::fromValue(Token), QVariant::fromValue(InvoiceOFT),
                                QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetInvoiceOFTList IVelstor::listInvoiceOFT(const QString &Token,
                                                const TListSearchParams &SearchParams)
{
    return m_client
        .call("listInvoiceOFT", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetInvoiceOFTList>();
}

int IVelstor::approveInvoiceOFT(const QString &Token, const TOFTInvoice &InvoiceOFT)
{
    return m_client
        .call("approveInvoiceOFT", {QVariant::fromValue(Token), QVariant::fromValue(InvoiceOFT)})
        .value<int>();
}

int IVelstor::setPrintCountInvoiceOFT(const QString &Token, const TOFTInvoice &InvoiceOFT)
{
    return m_client
        .call("setPrintCountInvoiceOFT",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceOFT)})
        .value<int>();
}

TDABRecord IVelstor::getDABRecord(const QString &Token, const QString &DABID)
{
    return m_client.call("getDABRecord", {QVariant::fromValue(Token), QVariant::fromValue(DABID)})
        .value<TDABRecord>();
}

int IVelstor::setDABRecord(const QString &Token, const TDABRecord &DABRecord,
                           const QString &Operation)
{
    return m_client
        .call("setDABRecord", {QVariant::fromValue(Token), QVariant::fromValue(DABRecord),
                               QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetDABList IVelstor::listDABRecords(const QString &Token,
                                         const TListSearchParams &SearchParams)
{
    return m_client
        .call("listDABRecords", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetDABList>();
}

TDatasetDABDetails IVelstor::availableDABInvoices(const QString &Token, int CurrencyID,
                                                  const TListSearchParams &SearchParams)
{
    return m_client
        .call("availableDABInvoices", {QVariant::fromValue(Token), QVariant::fromValue(CurrencyID),
                                       QVariant::fromValue(SearchParams)})
        .value<TDatasetDABDetails>();
}

int IVelstor::getDABNumber(const QString &Token, int DABNumber)
{
    return m_client
        .call("getDABNumber", {QVariant::fromValue(Token), QVariant::fromValue(DABNumber)})
        .value<int>();
}

int IVelstor::setPrintCountDAB(const QString &Token, const TDABRecord &DABRecord)
{
    return m_client
        .call("setPrintCountDAB", {QVariant::fromValue(Token), QVariant::fromValue(DABRecord)})
        .value<int>();
}

TVatoffInvoice IVelstor::getInvoiceVatoff(const QString &Token, const QString &InvoiceVatoffID)
{
    return m_client
        .call("getInvoiceVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoffID)})
        .value<TVatoffInvoice>();
}

QString IVelstor::getInvoiceVatoffInfo(const QString &Token, const QString &InvoiceVatoffID)
{
    return m_client
        .call("getInvoiceVatoffInfo",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoffID)})
        .value<QString>();
}

int IVelstor::setInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff,
                               const QString &Operation)
{
    return m_client
        .call("setInvoiceVatoff", {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoff),
                                   QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetInvoiceVatoffList IVelstor::listInvoiceVatoff(const QString &Token,
                                                      const TListSearchParams &SearchParams)
{
    return m_client
        .call("listInvoiceVatoff", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetInvoiceVatoffList>();
}

int IVelstor::approveInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff)
{
    return m_client
        .call("approveInvoiceVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoff)})
        .value<int>();
}

int IVelstor::flightPlanInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff)
{
    return m_client
        .call("flightPlanInvoiceVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoff)})
        .value<int>();
}

TDatasetInvoiceVatoffList
IVelstor::listFlightPlanInvoiceVatoff(const QString &Token, const TListSearchParams &SearchParams)
{
    return m_client
        .call("listFlightPlanInvoiceVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetInvoiceVatoffList>();
}

int IVelstor::listFlightPlanCountInvoiceVatoff(const QString &Token,
                                               const TListSearchParams &SearchParams)
{
    return m_client
        .call("listFlightPlanCountInvoiceVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<int>();
}

int IVelstor::setPrintCountInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff)
{
    return m_client
        .call("setPrintCountInvoiceVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoff)})
        .value<int>();
}

QString IVelstor::getInvoiceUserInfoVatoff(const QString &Token, const QString &InvoiceVatoffID)
{
    return m_client
        .call("getInvoiceUserInfoVatoff",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceVatoffID)})
        .value<QString>();
}

TTaxfreePayment IVelstor::getTaxfreePayment(const QString &Token, const QString &TaxfreePaymentID)
{
    return m_client
        .call("getTaxfreePayment",
              {QVariant::fromValue(Token), QVariant::fromValue(TaxfreePaymentID)})
        .value<TTaxfreePayment>();
}

TVelstorResult IVelstor::setTaxfreePayment(const QString &Token,
                                           const TTaxfreePayment &TaxfreePayment,
                                           const QString &Operation)
{
    return m_client
        .call("setTaxfreePayment", {QVariant::fromValue(Token), QVariant::fromValue(TaxfreePayment),
                                    QVariant::fromValue(Operation)})
        .value<TVelstorResult>();
}

TDatasetTaxfreePaymentList IVelstor::listTaxfreePayment(const QString &Token,
                                                        const TListSearchParams &SearchParams)
{
    return m_client
        .call("listTaxfreePayment", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetTaxfreePaymentList>();
}

TTaxfreeCheckPrint IVelstor::getTaxfreePaymentPrintData(const QString &Token,
                                                        const QString &TaxfreePaymentID)
{
    return m_client
        .call("getTaxfreePaymentPrintData",
              {QVariant::fromValue(Token), QVariant::fromValue(TaxfreePaymentID)})
        .value<TTaxfreeCheckPrint>();
}

TVelstorResult IVelstor::setTaxfreeStatus(const QString &Token, const QString &ID,
                                          const QString &StatusCode, const QString &StatusMessage,
                                          const QString &StatusValue, const QString &Owner)
{
    return m_client
        .call("setTaxfreeStatus",
              {QVariant::fromValue(Token), QVariant::fromValue(ID), QVariant::fromValue(StatusCode),
               QVariant::fromValue(StatusMessage), QVariant::fromValue(StatusValue),
               QVariant::fromValue(Owner)})
        .value<TVelstorResult>();
}

TVatoffProduct IVelstor::getVatoffProduct(const QString &Token, int VatoffProductID,
                                          const QString &xProductCode, int xCustomerId)
{
    return m_client
        .call("getVatoffProduct",
              {QVariant::fromValue(Token), QVariant::fromValue(VatoffProductID),
               QVariant::fromValue(xProductCode), QVariant::fromValue(xCustomerId)})
        .value<TVatoffProduct>();
}

int IVelstor::setVatoffProduct(const QString &Token, const TVatoffProduct &VatoffProduct,
                               const QString &Operation)
{
    return m_client
        .call("setVatoffProduct", {QVariant::fromValue(Token), QVariant::fromValue(VatoffProduct),
                                   QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetVatoffProducts IVelstor::listVatoffProduct(const QString &Token,
                                                   const TListSearchParams &SearchParams)
{
    return m_client
        .call("listVatoffProduct", {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetVatoffProducts>();
}

TInvoiceDelivery IVelstor::getInvoiceDelivery(const QString &Token,
                                              const QString &InvoiceDeliveryID)
{
    return m_client
        .call("getInvoiceDelivery",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceDeliveryID)})
        .value<TInvoiceDelivery>();
}

int IVelstor::setInvoiceDelivery(const QString &Token, const TInvoiceDelivery &InvoiceDelivery,
                                 const QString &Operation)
{
    return m_client
        .call("setInvoiceDelivery",
              {QVariant::fromValue(Token), QVariant::fromValue(InvoiceDelivery),
               QVariant::fromValue(Operation)})
        .value<int>();
}

TDatasetInvoiceDeliveryList IVelstor::listInvoiceDelivery(const QString &Token,
                                                          const TListSearchParams &SearchParams)
{
    return m_client
        .call("listInvoiceDelivery",
              {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetInvoiceDeliveryList>();
}

TDatasetProductGroupNameList
IVelstor::GetAvaliableProductGroups(const QString &Token, const TListSearchParams &SearchParams)
{
    return m_client
        .call("GetAvaliableProductGroups",
              {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetProductGroupNameList>();
}

TDatasetVatoffPerfReport IVelstor::getVatoffPerfReport(const QString &Token, TReportType ReportType,
                                                       const TListSearchParams &SearchParams)
{
    return m_client
        .call("getVatoffPerfReport", {QVariant::fromValue(Token), QVariant::fromValue(ReportType),
                                      QVariant::fromValue(SearchParams)})
        .value<TDatasetVatoffPerfReport>();
}

TDatasetVatoffStatusReport IVelstor::getVatoffStatusReport(const QString &Token,
                                                           const TListSearchParams &SearchParams)
{
    return m_client
        .call("getVatoffStatusReport",
              {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetVatoffStatusReport>();
}

TDatasetProductGroupReport
IVelstor::getVatoffProductGroupReport(const QString &Token, const TListSearchParams &SearchParams)
{
    return m_client
        .call("getVatoffProductGroupReport",
              {QVariant::fromValue(Token), QVariant::fromValue(SearchParams)})
        .value<TDatasetProductGroupReport>();
}
