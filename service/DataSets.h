#pragma once

// The data sets of GetDataSet built from SQL we write: a select, the columns it
// gives (in order, with their wire names and types) and an allow-list of the
// where fields a caller may send. Like the lists, nothing from the request
// reaches the SQL text except through that allow-list; values are bound.
// Money columns are summed in SQL as integer kuruş and marked `kurus`, so the
// data set carries exact amounts.

#include "Handlers.h"
#include "FdbsTable.h"
#include "VelstorRecords.h"
#include "store/ListEngine.h"

#include <QJsonArray>

struct DataSetColumn
{
    QString name;                                     // the column name on the wire ("Döviz Cinsi")
    FdbsFieldType type = FdbsFieldType::WideString;
    int size = 0;                                     // text columns
    bool kurus = false;                               // the SQL gives integer kuruş; sent as lira
};

struct DataSetQuery
{
    QString tableName;                   // "DataSet1"
    QList<DataSetColumn> columns;        // in the order the select gives them
    QString select;                      // SELECT … FROM … [JOIN …], no WHERE
    QString baseWhere;                   // fixed condition, may be empty
    QHash<QString, ListField> whereFields; // allowed WhereFieldName (upper-cased) → SQL
    QString groupBy;                     // may be empty
    QString orderBy;                     // may be empty

    DataSetQuery &allow(const QString &fieldName, const QString &sql, ListFieldType type)
    {
        whereFields.insert(fieldName.trimmed().toUpper(), {sql, type});
        return *this;
    }
};

// The where items of a request as conditions; throws ServiceFault for a field
// the data set does not allow or a value its type refuses.
QList<ListCondition> dataSetConditions(const DataSetQuery &query, const QList<TWhereItem> &items);

// Runs the query with the request's where items and the handler's own
// conditions (caller scope) and returns the one data set of the answer.
QJsonArray runDataSet(RequestContext &ctx, const DataSetQuery &query, const QList<TWhereItem> &items,
                      const QList<ListCondition> &extra = {});
