#pragma once

// The REST calls' JSON envelope: how values are marshalled into URL segments
// and bodies and read back, and the answer forms. Both sides use it; it does
// no networking, so the local service links it without the client's proxy.
// Malformed input throws VelstorError(BadAnswer).

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rest {

// A path segment: everything but unreserved characters percent-encoded (UTF-8).
QString encodeSegment(const QString &text);
// Numbers in the URL: "." as decimal point, no exponent, no grouping.
QString formatNumber(double value);

// Marshals a value the way the framework does: records (Q_GADGETs) as
// {"type":"ClientClassesUnit.<Class>","id":n,"fields":{...}} with their
// properties in declaration order, lists as arrays, an invalid QVariant as null.
QByteArray toJson(const QVariant &value);
// Inverse of toJson() for the given type. Record fields are found with or
// without an "F" prefix; a bare object of fields is accepted too; missing
// fields keep their defaults. Throws VelstorError(BadAnswer) on a type mismatch.
QVariant fromJson(const QJsonValue &json, QMetaType type);
template <typename T> T fromJson(const QJsonValue &json)
{
    return fromJson(json, QMetaType::fromType<T>()).template value<T>();
}

// Splits the input parameters by the framework's rule: leading simple values
// (text, numbers) go into the URL, everything from the first object on into the
// body. Returns the body; *urlParams receives the URL texts.
QByteArray splitParameters(const QVariantList &params, QStringList *urlParams);
// Body of the given body parameters: one as its JSON value, several as
// {"_parameters":[...]}, none as an empty body.
QByteArray bodyFor(const QVariantList &bodyParams);

// Service side: the body parameters of a request that expects `count` of them.
// Throws VelstorError(BadAnswer) when the body cannot be read.
QJsonArray bodyParameters(const QByteArray &body, int count);
// Service side: the answer forms.
QByteArray resultAnswer(const QJsonArray &values);
QByteArray errorAnswer(const QString &message);

// One simple value (text, number, bool, date, bytes) of the given type;
// `where` names the field in the error.
QVariant readScalar(const QJsonValue &json, QMetaType type, const QString &where);
[[noreturn]] void throwBadAnswer(const QString &what);

} // namespace rest
