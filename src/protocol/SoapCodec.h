#pragma once

// SOAP 1.1 RPC/encoded codec driven by the wire-type reflection. Encodes
// requests (records inline) and responses (records as multi-reference Body
// siblings), and decodes both in every form servers write: multi-reference
// records after the response, before it or inside it ahead of the result,
// records inline, any namespace prefixes, the 1999 or 2001 schema namespaces,
// with or without xsi:type, nil or null fields, unknown elements (skipped).
// A record shared by several references is decoded once. Decoding errors and
// faults throw VelstorError.

#include "VelstorOperations.h"

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace soap {

struct Limits
{
    qint64 maxBytes = 64ll * 1024 * 1024;
    int maxDepth = 64;
    // Records plus array items one answer may yield, a shared record counted at
    // each of its uses: far above a real page, far below what exhausts memory.
    qint64 maxItems = 200000;
};

QByteArray encodeRequest(const OperationInfo &op, const QVariantList &args);
// A response carrying `result` (a typed QVariant of op.result).
QByteArray encodeResponse(const OperationInfo &op, const QVariant &result);
QByteArray encodeFault(const QString &faultCode, const QString &message);

// Decodes a response to op; returns a QVariant of op.result's type.
// Throws VelstorError(Fault) for a SOAP fault and VelstorError(BadAnswer) for
// anything we cannot read.
QVariant decodeResponse(const QByteArray &xml, const OperationInfo &op, const Limits &limits = {});

// The item count an answer's first array declares ("…[50]"), read without
// parsing the answer; nullopt when there is none. A hint only: the decoded
// answer is what counts.
std::optional<qsizetype> declaredArraySize(QByteArrayView answer);

struct DecodedRequest
{
    const OperationInfo *op = nullptr;
    QVariantList args; // typed per op->args, defaults where absent
};

// Service side: decodes a request. The operation comes from the SOAPAction
// header when given ("urn:VelstorIntf-IVelstor#name", quotes optional), else
// from the first Body element. Throws VelstorError(BadAnswer) when the request
// cannot be read or names no known operation.
DecodedRequest decodeRequest(const QByteArray &xml, const QString &soapAction, const Limits &limits = {});

// Text forms shared with the REST codec and the exports.
QString formatDouble(double v);
QString formatDate(const QDate &d);
QDate parseDate(QStringView text, bool *ok = nullptr); // "no date" → null QDate, ok=true
// Standard base64; XML whitespace (blank, tab, line breaks) anywhere is
// skipped, as servers that wrap long lines send it. nullopt for anything else.
std::optional<QByteArray> parseBase64(QByteArrayView text);

} // namespace soap
