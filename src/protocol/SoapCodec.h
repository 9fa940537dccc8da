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

#include <memory>
#include <optional>
#include <string_view>

namespace wire {
struct FieldTable;
}

namespace soap {

struct Limits
{
    qint64 maxBytes = 64ll * 1024 * 1024;
    int maxDepth = 64;
    // Records plus array items one answer may yield, a shared record counted at
    // each of its uses: far above a real page, far below what exhausts memory.
    qint64 maxItems = 200000;
};

// Records already written by a RecordWriter, for an answer whose result is
// an array of them.
struct EncodedRecords
{
    QMetaType record;
    qsizetype count = 0;
    QByteArray xml;
};

// Writes records field by field from values the caller has at hand (a list's
// rows as the database steps through them) without making the records. The
// answer that carries them is, byte for byte, the answer that carries the
// same records as a QList.
class RecordWriter
{
public:
    explicit RecordWriter(const QMetaObject &record);
    ~RecordWriter();
    // False for a record holding records or lists of its own (those go as a
    // QList).
    static bool canWrite(const QMetaObject &record);

    const wire::FieldTable &fields() const;
    // Each record: begin(), every field in the table's order, end().
    void begin();
    void text(int field, std::string_view utf8); // a String field
    void integer(int field, qlonglong value);     // an Int or LongLong field
    void number(int field, double value);         // a Double field
    void date(int field, const QDate &value);     // a Date field
    void fieldOf(int field, const void *record);  // any field, as that record holds it
    void end();
    void clear(); // drops what was written
    EncodedRecords take();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

QByteArray encodeRequest(const OperationInfo &op, const QVariantList &args);
// A response carrying `result` (a typed QVariant of op.result, or the
// EncodedRecords of an array of records).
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

Q_DECLARE_METATYPE(soap::EncodedRecords)
