/*
 * Holds the wire-type registry: records, lists and enumerations indexed by meta-type id and by
 * wire name, plus cached per-class field tables for reading properties directly. The register*
 * templates in the header feed addRecord, addList and addEnum. Every lookup first calls
 * ensureRegistered, which fills the registry once from registerVelstorTypes. Lookups return
 * pointers into the registry's lists, and those pointers stay usable only while nothing more is
 * appended. fieldsOf builds each class's field table on first request under a mutex and keeps it
 * for the life of the program.
 */
#include "WireTypes.h"

#include <QHash>
#include <QReadWriteLock>
#include <cstring>
#include <mutex>

void registerVelstorTypes(); // VelstorTypes.cpp

namespace wire {
namespace {

// Each hash maps a key to a position in records or lists, so one entry is stored once and indexed
// two or three ways.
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

// A function-local static, so the registry exists before the first add call, whatever the order of
// static initialisation.
Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void addRecord(const RecordInfo &info)
{
    auto &r = registry();
    // The size is read before the append, so it is exactly the index the new entry will get. A
    // repeated id or name replaces the older index entry.
    r.recordById.insert(info.type.id(), r.records.size());
    r.recordByName.insert(info.wireName, r.records.size());
    r.records.append(info);
}

void addList(const ListInfo &info)
{
    auto &r = registry();
    r.listById.insert(info.listType.id(), r.lists.size());
    r.listByName.insert(info.wireName, r.lists.size());
    // The first list registered for an element type is kept; later lists with the same element
    // stay reachable by id and by name only.
    if (!r.listByElement.contains(info.elementType.id()))
        r.listByElement.insert(info.elementType.id(), r.lists.size());
    r.lists.append(info);
}

// enums keeps the registration order for allEnums; enumNames serves the lookups by id.
void addEnum(QMetaType type, const QString &wireName)
{
    auto &r = registry();
    r.enums.append({type, wireName});
    r.enumNames.insert(type.id(), wireName);
}

// The add functions never call this, so registerVelstorTypes can fill the registry from inside the
// call_once without recursing into it.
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

// Records are checked first, then lists, then enumerations. recordInfo has already run
// ensureRegistered before enumNames is read, and value() returns an empty string for any scalar
// type.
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

// Returns a copy of the list, in registration order.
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

namespace {

// Only these six meta-type ids get a direct-access kind; every other type, including the enums,
// falls back to Other.
FieldKind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString: return FieldKind::String;
    case QMetaType::Int: return FieldKind::Int;
    case QMetaType::LongLong: return FieldKind::LongLong;
    case QMetaType::Double: return FieldKind::Double;
    case QMetaType::Bool: return FieldKind::Bool;
    case QMetaType::QDate: return FieldKind::Date;
    default: return FieldKind::Other;
    }
}

// Starts at propertyOffset, so a base class's properties are left out. The table is heap-allocated
// and never freed, because fieldsOf hands out references to it.
FieldTable *buildTable(const QMetaObject &meta)
{
    auto *table = new FieldTable;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        FieldInfo field;
        field.property = meta.property(i);
        field.name = field.property.name();
        field.type = field.property.metaType();
        field.meta = field.property.enclosingMetaObject();
        field.relativeIndex = field.property.relativePropertyIndex();
        // Only accessors moc generated for a gadget can be called directly.
        const bool direct = field.meta && field.meta->d.static_metacall && !field.meta->inherits(&QObject::staticMetaObject);
        field.kind = direct ? kindOf(field.type) : FieldKind::Other;
        table->fields.push_back(std::move(field));
    }
    return table;
}

} // namespace

// Scans circularly from hint. With 5 fields and hint 3 it checks 3, 4, 0, 1, 2, so fields read in
// order are usually found at the first try. An empty table skips the loop and returns -1.
int FieldTable::indexOf(std::string_view name, int hint) const
{
    const int n = int(fields.size());
    for (int k = 0; k < n; ++k) {
        const int i = (hint + k) % n;
        const QByteArray &f = fields[size_t(i)].name;
        // Compares length first so that memcmp never reads past the shorter name.
        if (size_t(f.size()) == name.size() && std::memcmp(f.constData(), name.data(), name.size()) == 0)
            return i;
    }
    return -1;
}

const FieldTable &fieldsOf(const QMetaObject &meta)
{
    static std::mutex mutex;
    static QHash<const QMetaObject *, const FieldTable *> tables; // kept for the life of the program
    std::lock_guard lock(mutex);
    // operator[] inserts a null slot on first use. The reference lets the freshly built table be
    // stored in that same slot, all under the lock.
    const FieldTable *&table = tables[&meta];
    if (!table)
        table = buildTable(meta);
    return *table;
}

} // namespace wire
