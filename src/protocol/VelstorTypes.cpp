/*
 * Registers each record, list and enumeration type with the wire registry under the name it
 * travels by. WireTypes.cpp runs registerVelstorTypes exactly once through std::call_once, before
 * its first lookup. Each call appends to the registry's lists, so this order is the order that
 * allRecords, allLists and allEnums give back. Names must stay unique within a kind: the by-name
 * index keeps only the last entry for a repeated name, while both entries remain in the list.
 */
#include "VelstorDocumentRecords.h"
#include "WireTypes.h"

// Registers every wire type once, in the server's registration order (the WSDL
// writer lists the types in this order).
void registerVelstorTypes()
{
    // Enumerations go only into the enum list and the id-to-name map, so wireNameOf finds them
    // after it has failed to find a record or a list.
    wire::registerEnum<TReportType>("TReportType");
    wire::registerEnum<TDefinitionType>("TDefinitionType");
    // registerList needs T::value_type as its element type. For an element type that appears in
    // several lists, the list registered first here is the one listInfoByElement returns.
    wire::registerList<TDatasetVatoffProducts>("TDatasetVatoffProducts");
    wire::registerList<TDatasetProductGroupNameList>("TDatasetProductGroupNameList");
    wire::registerList<TDatasetUserRecords>("TDatasetUserRecords");
    wire::registerList<TWhereFields>("TWhereFields");
    wire::registerList<TDatasetUserGroupTypes>("TDatasetUserGroupTypes");
    wire::registerList<TDatasetUsersGroupRecords>("TDatasetUsersGroupRecords");
    wire::registerRecord<TUserGroupType>("TUserGroupType");
    wire::registerRecord<TPrintFormRecord>("TPrintFormRecord");
    wire::registerRecord<TWhereRecord>("TWhereRecord");
    wire::registerRecord<TUsersGroupRecord>("TUsersGroupRecord");
    wire::registerRecord<TProductGroupName>("TProductGroupName");
    wire::registerRecord<TVatoffProduct>("TVatoffProduct");
    // Lists and records are mixed freely here; only the relative order within each kind changes
    // what the all* functions return.
    wire::registerList<TStringArray>("TStringArray");
    wire::registerRecord<TVelstorResult>("TVelstorResult");
    wire::registerRecord<TListSearchParams>("TListSearchParams");
    wire::registerRecord<TUserRecord>("TUserRecord");
    wire::registerRecord<TUserGroupRight>("TUserGroupRight");
    wire::registerList<TDatasetUserGroupRights>("TDatasetUserGroupRights");
    wire::registerRecord<TLoginInfo>("TLoginInfo");
    wire::registerList<TDatasetOFTProducts>("TDatasetOFTProducts");
    wire::registerRecord<TDefinition>("TDefinition");
    wire::registerList<TDatasetCustomers>("TDatasetCustomers");
    wire::registerRecord<TOFTProduct>("TOFTProduct");
    wire::registerRecord<TCustomer>("TCustomer");
    wire::registerList<TDatasetPrintForms>("TDatasetPrintForms");
    wire::registerRecord<TCurrencyRate>("TCurrencyRate");
    wire::registerList<TDatasetCustomerShops>("TDatasetCustomerShops");
    wire::registerRecord<TCustomerShopRecord>("TCustomerShopRecord");

    // The invoice, payment and report types follow the same rules: each one is appended after
    // every entry above it in its kind's list.
    wire::registerList<TDatasetInvoiceVatoffList>("TDatasetInvoiceVatoffList");
    wire::registerList<TDatasetTaxfreePaymentList>("TDatasetTaxfreePaymentList");
    wire::registerList<TDatasetDABDetails>("TDatasetDABDetails");
    wire::registerList<TDatasetVatoffInvoicePayments>("TDatasetVatoffInvoicePayments");
    wire::registerList<TDatasetVatoffInvoiceProducts>("TDatasetVatoffInvoiceProducts");
    wire::registerList<TDatasetDABList>("TDatasetDABList");
    wire::registerList<TDatasetProductGroupReport>("TDatasetProductGroupReport");
    wire::registerList<TDatasetVatoffStatusReport>("TDatasetVatoffStatusReport");
    wire::registerList<TDatasetInvoiceDeliveryList>("TDatasetInvoiceDeliveryList");
    wire::registerList<TDatasetVatoffPerfReport>("TDatasetVatoffPerfReport");
    wire::registerList<TDatasetInvoiceOFTList>("TDatasetInvoiceOFTList");
    wire::registerRecord<TTaxfreeCheckPrint>("TTaxfreeCheckPrint");
    wire::registerList<TDatasetOFTInvoiceProducts>("TDatasetOFTInvoiceProducts");
    wire::registerRecord<TInvoiceDelivery>("TInvoiceDelivery");
    wire::registerRecord<TOFTInvoice>("TOFTInvoice");
    wire::registerRecord<TOFTInvoiceProduct>("TOFTInvoiceProduct");
    wire::registerRecord<TVatoffPerfReport>("TVatoffPerfReport");
    wire::registerRecord<TVatoffStatusReport>("TVatoffStatusReport");
    wire::registerRecord<TVatoffProductGroupReport>("TVatoffProductGroupReport");
    wire::registerRecord<TVatoffInvoice>("TVatoffInvoice");
    wire::registerRecord<TOFTInvoiceList>("TOFTInvoiceList");
    wire::registerRecord<TDABRecord>("TDABRecord");
    wire::registerRecord<TDABDetail>("TDABDetail");
    wire::registerRecord<TTaxfreePayment>("TTaxfreePayment");
    wire::registerRecord<TVatoffInvoiceProduct>("TVatoffInvoiceProduct");
    wire::registerRecord<TVatoffInvoicePayment>("TVatoffInvoicePayment");
    wire::registerRecord<TVatoffInvoiceList>("TVatoffInvoiceList");

    // Not SOAP types of their own, but the REST side and the windows map them by name.
    wire::registerRecord<TWhereItem>("TWhereItem");
    wire::registerRecord<TListParams>("TListParams");
    // A plain QList<TWhereItem> has no typedef of its own, so it is registered under this list
    // name. It is the first list with TWhereItem elements, which makes it what listInfoByElement
    // returns for TWhereItem.
    wire::registerList<QList<TWhereItem>>("TWhereItems");
    wire::registerList<TDatasetDefinitions>("TDatasetDefinitions");
}
