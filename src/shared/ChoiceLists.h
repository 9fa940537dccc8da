#pragma once

// Choice lists that hold server records: combo boxes, check-list boxes
// (QListWidget with checkable items) and plain string lists. Each entry keeps
// its record as a QVariant under Qt::UserRole.

#include "VelstorRecords.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

struct TRecordStringList
{
    QStringList texts;
    QVariantList records;

    void add(const QString &text, const QVariant &record)
    {
        texts.append(text);
        records.append(record);
    }
    void clear()
    {
        texts.clear();
        records.clear();
    }
    int count() const { return int(texts.size()); }
};

// Kind: 0 user groups, 1 customers, 2 VAT-off products, 3 user group types,
// 4 shops of CustomerId. Clears the list first, so a failed call leaves it empty.
// Always 0; failures of the service reach the caller.
int FillServerList(QWidget *List, int Kind, const QString &CustomerId, int OrderColumn);
int FillServerList(TRecordStringList &List, int Kind, const QString &CustomerId, int OrderColumn);

// The definitions the REST data set 7 gives for these conditions, in its order.
TDatasetDefinitions ReadDefinitions(QList<TWhereItem> Where);

// Definitions of one kind (and parent unless SeniorOwner is -1), from the REST
// data set 7. The service is asked first, so a failed call leaves the list as it was.
int FillDefinitionList(QWidget *List, int Kind, int SeniorOwner);
int FillDefinitionList(TRecordStringList &List, int Kind, int SeniorOwner);

// Empties a combo box or check-list box with its records; other widgets are left alone.
int ClearListWithObjects(QWidget *List);
int ClearListWithObjects(TRecordStringList &List);

// 0 when an entry was selected, -1 when none matched (selection unchanged).
int SelectItemByKey(QWidget *List, const QVariant &Key);
int SelectGroupType(QWidget *List, int GroupType);
int SelectDefinitionById(QWidget *List, int Id);
int SelectDefinitionByCode(QWidget *List, int Number);

// The record of an entry (invalid QVariant when it has none or the index is out of range).
QVariant ListRecord(QWidget *List, int Index);
// The value of the record's first field (its key).
QVariant RecordKey(const QVariant &Record);
