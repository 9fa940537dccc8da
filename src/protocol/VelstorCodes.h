#pragma once

// Codes the client and the local service both speak: menu IDs and their
// rights, definition and print-form kinds, operation words, result codes, the
// "no date" rule and the column numbers of the paged lists. One table each, so
// the two sides cannot drift apart.

#include "VelstorResults.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The menu IDs: each is a menu item's tag and the position of its rights in
// LoginInfo.Permissions. The list is also the order and the labels of the
// group-rights window.
struct MenuRightEntry
{
    int id;
    const char *label;    // as the rights window lists it
    const char *menuName; // objectName of the menu item; empty for reserved IDs
};

constexpr int kMenuIdCount = 82; // IDs 0..81

// The IDs of the menu items the code refers to by name.
namespace MenuId {
constexpr int Program = 7;
constexpr int OFTInvoiceEntry = 1;
constexpr int PurchaseInstructionEntry = 2;
constexpr int OFTFastApprove = 3;
constexpr int ChangeUser = 37;
constexpr int ChangePassword = 38;
constexpr int Close = 41;
constexpr int VatoffInvoiceEntry = 40;
constexpr int VatoffInvoiceList = 54;
constexpr int VatoffEInvoiceList = 57;
constexpr int SafeStatus = 68;
constexpr int Customers = 24;
constexpr int CustomerShops = 25;
constexpr int CustomerAccounts = 10;
constexpr int OFTProducts = 13;
constexpr int VatoffProducts = 14;
constexpr int Users = 20;
constexpr int UserGroups = 21;
constexpr int UserGroupRights = 22;
constexpr int Currencies = 31;
constexpr int AgencySafeRights = 43;
// Tax-free refunds, their safes and summaries, invoice books and e-invoices.
constexpr int CardRefund = 5;
constexpr int AgencyRefundEntry = 56;
constexpr int ApprovedEInvoices = 57;
constexpr int TaxfreeRefundEntry = 66;
constexpr int FundTransfer = 67;
constexpr int ReturnTables = 75;
constexpr int AgencyCommissionReport = 69;
constexpr int InvoiceDelivery = 79;
constexpr int TaxfreeSummary = 80;
constexpr int VatoffSummary = 81;
} // namespace MenuId

const QList<MenuRightEntry> &menuRightEntries();

// Menu IDs that open a definition window, with the definition kind
// (a TDefinitionType value); -1 for every other ID.
int definitionKindForMenu(int menuId);

// The menu ID that keeps a definition kind; -1 for a kind without a window.
int menuForDefinitionKind(int kind);

// Print-form kinds: the document a layout prints.
enum PrintFormKind { pfSpecialInvoice = 0, pfPurchaseInstruction = 1, pfVatoffInvoice = 2 };

// Print-form design items: the document kind or -1.
int printFormKindForMenu(int menuId);
// The design item of a print-form kind; -1 for an unknown kind.
int menuForPrintFormKind(int kind);

// The menu ID of a menu item by its object name; -1 when it has none.
int menuIdForName(const QString &menuName);

// Rights of one menu ID, in the order of TUserGroupRight's flags.
enum class RightKind { Visible, Append, Update, Delete, Print, Lookup };

// The operation word every set… operation carries.
enum class OperationWord { Store, Update, Delete };
// "S", "U" or "D" (blanks and case forgiven); nullopt for anything else.
std::optional<OperationWord> parseOperationWord(const QString &text);
QString operationWordText(OperationWord word);
// The right an operation word needs: Append, Update or Delete.
RightKind rightForOperation(OperationWord word);

// The zero date (1899-12-30) and anything before 1900-01-01, like a null
// date, mean "no date".
inline bool IsNoDate(const QDate &date) { return !date.isValid() || date < QDate(1900, 1, 1); }
// The date itself, or a null date when it means "no date".
inline QDate RealDateOrNull(const QDate &date) { return IsNoDate(date) ? QDate() : date; }

// Kinds of the paged list (the list window's LookUpType).
enum LookUpKind {
    lkCustomers = 0,
    lkOFTProducts = 1,
    lkOFTInvoices = 2,
    lkUsers = 3,
    lkUserGroups = 4,
    lkDABRecords = 5,
    lkDABAvailableInvoices = 6,
    lkVatoffInvoices = 7,
    lkVatoffProducts = 8,
    lkCustomerShops = 9,
    lkTaxfreePayments = 11,
    lkInvoiceDeliveries = 12,
};

// Column n of a list kind's grid, as the record field it shows. These numbers
// are what OrderByColumnID, LikeColumnID and WhereColumnID mean on the wire;
// column 0 is always the key; an empty name is a column that shows nothing.
// Empty for a number that is no list kind.
const QStringList &listColumns(int lookUpKind);
// The number of a column by its field name; -1 when the kind has none.
int listColumnNumber(int lookUpKind, const QString &fieldName);
