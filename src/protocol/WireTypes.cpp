#include "WireTypes.h"

#include <QHash>
#include <QReadWriteLock>
#include <mutex>

void registerVelstorTypes(); // VelstorTypes.cpp

namespace wire {
namespace {

struct Registry
{
    QList<RecordInfo> records;
    QList<ListInfo> lists;
    QList<QPair<QMetaType, QString>> enums;
    QHash<int, qsizetype> recordById;
    QHash<QString, qsizetype> recordByName;
    QHash<int, qsizetype> listById;
    QHash<QString, qsizetype> listByName;
    QHash<int, qsizetype> listByElement;
    QHash<int, QString> enumNames;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void addRecord(const RecordInfo &info)
{
    auto &r = registry();
    r.recordById.insert(info.type.id(), r.records.size());
    r.recordByName.insert(info.wireName, r.records.size());
    r.records.append(info);
}

void addList(const ListInfo &info)
{
    auto &r = registry();
    r.listById.insert(info.listType.id(), r.lists.size());
    r.listByName.insert(info.wireName, r.lists.size());
    if (!r.listByElement.contains(info.elementType.id()))
        r.listByElement.insert(info.elementType.id(), r.lists.size());
    r.lists.append(info);
}

void addEnum(QMetaType type, const QString &wireName)
{
    auto &r = registry();
    r.enums.append({type, wireName});
    r.enumNames.insert(type.id(), wireName);
}

void ensureRegistered()
{
    static std::once_flag once;
    std::call_once(once, [] { registerVelstorTypes(); });
}

const RecordInfo *recordInfo(QMetaType type)
{
    ensureRegistered();
    auto &r = registry();
    auto it = r.recordById.constFind(type.id());
    return it == r.recordById.cend() ? nullptr : &r.records.at(*it);
}

const RecordInfo *recordInfoByName(QStringView wireName)
{
    ensureRegistered();
    auto &r = registry();
    auto it = r.recordByName.constFind(wireName.toString());
    return it == r.recordByName.cend() ? nullptr : &r.records.at(*it);
}

const ListInfo *listInfo(QMetaType type)
{
    ensureRegistered();
    auto &r = registry();
    auto it = r.listById.constFind(type.id());
    return it == r.listById.cend() ? nullptr : &r.lists.at(*it);
}

const ListInfo *listInfoByName(QStringView wireName)
{
    ensureRegistered();
    auto &r = registry();
    auto it = r.listByName.constFind(wireName.toString());
    return it == r.listByName.cend() ? nullptr : &r.lists.at(*it);
}

const ListInfo *listInfoByElement(QMetaType elementType)
{
    ensureRegistered();
    auto &r = registry();
    auto it = r.listByElement.constFind(elementType.id());
    return it == r.listByElement.cend() ? nullptr : &r.lists.at(*it);
}

QString wireNameOf(QMetaType type)
{
    if (auto *rec = recordInfo(type))
        return rec->wireName;
    if (auto *list = listInfo(type))
        return list->wireName;
    return registry().enumNames.value(type.id());
}

bool isEnum(QMetaType type)
{
    ensureRegistered();
    return registry().enumNames.contains(type.id());
}

QList<RecordInfo> allRecords()
{
    ensureRegistered();
    return registry().records;
}

QList<ListInfo> allLists()
{
    ensureRegistered();
    return registry().lists;
}

QList<QPair<QMetaType, QString>> allEnums()
{
    ensureRegistered();
    return registry().enums;
}

} // namespace wire
