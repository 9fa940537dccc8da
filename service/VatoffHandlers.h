#pragma once

// VAT-off invoices: reading, saving, listing, approving and printing them, the
// exit ("flight plan") of an invoice and the readable record information.
// The reports (VatoffReports) aggregate over the same list and where fields.

#include "Handlers.h"
#include "store/ListEngine.h"

#include <QDateTime>

// Registers the VAT-off operations and the VAT-off reports.
void registerVatoffHandlers(HandlerRegistry &registry);

// Menus whose rights guard VAT-off invoices besides MenuId::VatoffInvoiceEntry
// and MenuId::VatoffInvoiceList.
namespace VatoffMenu {
constexpr int Approval = 42;          // "Onay Girişi"
constexpr int PerformanceReport = 53;
constexpr int StatusReport = 61;
constexpr int ProductGroupReport = 62;
} // namespace VatoffMenu

// The oldest invoice date setInvoiceVatoff accepts (older: VatoffResult::TooOld).
namespace VatoffResult {
constexpr int kMaxAgeDays = 90;
} // namespace VatoffResult

// The VAT-off invoice list (list type 7): the grid columns the client shares
// and every where field the list window, its filter dialog, the approval
// window and the VAT-off reports send ("M.…", "VM.…" or bare column names,
// "YEAR(InvoiceDate)"), each mapped to SQL of ours.
const ListDefinition &vatoffInvoiceList();

// " FROM dbo.INVOICE_VATOFF_MASTER M LEFT JOIN …" with the definitions,
// customer (C1), shop (S) and approver (U) the list's names come from.
const QString &vatoffInvoiceFrom();

// The invoices a caller may reach: a company-bound caller its company's, a
// shop user its shop's.
QList<ListCondition> vatoffReach(const RequestContext &ctx);

// A new document key: 32 upper-case hexadecimal digits whose first twelve are
// the creation time in milliseconds, so that keys sort in creation order.
QString newDocumentKey(const QDateTime &at = QDateTime::currentDateTimeUtc());
