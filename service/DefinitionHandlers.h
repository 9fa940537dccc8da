#pragma once

// Master-data definitions (setDefinition), the REST data sets of GetDataSet
// (type 7: definitions) and the safes a payment agency may use.

#include "Handlers.h"
#include "VelstorRecords.h"

#include <QJsonArray>
#include <functional>

void registerDefinitionHandlers(HandlerRegistry &registry);

// REST GetDataSet serves several modules: each registers its data types here
// (before or after registerDefinitionHandlers). The handler gets the where
// items of the request and returns the data sets (usually one).
using DataSetHandler = std::function<QJsonArray(RequestContext &, const QList<TWhereItem> &)>;
void registerDataSetType(int dataType, DataSetHandler handler);
