#pragma once

// What the handler families share: the reach of company-bound callers, the
// right to look at records, and small checks against the store.

#include "Handlers.h"
#include "store/ListEngine.h"

// The message of a read whose record is missing or out of the caller's reach.
extern const QString kNotFound;

// Throws ServiceFault unless the caller may look at the records of a menu ID.
void requireLookup(const RequestContext &ctx, int menuId);

// Throws ServiceFault when a company-bound caller reaches for another company.
void requireCompany(const RequestContext &ctx, int customerId);
// The condition that keeps a company-bound caller to its company's rows.
QList<ListCondition> companyScope(const RequestContext &ctx, const QString &column);

bool rowExists(QSqlDatabase db, const QString &sql, const QVariantList &values);

// A record ID sent as text; -1 when it is not a number.
int parseId(const QString &text);
