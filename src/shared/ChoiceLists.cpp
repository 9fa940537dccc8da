/*
 * Fills combo boxes, check-list boxes and TRecordStringList lists with server records, and selects
 * entries in them by the record each entry carries. Server lists come from one service call chosen
 * by Kind, and definitions come from REST data set 7 sorted by Turkish name. Both reach the list
 * through an AddEntry callback, which adderFor builds for each widget type, so the fetching code
 * never touches a widget. Each entry's text is one field of its record, and the whole record is
 * kept beside it as a QVariant. The Select functions scan entries through ListRecord and stop at
 * the first match.
 */
#include "ChoiceLists.h"

#include "IVelstor.h"
#include "RestClient.h"
#include "TUserSession.h"
#include "TextChecks.h"
#include "WhereLists.h"

#include <QComboBox>
#include <QListWidget>
#include <QMetaProperty>
#include <algorithm>
#include <functional>

namespace {

using AddEntry = std::function<void(const QString &, const QVariant &)>;

// Adds one entry per record, in the given order, with the named member as its text; for example
// &TCustomer::FirmaAdi shows each customer's FirmaAdi while the entry keeps the whole TCustomer.
template <typename T> void addAll(const QList<T> &records, QString T::*textField, const AddEntry &add)
{
    for (const T &record : records)
        add(record.*textField, QVariant::fromValue(record));
}

void fetchServerList(int Kind, const QString &CustomerId, int OrderColumn, const AddEntry &add)
{
    TListSearchParams params;
    params.OrderByColumnID = OrderColumn;
    params.LikeColumnID = -1;
    params.WhereColumnID = -1;
    const QString token = SessionToken();
    // Kind 3 takes no search parameters and Kind 4 is the only one that uses CustomerId; any other
    // Kind adds nothing, which leaves the caller's already cleared list empty.
    switch (Kind) {
    case 0:
        addAll(GetVelstorService()->listUsersGroup(token, params), &TUsersGroupRecord::GroupName, add);
        break;
    case 1:
        addAll(GetVelstorService()->listCustomer(token, params), &TCustomer::FirmaAdi, add);
        break;
    case 2:
        addAll(GetVelstorService()->listVatoffProduct(token, params), &TVatoffProduct::ProductName, add);
        break;
    case 3:
        addAll(GetVelstorService()->getUsersGroupType(token), &TUserGroupType::GroupName, add);
        break;
    case 4:
        addAll(GetVelstorService()->listCustomerShop(token, CustomerId, params), &TCustomerShopRecord::ShopName, add);
        break;
    default:
        break;
    }
}

// Choice lists read in Turkish alphabetical order (İRAN before TÜRKİYE), as
// the real server's collation gives them.
TDatasetDefinitions fetchDefinitions(int Kind, int SeniorOwner)
{
    TDatasetDefinitions definitions = ReadDefinitions(BuildDefinitionWhere(Kind, SeniorOwner));
    // Stable, so definitions with equal names keep the order the service gave them.
    std::stable_sort(definitions.begin(), definitions.end(), [](const TDefinition &a, const TDefinition &b) {
        return CompareTurkish(a.xName, b.xName) < 0;
    });
    return definitions;
}

AddEntry adderFor(QWidget *List)
{
    // addItem stores the record as the entry's item data, which ListRecord reads back with
    // itemData.
    if (auto *combo = qobject_cast<QComboBox *>(List))
        return [combo](const QString &text, const QVariant &record) { combo->addItem(text, record); };
    if (auto *checkList = qobject_cast<QListWidget *>(List))
        return [checkList](const QString &text, const QVariant &record) {
            auto *item = new QListWidgetItem(text, checkList);
            item->setData(Qt::UserRole, record);
            // Every check-list entry starts checkable and unchecked, whatever was checked before
            // the list was refilled.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        };
    // An empty function tells the widget Fill functions that the widget is of no supported type,
    // so they return without clearing or fetching.
    return {};
}

int entryCount(QWidget *List)
{
    if (auto *combo = qobject_cast<QComboBox *>(List))
        return combo->count();
    if (auto *checkList = qobject_cast<QListWidget *>(List))
        return checkList->count();
    return 0;
}

void selectEntry(QWidget *List, int index)
{
    if (auto *combo = qobject_cast<QComboBox *>(List))
        combo->setCurrentIndex(index);
    else if (auto *checkList = qobject_cast<QListWidget *>(List))
        checkList->setCurrentRow(index);
}

// Entries are tried from the top and the first match is selected, so among duplicates the earliest
// wins; entries without a record are skipped.
int selectFirst(QWidget *List, const std::function<bool(const QVariant &)> &matches)
{
    const int count = entryCount(List);
    for (int i = 0; i < count; ++i) {
        const QVariant record = ListRecord(List, i);
        if (record.isValid() && matches(record)) {
            selectEntry(List, i);
            return 0;
        }
    }
    return -1;
}

} // namespace

TDatasetDefinitions ReadDefinitions(QList<TWhereItem> Where)
{
    TListParams params;
    params.WhereItems = std::move(Where);
    TServerMethodsClient client(SessionRestConnection());
    const QList<TMemTableData> sets = client.GetDataSet(SessionToken(), 7, std::move(params));
    TDatasetDefinitions definitions;
    // Only the first table of the reply is read; a reply with no table gives an empty list.
    if (sets.isEmpty())
        return definitions;
    const TMemTableData &table = sets.first();
    for (int row = 0; row < table.rows.size(); ++row) {
        TDefinition d;
        d.xID = table.value(row, QStringLiteral("DefinitionId")).toInt();
        d.xCode = table.value(row, QStringLiteral("Code")).toString();
        d.xName = table.value(row, QStringLiteral("Name")).toString();
        d.x1 = table.value(row, QStringLiteral("X1")).toString();
        d.x2 = table.value(row, QStringLiteral("X2")).toString();
        d.x3 = table.value(row, QStringLiteral("X3")).toString();
        d.x4 = table.value(row, QStringLiteral("X4")).toString();
        d.x5 = table.value(row, QStringLiteral("X5")).toString();
        d.Commentary = table.value(row, QStringLiteral("Commentary")).toString();
        d.Owner = table.value(row, QStringLiteral("SeniorOwner")).toInt();
        definitions.append(d);
    }
    return definitions;
}

int FillServerList(QWidget *List, int Kind, const QString &CustomerId, int OrderColumn)
{
    const AddEntry add = adderFor(List);
    if (!add)
        return 0;
    ClearListWithObjects(List);
    fetchServerList(Kind, CustomerId, OrderColumn, add);
    return 0;
}

int FillServerList(TRecordStringList &List, int Kind, const QString &CustomerId, int OrderColumn)
{
    ClearListWithObjects(List);
    fetchServerList(Kind, CustomerId, OrderColumn,
                    [&List](const QString &text, const QVariant &record) { List.add(text, record); });
    return 0;
}

int FillDefinitionList(QWidget *List, int Kind, int SeniorOwner)
{
    const AddEntry add = adderFor(List);
    if (!add)
        return 0;
    const TDatasetDefinitions definitions = fetchDefinitions(Kind, SeniorOwner);
    ClearListWithObjects(List);
    for (const TDefinition &d : definitions)
        add(d.xName, QVariant::fromValue(d));
    return 0;
}

int FillDefinitionList(TRecordStringList &List, int Kind, int SeniorOwner)
{
    const TDatasetDefinitions definitions = fetchDefinitions(Kind, SeniorOwner);
    ClearListWithObjects(List);
    for (const TDefinition &d : definitions)
        List.add(d.xName, QVariant::fromValue(d));
    return 0;
}

int ClearListWithObjects(QWidget *List)
{
    if (auto *combo = qobject_cast<QComboBox *>(List))
        combo->clear();
    else if (auto *checkList = qobject_cast<QListWidget *>(List))
        checkList->clear();
    return 0;
}

int ClearListWithObjects(TRecordStringList &List)
{
    List.clear();
    return 0;
}

QVariant ListRecord(QWidget *List, int Index)
{
    if (auto *combo = qobject_cast<QComboBox *>(List))
        return (Index >= 0 && Index < combo->count()) ? combo->itemData(Index) : QVariant();
    if (auto *checkList = qobject_cast<QListWidget *>(List)) {
        const QListWidgetItem *item = checkList->item(Index);
        return item ? item->data(Qt::UserRole) : QVariant();
    }
    return {};
}

QVariant RecordKey(const QVariant &Record)
{
    const QMetaObject *meta = Record.metaType().metaObject();
    if (!meta || meta->propertyCount() == 0)
        return {};
    // Reads the first property the record type declares through its meta-object, so the key is
    // whichever field comes first in the gadget; a type with no meta-object or no properties gives
    // an invalid key.
    return meta->property(0).readOnGadget(Record.constData());
}

int SelectItemByKey(QWidget *List, const QVariant &Key)
{
    // Key and record key are compared as text, so an int key 12 matches a record whose first field
    // is the string "12".
    const QString key = Key.toString();
    return selectFirst(List, [&key](const QVariant &record) {
        const QVariant value = RecordKey(record);
        return value.isValid() && value.toString() == key;
    });
}

int SelectGroupType(QWidget *List, int GroupType)
{
    return selectFirst(List, [GroupType](const QVariant &record) {
        // The type test comes first because value<TUserGroupType>() on a record of another type
        // would give a default-constructed group type, which could match GroupType 0.
        return record.metaType() == QMetaType::fromType<TUserGroupType>() &&
               record.value<TUserGroupType>().GroupType == GroupType;
    });
}

int SelectDefinitionById(QWidget *List, int Id)
{
    return selectFirst(List, [Id](const QVariant &record) {
        return record.metaType() == QMetaType::fromType<TDefinition>() && record.value<TDefinition>().xID == Id;
    });
}

int SelectDefinitionByCode(QWidget *List, int Number)
{
    return selectFirst(List, [Number](const QVariant &record) {
        if (record.metaType() != QMetaType::fromType<TDefinition>())
            return false;
        bool ok = false;
        // Spaces around the code are ignored: a code " 07 " reads as 7 and matches Number 7.
        const int code = record.value<TDefinition>().xCode.trimmed().toInt(&ok);
        return ok && code == Number; // a code that is no number matches nothing
    });
}
