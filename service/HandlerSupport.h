#pragma once

// What the handler families share: the reach of company-bound callers, the
// right to look at records, and small checks against the store.

#include "Handlers.h"
#include "store/ListEngine.h"
#include "store/Store.h"

#include <optional>

// The message of a read whose record is missing or out of the caller's reach.
extern const QString kNotFound;

// A record read for the caller, or ServiceFault(kNotFound) when there is none.
template <typename T> QVariant foundOrFault(const std::optional<T> &record)
{
    if (!record)
        throw ServiceFault(kNotFound);
    return QVariant::fromValue(*record);
}

// The operation word of a set… call when the caller may run it on a menu ID;
// otherwise nullopt, with *refusal (when given) set to BadOperation for text
// that is no operation word or NoRight for a right the caller lacks.
std::optional<OperationWord> permittedOperation(const RequestContext &ctx, const QString &text, int menuId,
                                                int *refusal = nullptr);

// Throws ServiceFault unless the caller may look at the records of a menu ID,
// or of one of several menu IDs whose windows read the same record.
void requireLookup(const RequestContext &ctx, int menuId);
void requireLookup(const RequestContext &ctx, std::initializer_list<int> menuIds);
bool mayLookAt(const RequestContext &ctx, int menuId);

// Throws ServiceFault when a company-bound caller reaches for another company.
void requireCompany(const RequestContext &ctx, int customerId);
// The condition that keeps a company-bound caller to its company's rows.
QList<ListCondition> companyScope(const RequestContext &ctx, const QString &column);

// Store inserts a row, Update changes the row whose keyColumn holds key.
void saveRow(const RequestContext &ctx, OperationWord operation, const QString &table, const ColumnValues &values,
             const QString &keyColumn, const QVariant &key);

bool rowExists(QSqlDatabase db, const QString &sql, const QVariantList &values);
// Whether a live definition of a kind (TDefinitionType) has this ID.
bool definitionExists(QSqlDatabase db, int definitionId, int kind);
// Whether a live row of a table with a CustomerId exists and lies within a
// company-bound caller's company.
bool liveRowInReach(const RequestContext &ctx, const QString &table, const QString &keyColumn, int key);

// A record ID sent as text; -1 when it is not a number.
int parseId(const QString &text);
