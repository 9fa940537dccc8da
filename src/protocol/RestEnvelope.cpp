/*
 * Converts values between QVariant and the framework's JSON envelope in both directions. toJson
 * drives JsonWriter, which writes scalars directly, records by walking their gadget properties,
 * and lists through wire::listInfo, numbering records with a running id. fromJson goes through
 * readJson, which picks record, list, enum or scalar in that order and leaves readScalar to check
 * JSON kinds and integer ranges. splitParameters and bodyFor build a request's URL segments and
 * body; bodyParameters, resultAnswer and errorAnswer are the service side's half.
 */
#include "RestEnvelope.h"

#include "VelstorError.h"
#include "WireTypes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMetaProperty>
#include <QUrl>
#include <cmath>

namespace rest {

void throwBadAnswer(const QString &what)
{
    throw VelstorError(VelstorError::Kind::BadAnswer, QStringLiteral("Sunucunun cevabı okunamadı: %1").arg(what));
}

} // namespace rest

namespace {

using rest::readScalar;
using rest::throwBadAnswer;

bool isRecord(QMetaType type)
{
    return type.flags().testFlag(QMetaType::IsGadget) && type.metaObject();
}

// A registration in wire::recordInfo wins over the type's own meta object; a null result tells
// callers to try list, enum and scalar next.
const QMetaObject *recordMeta(QMetaType type)
{
    if (const auto *info = wire::recordInfo(type))
        return info->meta;
    return isRecord(type) ? type.metaObject() : nullptr;
}

// Only these types may go into the URL; anything else, including QDate, QByteArray and an invalid
// QVariant, ends the run of URL parameters in splitParameters.
bool isSimple(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Floating values go through formatNumber so the URL never holds an exponent or a locale
// separator, e.g. 1.5 gives "1.5"; a bool gives "true" or "false"; other types use
// QVariant::toString.
QString simpleText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rest::formatNumber(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.toString();
    }
}

// Hand-written so that members keep the framework's order ("type", "id",
// "fields", fields in declaration order); QJsonObject would sort them.
class JsonWriter
{
public:
    // Holds the text written so far; toJson reads it once value() returns.
    QByteArray out;

    void value(const QVariant &v)
    {
        if (!v.isValid()) {
            out += "null";
            return;
        }
        const QMetaType type = v.metaType();
        switch (type.id()) {
        case QMetaType::Bool:
            out += v.toBool() ? "true" : "false";
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            // Signed and unsigned types are kept apart so that a ULongLong above the qint64
            // maximum still prints its true value.
            out += QByteArray::number(v.toLongLong());
            return;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
            out += QByteArray::number(v.toULongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // JSON has no literal for NaN or infinity, so those become null; the shortest form
            // reads back to the same double, e.g. 0.1 is written as 0.1.
            out += std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
            return;
        }
        case QMetaType::QString:
            string(v.toString());
            return;
        case QMetaType::QByteArray:
            // Bytes travel as Base64 text, which readScalar turns back with fromBase64.
            string(QString::fromLatin1(v.toByteArray().toBase64()));
            return;
        case QMetaType::QDate:
            string(v.toDate().toString(Qt::ISODate));
            return;
        case QMetaType::QDateTime:
            string(v.toDateTime().toString(Qt::ISODateWithMs));
            return;
        case QMetaType::QTime:
            string(v.toTime().toString(Qt::ISODateWithMs));
            return;
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            out += '[';
            const QVariantList items = v.toList();
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i)
                    out += ',';
                value(items.at(i));
            }
            out += ']';
            return;
        }
        default:
            break;
        }
        // A type that is neither record, list nor enum throws instead of producing JSON the other
        // side could not read.
        if (const QMetaObject *meta = recordMeta(type)) {
            record(meta, v.constData());
        } else if (const auto *list = wire::listInfo(type)) {
            out += '[';
            const qsizetype n = list->size(v.constData());
            for (qsizetype i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                // Each element is wrapped in a QVariant of the list's element type and written
                // recursively, so lists of records and nested lists work.
                value(QVariant(list->elementType, list->at(v.constData(), i)));
            }
            out += ']';
        } else if (type.flags().testFlag(QMetaType::IsEnumeration) || wire::isEnum(type)) {
            out += QByteArray::number(v.toLongLong());
        } else {
            throw VelstorError(VelstorError::Kind::BadAnswer,
                               QStringLiteral("Bu tür JSON'a çevrilemiyor: %1").arg(QLatin1String(type.name())));
        }
    }

private:
    // Starts at 1 for each writer, and toJson makes a new writer per value, so each body parameter
    // numbers its records from 1.
    int m_nextId = 1;

    void record(const QMetaObject *meta, const void *gadget)
    {
        out += "{\"type\":";
        string(QStringLiteral("ClientClassesUnit.") + QLatin1String(meta->className()));
        // The id is taken before the fields are written, so an outer record gets 1 and the first
        // record nested inside it gets 2.
        out += ",\"id\":" + QByteArray::number(m_nextId++) + ",\"fields\":{";
        // Starting at propertyOffset writes only the properties this class declares itself, in
        // declaration order, not those of a base gadget.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (i > meta->propertyOffset())
                out += ',';
            string(QLatin1String(p.name()));
            out += ':';
            value(p.readOnGadget(gadget));
        }
        out += "}}";
    }

    // Only the quote, the backslash and control characters below 0x20 are escaped; everything
    // between them is copied in runs as UTF-8. Surrogates are at least 0x20, so a pair never
    // splits across runs.
    void string(const QString &s)
    {
        out += '"';
        qsizetype runStart = 0;
        const auto flush = [&](qsizetype end) { out += QStringView(s).mid(runStart, end - runStart).toUtf8(); };
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s.at(i).unicode();
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            flush(i);
            runStart = i + 1;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += "\\u00" + QByteArray::number(int(c), 16).rightJustified(2, '0');
            }
        }
        flush(s.size());
        out += '"';
    }
};

// Declared ahead because readRecord and readJson call each other for nested records and lists.
QVariant readJson(const QJsonValue &json, QMetaType type, const QString &where);

QVariant readRecord(const QJsonValue &json, const QMetaObject *meta, QMetaType type, const QString &where)
{
    // The record starts default-constructed, so a null value yields every field at its default.
    QVariant result(type);
    if (json.isNull())
        return result;
    if (!json.isObject())
        throwBadAnswer(QStringLiteral("\"%1\" bir nesne değil").arg(where));
    QJsonObject fields = json.toObject();
    // Both the full envelope and a bare object of fields are accepted.
    if (fields.value(QLatin1String("fields")).isObject())
        fields = fields.value(QLatin1String("fields")).toObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QString name = QLatin1String(p.name());
        QJsonValue v = fields.value(name);
        // A property named Name also matches a JSON member FName; when neither is present the
        // field keeps its default.
        if (v.isUndefined())
            v = fields.value(QLatin1Char('F') + name);
        if (v.isUndefined())
            continue;
        // The property's name becomes `where`, so an error names the innermost field that failed.
        p.writeOnGadget(result.data(), readJson(v, p.metaType(), name));
    }
    return result;
}

QVariant readJson(const QJsonValue &json, QMetaType type, const QString &where)
{
    if (const QMetaObject *meta = recordMeta(type))
        return readRecord(json, meta, type, where);
    if (const auto *list = wire::listInfo(type)) {
        QVariant result(type);
        // A null list reads as an empty one; every element is read recursively and reported under
        // the list's own name.
        if (json.isNull())
            return result;
        if (!json.isArray())
            throwBadAnswer(QStringLiteral("\"%1\" bir liste değil").arg(where));
        const QJsonArray items = json.toArray();
        list->reserve(result.data(), items.size());
        for (const QJsonValue &item : items) {
            const QVariant element = readJson(item, list->elementType, where);
            list->append(result.data(), element.constData());
        }
        return result;
    }
    if (type.flags().testFlag(QMetaType::IsEnumeration) || wire::isEnum(type)) {
        // Enums are read as int and then converted to the enum type.
        QVariant v = readScalar(json, QMetaType::fromType<int>(), where);
        v.convert(type);
        return v;
    }
    // A null scalar gives the type's default value, such as 0 or an empty string.
    if (json.isNull())
        return QVariant(type);
    return readScalar(json, type, where);
}
} // namespace

namespace rest {

QVariant readScalar(const QJsonValue &json, QMetaType type, const QString &where)
{
    // throwBadAnswer never returns, so the lambda's QVariant return type only lets each case write
    // `return mismatch();`.
    const auto mismatch = [&]() -> QVariant {
        throwBadAnswer(QStringLiteral("\"%1\" alanında beklenmeyen değer").arg(where));
    };
    switch (type.id()) {
    case QMetaType::QString:
        if (json.isString())
            return json.toString();
        // A number where text is expected is accepted and formatted as formatNumber does.
        if (json.isDouble())
            return rest::formatNumber(json.toDouble());
        return mismatch();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // JSON numbers are doubles: only those that hold an exact integer count.
        const double d = json.toDouble();
        // 2^53 is the largest magnitude at which every integer is exact in a double, so larger
        // numbers are refused.
        bool ok = json.isDouble() && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0;
        qint64 n = ok ? qint64(d) : 0;
        // A numeric text is accepted too; its parse replaces the double's result, and a text that
        // does not parse fails as a mismatch.
        if (json.isString())
            n = json.toString().trimmed().toLongLong(&ok);
        // A whole number past 2^53, e.g. 1e19, is reported as out of range rather than as a wrong
        // kind of value.
        if (!ok && json.isDouble() && std::isfinite(d) && d == std::floor(d))
            throwBadAnswer(QStringLiteral("\"%1\" alanındaki sayı sınırların dışında").arg(where));
        if (!ok)
            return mismatch();
        // LongLong needs no bound beyond the qint64 parse; 3000000000 fails for Int but fits UInt,
        // and ULongLong only has to be non-negative.
        const auto fits = [n](qint64 lo, qint64 hi) { return n >= lo && n <= hi; };
        bool inRange = true;
        switch (type.id()) {
        case QMetaType::Int: inRange = fits(INT_MIN, INT_MAX); break;
        case QMetaType::Short: inRange = fits(SHRT_MIN, SHRT_MAX); break;
        case QMetaType::UInt: inRange = fits(0, UINT_MAX); break;
        case QMetaType::ULongLong: inRange = n >= 0; break;
        default: break;
        }
        if (!inRange)
            throwBadAnswer(QStringLiteral("\"%1\" alanındaki sayı sınırların dışında").arg(where));
        QVariant v(n);
        if (!v.convert(type))
            return mismatch();
        return v;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = json.isDouble();
        double d = json.toDouble();
        // Texts are parsed with the C locale, so "1.5" reads and "1,5" fails.
        if (json.isString())
            d = QLocale::c().toDouble(json.toString().trimmed(), &ok);
        if (!ok)
            return mismatch();
        QVariant v(d);
        v.convert(type);
        return v;
    }
    case QMetaType::Bool:
        if (json.isBool())
            return json.toBool();
        return mismatch();
    case QMetaType::QDate:
        if (json.isString()) {
            const QString s = json.toString();
            // Only the first ten characters are read, so a date-time text yields its date part; an
            // empty text gives a null QDate instead of failing.
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid() || s.isEmpty())
                return d;
        }
        return mismatch();
    case QMetaType::QDateTime:
        if (json.isString())
            return QDateTime::fromString(json.toString(), Qt::ISODateWithMs);
        return mismatch();
    case QMetaType::QByteArray:
        if (json.isString())
            return QByteArray::fromBase64(json.toString().toLatin1());
        return mismatch();
    default:
        throwBadAnswer(QStringLiteral("\"%1\" alanının türü bilinmiyor").arg(where));
    }
}

QString encodeSegment(const QString &text)
{
    // toPercentEncoding is called with no exceptions, so only unreserved characters stay as they
    // are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString formatNumber(double value)
{
    // 'f' with shortest precision never uses an exponent: 1e20 gives "100000000000000000000" and
    // 0.5 gives "0.5".
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

QByteArray toJson(const QVariant &value)
{
    JsonWriter writer;
    writer.value(value);
    return writer.out;
}

QVariant fromJson(const QJsonValue &json, QMetaType type)
{
    // The type's own name labels errors in the top-level value.
    return readJson(json, type, QLatin1String(type.name()));
}

QByteArray splitParameters(const QVariantList &params, QStringList *urlParams)
{
    // The URL run stops at the first non-simple value, and simple values after it go into the
    // body; ("tok", 5, rec, "x") gives URL texts "tok" and "5" and the body
    // {"_parameters":[rec,"x"]}.
    qsizetype firstObject = 0;
    while (firstObject < params.size() && isSimple(params.at(firstObject)))
        ++firstObject;
    for (qsizetype i = 0; i < firstObject; ++i)
        urlParams->append(simpleText(params.at(i)));
    return bodyFor(params.mid(firstObject));
}

QByteArray bodyFor(const QVariantList &bodyParams)
{
    if (bodyParams.isEmpty())
        return {};
    if (bodyParams.size() == 1)
        return toJson(bodyParams.first());
    QByteArray out = "{\"_parameters\":[";
    for (qsizetype i = 0; i < bodyParams.size(); ++i) {
        if (i)
            out += ',';
        out += toJson(bodyParams.at(i));
    }
    return out + "]}";
}

QJsonArray bodyParameters(const QByteArray &body, int count)
{
    if (count <= 0)
        return {};
    // A lone value may be a bare text or number, which QJsonDocument does not take.
    QJsonParseError error;
    // Wrapping the body in brackets lets a bare text or number parse as a one-element array; an
    // empty body parses as [] and so is refused.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (doc.isNull() || doc.array().size() != 1)
        throwBadAnswer(QStringLiteral("istek gövdesi JSON değil"));
    const QJsonValue value = doc.array().first();
    // One parameter is the body itself; several must arrive as a _parameters array of exactly
    // `count` items.
    if (count == 1)
        return QJsonArray{value};
    const QJsonValue list = value.toObject().value(QLatin1String("_parameters"));
    if (!list.isArray() || list.toArray().size() != count)
        throwBadAnswer(QStringLiteral("istek gövdesinde %1 parametre beklenirdi").arg(count));
    return list.toArray();
}

QByteArray resultAnswer(const QJsonArray &values)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), values}}).toJson(QJsonDocument::Compact);
}

QByteArray errorAnswer(const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact);
}

} // namespace rest
