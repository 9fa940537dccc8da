#pragma once

// What differs between the kinds of the paged list (LookUpType): the record
// each row holds, the grid columns, the filter dialog, whether it exports,
// and where its pages come from. Column n of a kind shows the field that
// listColumns(kind) names at n, the number the service orders, searches and
// filters by.

#include "RecordTableModel.h"
#include "VelstorCodes.h"
#include "VelstorDocumentRecords.h"

#include <QList>
#include <memory>
#include <typeinfo>

enum class LookUpFilter { None, OFTInvoice, VatoffInvoice, TaxfreePayment };

bool isLookUpKind(int kind);
LookUpFilter lookUpFilterOf(int kind);
bool lookUpExports(int kind);

// The grid columns of a kind, column n at index n.
QList<RecordColumn> lookUpGridColumns(int kind);

// A model for the kind's records, without columns; nullptr for a number that is no kind.
std::unique_ptr<RecordTableModelBase> makeLookUpModel(int kind);

// Amounts of a tax-free payment row follow its record type: a refund (1) is
// money going out and shows negative, a transfer (2) as stored, anything else
// nothing.
QVariant signedByRecordType(const RecordTableModelBase &model, int row, const QString &field);
// -value, but a zero stays 0 (never "-0" in a cell or a workbook).
double negatedAmount(double value);
QString recordTypeText(const QVariant &recordType);

// The page window of a paged list: the first `size` records, the next
// ones, and the ones before (never before the first record).
void pageFirst(TListSearchParams &params, int size);
void pageNext(TListSearchParams &params, int size);
void pagePrevious(TListSearchParams &params, int size);

// One page of one list, as the list operations take it.
struct LookUpPageRequest
{
    int LookUpType = -1;
    TListSearchParams SearchParams;
    int xCurrencyId = 0;    // the currency of the open-invoices list (6)
    QString CustomerShopId; // the shop list's (9) owner argument; empty: every shop the user may see
};

// Where the list window and its export take their pages from. Failures throw
// (the callers run it through the service-call helper).
class LookUpPageSource
{
public:
    virtual ~LookUpPageSource() = default;
    // Replaces the rows of `model` (made by makeLookUpModel for the request's
    // kind) with the page; returns the number of records received.
    virtual int loadPage(const LookUpPageRequest &request, RecordTableModelBase &model) = 0;
};

// The service's list operations, with the session's token.
LookUpPageSource &servicePageSource();

// Puts a page of records into a model of their kind.
template <typename T> int setPageRecords(RecordTableModelBase &model, QList<T> records)
{
    auto *typed = dynamic_cast<RecordTableModel<T> *>(&model);
    if (!typed)
        throw std::bad_cast();
    const int count = int(records.size());
    typed->setRecords(std::move(records));
    return count;
}
