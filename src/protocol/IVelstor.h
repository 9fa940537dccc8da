#pragma once

// Client proxy of the IVelstor SOAP service: one synchronous method per
// operation, in the interface's order. Failures raise VelstorError.

#include "SoapClient.h"
#include "VelstorDocumentRecords.h"

#include <QObject>
#include <QPointer>
#include <memory>

class IVelstor
{
public:
    // endpoint: SOAP endpoint used for the calls; wsdlUrl: where the service
    // description was taken from (empty when built without it).
    explicit IVelstor(const QString &endpoint, const QString &wsdlUrl = {},
                      QObject *transport = nullptr);

    QString endpoint() const { return m_client.endpoint(); }
    QString wsdlUrl() const { return m_wsdlUrl; }
    QObject *transport() const { return m_transport; }

    TLoginInfo login(const QString &UserName, const QString &Password);
    QString logout(const QString &Token);
    int CheckSession(const QString &Token);
    TUserRecord getUser(const QString &Token, const QString &UserID);
    int setUser(const QString &Token, const TUserRecord &UserRecord, const QString &Operation);
    TDatasetUserRecords listUser(const QString &Token, const TListSearchParams &SearchParams);
    TUsersGroupRecord getUsersGroup(const QString &Token, int UsersGroupID);
    int setUsersGroup(const QString &Token, const TUsersGroupRecord &UsersGroupRecord,
                      const QString &Operation);
    TDatasetUsersGroupRecords listUsersGroup(const QString &Token,
                                             const TListSearchParams &SearchParams);
    TDatasetUserGroupTypes getUsersGroupType(const QString &Token);
    TDatasetUserGroupRights getUsersGroupRights(const QString &Token, const QString &GroupID);
    int setUsersGroupRights(const QString &Token, const QString &GroupID,
                            const TDatasetUserGroupRights &UserGroupRights);
    TPrintFormRecord getPrintForm(const QString &Token, const QString &PrintFormId);
    int setPrintForm(const QString &Token, const TPrintFormRecord &PrintFormRecord,
                     const QString &Operation);
    TDatasetPrintForms listPrintForm(const QString &Token, const TListSearchParams &SearchParams);
    bool checkForUpdate(const QString &xVersion);
    TByteSOAPArray getFile(const QString &Token, const QString &xFileName);
    int setFile(const QString &Token, const QString &xFileName, const TByteSOAPArray &xFile);
    TCustomer getCustomer(const QString &Token, const QString &CustomerId);
    int setCustomer(const QString &Token, const TCustomer &CustomerRecord,
                    const QString &Operation);
    TDatasetCustomers listCustomer(const QString &Token, const TListSearchParams &SearchParams);
    TCustomerShopRecord getCustomerShop(const QString &Token, const QString &CustomerShopId);
    int setCustomerShop(const QString &Token, const TCustomerShopRecord &CustomerShopRecord,
                        const QString &Operation);
    TDatasetCustomerShops listCustomerShop(const QString &Token, const QString &CustomerShopId,
                                           const TListSearchParams &SearchParams);
    TCurrencyRate getCurrencyRate(const QString &Token, int CurrencyId,
                                  const QDate &CurrencyRateDate);
    int setCurrencyRate(const QString &Token, const TCurrencyRate &CurrencyRec,
                        const QString &Operation);
    int getCurrencyId(const QString &Token, const QString &CurrencyCode);
    int setDefinition(const QString &Token, TDefinitionType DefinitionType,
                      const TDefinition &Definition, const QString &Operation);
    TOFTProduct getOFTProduct(const QString &Token, int OFTProductID, const QString &xProductCode);
    int setOFTProduct(const QString &Token, const TOFTProduct &OFTProduct,
                      const QString &Operation);
    TDatasetOFTProducts listOFTProduct(const QString &Token, const TListSearchParams &SearchParams);
    TOFTInvoice getInvoiceOFT(const QString &Token, const QString &ID);
    int setInvoiceOFT(const QString &Token, const TOFTInvoice &InvoiceOFT,
                      const QString &Operation);
    TDatasetInvoiceOFTList listInvoiceOFT(const QString &Token,
                                          const TListSearchParams &SearchParams);
    int approveInvoiceOFT(const QString &Token, const TOFTInvoice &InvoiceOFT);
    int setPrintCountInvoiceOFT(const QString &Token, const TOFTInvoice &InvoiceOFT);
    TDABRecord getDABRecord(const QString &Token, const QString &DABID);
    int setDABRecord(const QString &Token, const TDABRecord &DABRecord, const QString &Operation);
    TDatasetDABList listDABRecords(const QString &Token, const TListSearchParams &SearchParams);
    TDatasetDABDetails availableDABInvoices(const QString &Token, int CurrencyID,
                                            const TListSearchParams &SearchParams);
    int getDABNumber(const QString &Token, int DABNumber);
    int setPrintCountDAB(const QString &Token, const TDABRecord &DABRecord);
    TVatoffInvoice getInvoiceVatoff(const QString &Token, const QString &InvoiceVatoffID);
    QString getInvoiceVatoffInfo(const QString &Token, const QString &InvoiceVatoffID);
    int setInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff,
                         const QString &Operation);
    TDatasetInvoiceVatoffList listInvoiceVatoff(const QString &Token,
                                                const TListSearchParams &SearchParams);
    int approveInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff);
    int flightPlanInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff);
    TDatasetInvoiceVatoffList listFlightPlanInvoiceVatoff(const QString &Token,
                                                          const TListSearchParams &SearchParams);
    int listFlightPlanCountInvoiceVatoff(const QString &Token,
                                         const TListSearchParams &SearchParams);
    int setPrintCountInvoiceVatoff(const QString &Token, const TVatoffInvoice &InvoiceVatoff);
    QString getInvoiceUserInfoVatoff(const QString &Token, const QString &InvoiceVatoffID);
    TTaxfreePayment getTaxfreePayment(const QString &Token, const QString &TaxfreePaymentID);
    TVelstorResult setTaxfreePayment(const QString &Token, const TTaxfreePayment &TaxfreePayment,
                                     const QString &Operation);
    TDatasetTaxfreePaymentList listTaxfreePayment(const QString &Token,
                                                  const TListSearchParams &SearchParams);
    TTaxfreeCheckPrint getTaxfreePaymentPrintData(const QString &Token,
                                                  const QString &TaxfreePaymentID);
    TVelstorResult setTaxfreeStatus(const QString &Token, const QString &ID,
                                    const QString &StatusCode, const QString &StatusMessage,
                                    const QString &StatusValue, const QString &Owner);
    TVatoffProduct getVatoffProduct(const QString &Token, int VatoffProductID,
                                    const QString &xProductCode, int xCustomerId);
    int setVatoffProduct(const QString &Token, const TVatoffProduct &VatoffProduct,
                         const QString &Operation);
    TDatasetVatoffProducts listVatoffProduct(const QString &Token,
                                             const TListSearchParams &SearchParams);
    TInvoiceDelivery getInvoiceDelivery(const QString &Token, const QString &InvoiceDeliveryID);
    int setInvoiceDelivery(const QString &Token, const TInvoiceDelivery &InvoiceDelivery,
                           const QString &Operation);
    TDatasetInvoiceDeliveryList listInvoiceDelivery(const QString &Token,
                                                    const TListSearchParams &SearchParams);
    TDatasetProductGroupNameList GetAvaliableProductGroups(const QString &Token,
                                                           const TListSearchParams &SearchParams);
    TDatasetVatoffPerfReport getVatoffPerfReport(const QString &Token, TReportType ReportType,
                                                 const TListSearchParams &SearchParams);
    TDatasetVatoffStatusReport getVatoffStatusReport(const QString &Token,
                                                     const TListSearchParams &SearchParams);
    TDatasetProductGroupReport getVatoffProductGroupReport(const QString &Token,
                                                           const TListSearchParams &SearchParams);

private:
    SoapClient m_client;
    QString m_wsdlUrl;
    QPointer<QObject> m_transport; // caller's; calls still use a fresh connection each
};

// Callers take a fresh proxy right before each operation and drop it after.
// Empty Address → the default endpoint of the configured service host (or its
// WSDL location when UseWSDL is set).
std::shared_ptr<IVelstor> GetVelstorService(bool UseWSDL = false, const QString &Address = {},
                                            QObject *Transport = nullptr);
