#pragma once

// The one-letter flags, approval states, record states and user types that
// travel in records and where-lists, named once for the client and the
// service. The letters and numbers are the wire's; only the names are ours.

#include <QLatin1StringView>
#include <QString>

// Yes/no flags of the records ("E" evet, "H" hayır): printed, e-invoice,
// approved special invoices, card refunds, …
namespace Flag {
inline constexpr QLatin1StringView Yes("E");
inline constexpr QLatin1StringView No("H");

inline QString yesNo(bool yes) { return yes ? QString(Yes) : QString(No); }
} // namespace Flag

// Approval state of a VAT-off invoice (InvoiceApproved and the list filters).
namespace Approval {
inline constexpr QLatin1StringView Approved("E");
inline constexpr QLatin1StringView Rejected("H");
inline constexpr QLatin1StringView Pending("B"); // "Onay Bekliyor"
} // namespace Approval

// TLoginInfo.UserGroupType and TUserGroupType.GroupType.
namespace UserType {
constexpr int SystemAdmin = 1;    // all rights, all companies
constexpr int CompanyAdmin = 2;   // one company, all its shops
constexpr int CompanyUser = 3;    // one shop of one company
constexpr int CustomOfficer = 4;  // "Gümrük sorumlusu"
constexpr int CashSupervisor = 5;
constexpr int PaymentAgency = 6;  // a payment agency's user, tied to one of its safes
} // namespace UserType

// RecStat of the stored rows: deleted rows stay, marked.
namespace RecordState {
constexpr int Live = 1;
constexpr int Deleted = 2;
} // namespace RecordState

// TTaxfreePayment.RecordType.
namespace PaymentRecordType {
constexpr int Refund = 1;
constexpr int Transfer = 2;
} // namespace PaymentRecordType
