#pragma once

// Registry of the wire types: which Q_GADGET record or QList travels under which
// name. The SOAP codec, the REST codec, the WSDL writer and the windows' by-name
// mapping all work from this one reflection.

#include <QByteArray>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

namespace wire {

struct RecordInfo
{
    QMetaType type;
    const QMetaObject *meta = nullptr;
    QString wireName; // name in urn:VelstorIntf
};

struct ListInfo
{
    QMetaType listType;    // QList<T>
    QMetaType elementType; // T: a record, QString, ...
    QString wireName;      // e.g. "TDatasetCustomers"
    qsizetype (*size)(const void *list) = nullptr;
    const void *(*at)(const void *list, qsizetype i) = nullptr;
    void (*append)(void *list, const void *element) = nullptr;
    void (*reserve)(void *list, qsizetype n) = nullptr;
};

void addRecord(const RecordInfo &info);
void addList(const ListInfo &info);
void addEnum(QMetaType type, const QString &wireName);

template <typename T> void registerRecord(const char *wireName)
{
    addRecord({QMetaType::fromType<T>(), &T::staticMetaObject, QString::fromLatin1(wireName)});
}

template <typename T> void registerList(const char *wireName)
{
    using E = typename T::value_type;
    ListInfo info;
    info.listType = QMetaType::fromType<T>();
    info.elementType = QMetaType::fromType<E>();
    info.wireName = QString::fromLatin1(wireName);
    info.size = [](const void *l) { return static_cast<const T *>(l)->size(); };
    info.at = [](const void *l, qsizetype i) -> const void * {
        return &static_cast<const T *>(l)->at(i);
    };
    info.append = [](void *l, const void *e) { static_cast<T *>(l)->append(*static_cast<const E *>(e)); };
    info.reserve = [](void *l, qsizetype n) { static_cast<T *>(l)->reserve(n); };
    addList(info);
}

template <typename T> void registerEnum(const char *wireName)
{
    addEnum(QMetaType::fromType<T>(), QString::fromLatin1(wireName));
}

// Registers every record of the service once (safe to call often, from any thread).
void ensureRegistered();

const RecordInfo *recordInfo(QMetaType type);
const RecordInfo *recordInfoByName(QStringView wireName);
const ListInfo *listInfo(QMetaType type);
const ListInfo *listInfoByName(QStringView wireName);
const ListInfo *listInfoByElement(QMetaType elementType);
// Wire name of a record, list or enumeration type; empty for scalars.
QString wireNameOf(QMetaType type);
bool isEnum(QMetaType type);
QList<RecordInfo> allRecords();
QList<ListInfo> allLists();
QList<QPair<QMetaType, QString>> allEnums();

// ---------------------------------------------------------------------------
// A record's fields in wire order, for the codecs, the store and the grids:
// the everyday scalar types are read and written straight through the
// record's own property accessors, without a QVariant in between.

enum class FieldKind { String, Int, LongLong, Double, Bool, Date, Other };

struct FieldInfo
{
    QMetaProperty property;
    QByteArray name;
    QMetaType type;
    FieldKind kind = FieldKind::Other;

    // T must be the field's own type (kind String: QString, Int: int, …).
    template <typename T> T read(const void *gadget) const
    {
        T value{};
        void *argv[] = {&value};
        meta->d.static_metacall(reinterpret_cast<QObject *>(const_cast<void *>(gadget)), QMetaObject::ReadProperty,
                                relativeIndex, argv);
        return value;
    }
    template <typename T> void write(void *gadget, T &value) const
    {
        int status = -1;
        int flags = 0;
        void *argv[] = {&value, nullptr, &status, &flags};
        meta->d.static_metacall(reinterpret_cast<QObject *>(gadget), QMetaObject::WriteProperty, relativeIndex, argv);
    }

    const QMetaObject *meta = nullptr; // the class that declares the field
    int relativeIndex = -1;
};

struct FieldTable
{
    std::vector<FieldInfo> fields;
    // The field of that exact name, trying `hint` first (fields usually come
    // in order); -1 when the record has none.
    int indexOf(std::string_view name, int hint = 0) const;
};

// The record's own fields (not those of a base), built once per type.
const FieldTable &fieldsOf(const QMetaObject &meta);

} // namespace wire
