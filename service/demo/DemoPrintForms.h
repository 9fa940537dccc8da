#pragma once

// The demo print forms: for each document kind a stationery page with
// Turkish invoice headings, the parties, a line band, the totals and the
// amount in words, so that a new user can print a demo document at once.

#include <QSqlDatabase>
#include <QString>

namespace DemoPrintForms {

// The layout text of a print-form type (0 special invoice, 1 purchase
// instruction, 2 VAT-off invoice); empty for another number.
QString layoutOf(int printFormType);

// Stores the three forms for the company (its own layouts).
void fill(QSqlDatabase &db, int companyId);

} // namespace DemoPrintForms
