#pragma once

// Master-data operations of the service: customers, shops, currency rates,
// definitions, special-invoice and VAT-off products, and the REST data set of
// definitions (GetDataSet type 7) with the payment-agency safe rights.

#include "Handlers.h"
#include "VelstorRecords.h"

#include <QJsonArray>
#include <functional>

void registerMasterDataHandlers(HandlerRegistry &registry);

// REST GetDataSet serves several modules: each registers its data types here
// (before or after registerMasterDataHandlers). The handler gets the where
// items of the request and returns the data sets (usually one).
using DataSetHandler = std::function<QJsonArray(RequestContext &, const QList<TWhereItem> &)>;
void registerDataSetType(int dataType, DataSetHandler handler);
