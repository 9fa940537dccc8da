#include "FdbsTable.h"

#include "VelstorError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace {

struct TypeName
{
    const char *name;
    FdbsFieldType type;
};

// Our own names first (they are also what writeFdbs() emits), then the
// narrower or wider kinds of the same family that a server may send.
constexpr TypeName kTypeNames[] = {
    {"Int32", FdbsFieldType::Int32},         {"Int64", FdbsFieldType::Int64},
    {"Double", FdbsFieldType::Double},       {"FmtBCD", FdbsFieldType::FmtBCD},
    {"Boolean", FdbsFieldType::Boolean},     {"WideString", FdbsFieldType::WideString},
    {"AnsiString", FdbsFieldType::AnsiString}, {"Date", FdbsFieldType::Date},
    {"DateTime", FdbsFieldType::DateTime},   {"Blob", FdbsFieldType::Blob},
    {"Int16", FdbsFieldType::Int32},         {"SByte", FdbsFieldType::Int32},
    {"Byte", FdbsFieldType::Int32},          {"UInt16", FdbsFieldType::Int32},
    {"UInt32", FdbsFieldType::Int64},        {"AutoInc", FdbsFieldType::Int32},
    {"Single", FdbsFieldType::Double},       {"Extended", FdbsFieldType::Double},
    {"Currency", FdbsFieldType::FmtBCD},     {"BCD", FdbsFieldType::FmtBCD},
    {"WideMemo", FdbsFieldType::WideString}, {"Memo", FdbsFieldType::AnsiString},
    {"DateTimeStamp", FdbsFieldType::DateTime}, {"TimeStamp", FdbsFieldType::DateTime},
    {"ByteString", FdbsFieldType::Blob},
};

[[noreturn]] void bad(const QString &what)
{
    throw VelstorError(VelstorError::Kind::BadAnswer,
                       QStringLiteral("Sunucudan gelen veri seti okunamadı: %1").arg(what));
}

FdbsFieldType parseType(const QString &name, const QString &column)
{
    for (const auto &t : kTypeNames)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    bad(QStringLiteral("\"%1\" sütununun türü bilinmiyor (%2)").arg(column, name));
}

QString key(const QString &name)
{
    return name.toCaseFolded();
}

bool isText(FdbsFieldType t)
{
    return t == FdbsFieldType::WideString || t == FdbsFieldType::AnsiString;
}

// JSON numbers are doubles: 64-bit integers beyond 2^53 travel as text.
constexpr double kExactIntLimit = 9007199254740992.0;

qint64 readInteger(const QJsonValue &v, const QString &column, qint64 lo, qint64 hi)
{
    qint64 n = 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > kExactIntLimit)
            bad(QStringLiteral("\"%1\" sütununda tam sayı beklenirken %2 geldi").arg(column).arg(d));
        n = static_cast<qint64>(d);
    } else if (v.isString()) {
        bool ok = false;
        n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            bad(QStringLiteral("\"%1\" sütununda tam sayı beklenirken \"%2\" geldi").arg(column, v.toString().left(40)));
    } else {
        bad(QStringLiteral("\"%1\" sütununda tam sayı beklenirdi").arg(column));
    }
    if (n < lo || n > hi)
        bad(QStringLiteral("\"%1\" sütunundaki sayı sınırların dışında").arg(column));
    return n;
}

double readReal(const QJsonValue &v, const QString &column)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (ok && std::isfinite(d))
            return d;
    }
    bad(QStringLiteral("\"%1\" sütununda sayı beklenirdi").arg(column));
}

bool readBool(const QJsonValue &v, const QString &column)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (v.isDouble())
        return v.toDouble() != 0;
    bad(QStringLiteral("\"%1\" sütununda mantıksal değer beklenirdi").arg(column));
}

QDateTime readDateTimeText(const QString &text)
{
    const QString s = text.trimmed();
    for (const char *format : {"yyyyMMdd'T'HHmmss", "yyyyMMdd'T'HHmmsszzz", "yyyyMMdd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QVariant readValue(const QJsonValue &v, const TFieldDef &col)
{
    if (v.isNull() || v.isUndefined())
        return {};
    switch (col.type) {
    case FdbsFieldType::Int32:
        return int(readInteger(v, col.name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    case FdbsFieldType::Int64:
        return readInteger(v, col.name, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case FdbsFieldType::Double:
    case FdbsFieldType::FmtBCD:
        return readReal(v, col.name);
    case FdbsFieldType::Boolean:
        return readBool(v, col.name);
    case FdbsFieldType::WideString:
    case FdbsFieldType::AnsiString:
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        if (v.isBool())
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        bad(QStringLiteral("\"%1\" sütununda metin beklenirdi").arg(col.name));
    case FdbsFieldType::Date:
    case FdbsFieldType::DateTime: {
        if (!v.isString())
            bad(QStringLiteral("\"%1\" sütununda tarih beklenirdi").arg(col.name));
        const QDateTime dt = readDateTimeText(v.toString());
        if (!dt.isValid())
            bad(QStringLiteral("\"%1\" sütunundaki tarih okunamadı: \"%2\"").arg(col.name, v.toString().left(40)));
        if (col.type == FdbsFieldType::Date)
            return dt.date();
        return dt;
    }
    case FdbsFieldType::Blob: {
        if (!v.isString())
            bad(QStringLiteral("\"%1\" sütununda base64 metin beklenirdi").arg(col.name));
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            bad(QStringLiteral("\"%1\" sütunundaki base64 değeri bozuk").arg(col.name));
        return *decoded;
    }
    }
    return {};
}

QJsonValue writeValue(const QVariant &v, const TFieldDef &col)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    switch (col.type) {
    case FdbsFieldType::Int32:
        return v.toInt();
    case FdbsFieldType::Int64: {
        const qint64 n = v.toLongLong();
        if (n > qint64(kExactIntLimit) || n < -qint64(kExactIntLimit))
            return QString::number(n);
        return double(n);
    }
    case FdbsFieldType::Double:
    case FdbsFieldType::FmtBCD:
        return v.toDouble();
    case FdbsFieldType::Boolean:
        return v.toBool();
    case FdbsFieldType::WideString:
    case FdbsFieldType::AnsiString:
        return v.toString();
    case FdbsFieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    case FdbsFieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    case FdbsFieldType::Blob:
        return QString::fromLatin1(v.toByteArray().toBase64());
    }
    return QJsonValue::Null;
}

QJsonObject member(const QJsonObject &o, const char *name, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isObject())
        bad(QStringLiteral("%1 içinde \"%2\" bulunamadı").arg(where, QLatin1String(name)));
    return v.toObject();
}

QJsonArray arrayMember(const QJsonObject &o, const char *name, const QString &where, bool optional)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull()) {
        if (optional)
            return {};
    } else if (v.isArray()) {
        return v.toArray();
    }
    bad(QStringLiteral("%1 içinde \"%2\" listesi bulunamadı").arg(where, QLatin1String(name)));
}

QJsonValue unwrapText(const QJsonValue &json)
{
    if (!json.isString())
        return json;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toString().toUtf8(), &error);
    if (doc.isNull())
        bad(QStringLiteral("JSON hatası: %1").arg(error.errorString()));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace

int TMemTableData::columnIndex(const QString &name) const
{
    const QString wanted = key(name);
    for (int i = 0; i < columns.size(); ++i)
        if (key(columns.at(i).name) == wanted)
            return i;
    return -1;
}

QVariant TMemTableData::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= rows.size() || c < 0)
        return {};
    return rows.at(row).value(c);
}

QString fdbsTypeName(FdbsFieldType type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    return {};
}

TMemTableData readFdbs(const QJsonObject &dataSet)
{
    const QJsonObject fdbs = member(dataSet, "FDBS", QStringLiteral("veri seti"));
    const QJsonObject manager = member(fdbs, "Manager", QStringLiteral("FDBS"));
    const QJsonArray tables = arrayMember(manager, "TableList", QStringLiteral("Manager"), false);
    if (tables.isEmpty() || !tables.first().isObject())
        bad(QStringLiteral("tablo yok"));
    const QJsonObject table = tables.first().toObject();

    TMemTableData data;
    data.tableName = table.value(QLatin1String("Name")).toString();
    const QJsonArray columns = arrayMember(table, "ColumnList", QStringLiteral("tablo"), false);
    data.columns.reserve(columns.size());
    for (const QJsonValue &c : columns) {
        const QJsonObject col = c.toObject();
        TFieldDef def;
        def.name = col.value(QLatin1String("Name")).toString();
        if (def.name.isEmpty())
            bad(QStringLiteral("adı olmayan sütun"));
        if (data.columnIndex(def.name) >= 0)
            bad(QStringLiteral("\"%1\" sütunu iki kez tanımlı").arg(def.name));
        def.type = parseType(col.value(QLatin1String("DataType")).toString(), def.name);
        if (isText(def.type))
            def.size = qMax(0, col.value(QLatin1String("Size")).toInt());
        data.columns.append(def);
    }

    const QJsonArray rows = arrayMember(table, "RowList", QStringLiteral("tablo"), true);
    data.rows.reserve(rows.size());
    for (const QJsonValue &r : rows) {
        const QJsonObject original = member(r.toObject(), "Original", QStringLiteral("satır"));
        QList<QVariant> row;
        row.reserve(data.columns.size());
        for (const TFieldDef &col : std::as_const(data.columns))
            row.append(readValue(original.value(col.name), col));
        data.rows.append(std::move(row));
    }
    return data;
}

QList<TMemTableData> readFdbsDataSets(const QJsonValue &json)
{
    const QJsonValue value = unwrapText(json);
    QList<TMemTableData> result;
    if (value.isObject()) {
        result.append(readFdbs(value.toObject()));
    } else if (value.isArray()) {
        const QJsonArray list = value.toArray();
        result.reserve(list.size());
        for (const QJsonValue &item : list) {
            const QJsonValue set = unwrapText(item);
            if (!set.isObject())
                bad(QStringLiteral("liste elemanı bir veri seti değil"));
            result.append(readFdbs(set.toObject()));
        }
    } else {
        bad(QStringLiteral("veri seti beklenirdi"));
    }
    return result;
}

QJsonObject writeFdbs(const TMemTableData &data)
{
    QJsonArray columns;
    for (const TFieldDef &col : data.columns) {
        QJsonObject c{{QStringLiteral("class"), QStringLiteral("Column")},
                      {QStringLiteral("Name"), col.name},
                      {QStringLiteral("DataType"), fdbsTypeName(col.type)}};
        if (isText(col.type) && col.size > 0)
            c.insert(QStringLiteral("Size"), col.size);
        columns.append(c);
    }
    QJsonArray rows;
    for (qsizetype r = 0; r < data.rows.size(); ++r) {
        const QList<QVariant> &row = data.rows.at(r);
        QJsonObject original;
        for (qsizetype c = 0; c < data.columns.size() && c < row.size(); ++c) {
            const QJsonValue v = writeValue(row.at(c), data.columns.at(c));
            if (!v.isNull())
                original.insert(data.columns.at(c).name, v);
        }
        rows.append(QJsonObject{{QStringLiteral("RowID"), double(r)}, {QStringLiteral("Original"), original}});
    }
    const QJsonObject table{{QStringLiteral("class"), QStringLiteral("Table")},
                            {QStringLiteral("Name"), data.tableName},
                            {QStringLiteral("ColumnList"), columns},
                            {QStringLiteral("RowList"), rows}};
    const QJsonObject manager{{QStringLiteral("TableList"), QJsonArray{table}}};
    return QJsonObject{{QStringLiteral("FDBS"),
                        QJsonObject{{QStringLiteral("Version"), 15}, {QStringLiteral("Manager"), manager}}}};
}

// ---------------------------------------------------------------------------

TMemTable::TMemTable(QObject *parent) : QAbstractTableModel(parent) {}

void TMemTable::loadData(const TMemTableData &data)
{
    beginResetModel();
    m_data = data;
    rebuildIndex();
    endResetModel();
}

void TMemTable::appendData(const TMemTableData &data)
{
    if (m_data.columns.isEmpty()) {
        loadData(data);
        return;
    }
    if (data.rows.isEmpty())
        return;
    // Map the incoming columns onto ours once, then copy row by row.
    QList<int> source(m_data.columns.size(), -1);
    for (int c = 0; c < m_data.columns.size(); ++c)
        source[c] = data.columnIndex(m_data.columns.at(c).name);

    const int first = int(m_data.rows.size());
    beginInsertRows({}, first, first + int(data.rows.size()) - 1);
    m_data.rows.reserve(m_data.rows.size() + data.rows.size());
    for (const QList<QVariant> &in : data.rows) {
        QList<QVariant> row(m_data.columns.size());
        for (int c = 0; c < source.size(); ++c)
            if (source.at(c) >= 0)
                row[c] = in.value(source.at(c));
        m_data.rows.append(std::move(row));
    }
    endInsertRows();
}

void TMemTable::clear()
{
    loadData({});
}

int TMemTable::fieldByName(const QString &name) const
{
    return m_columnByName.value(key(name), -1);
}

QVariant TMemTable::value(int row, const QString &column) const
{
    return value(row, fieldByName(column));
}

QVariant TMemTable::value(int row, int column) const
{
    if (row < 0 || row >= m_data.rows.size() || column < 0 || column >= m_data.columns.size())
        return {};
    return m_data.rows.at(row).value(column);
}

int TMemTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_data.rows.size());
}

int TMemTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_data.columns.size());
}

QVariant TMemTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        switch (m_data.columns.at(index.column()).type) {
        case FdbsFieldType::Int32:
        case FdbsFieldType::Int64:
        case FdbsFieldType::Double:
        case FdbsFieldType::FmtBCD:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant TMemTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_data.columns.size() ? QVariant(m_data.columns.at(section).name) : QVariant();
    return section + 1;
}

void TMemTable::rebuildIndex()
{
    m_columnByName.clear();
    for (int c = 0; c < m_data.columns.size(); ++c)
        m_columnByName.insert(key(m_data.columns.at(c).name), c);
}
