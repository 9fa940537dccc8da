/*
 * Encodes and decodes SOAP 1.1 RPC-encoded messages for the operations that OperationInfo
 * describes, using the wire record, list and field tables to walk values by QMetaType. Writing
 * goes through an XmlOut byte buffer driven by Encoder. Requests carry their records inline.
 * Responses write each record as an href and queue it, then flushRefs() writes the queued records
 * as Body siblings after the response element. RecordWriter can prepare such records ahead of time
 * as EncodedRecords, which encodeResponse splices in after a matching reference array. Reading
 * parses with pugixml under Limits, finds the Body, turns faults into VelstorError, and hands the
 * result to a Decoder. The Decoder indexes every id element once, then decodes by type, following
 * hrefs and counting items against the limit.
 */
#include "SoapCodec.h"

#include "VelstorCodes.h"

#include "VelstorError.h"
#include "WireTypes.h"

#include <QDateTime>
#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace soap {

namespace {

// The only envelope namespace findBody() accepts when the envelope's prefix is bound; an unbound
// prefix is let through.
constexpr const char *kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";

// Every reading failure ends here as a BadAnswer VelstorError; being noreturn lets callers finish
// a branch or a non-void function with it.
[[noreturn]] void badAnswer(const QString &message)
{
    throw VelstorError(VelstorError::Kind::BadAnswer, message);
}

// ---------------------------------------------------------------------------
// Writing

class XmlOut
{
public:
    // Starting with 64 KiB of room means most messages never regrow; m_size stays 0, so nothing
    // counts as written yet.
    XmlOut() { reserve(64 * 1024); }

    void raw(const char *s) { put(s, std::strlen(s)); }
    void raw(std::string_view s) { put(s.data(), s.size()); }
    void raw(const QByteArray &s) { put(s.constData(), size_t(s.size())); }
    void raw(char c) { *grow(1) = c; }
    // Enlarges the buffer to hold at least `more` bytes past the written ones, keeping them;
    // resize can move the storage, so m_data is reloaded and any pointer grow() handed out earlier
    // is stale afterwards.
    void reserve(qsizetype more)
    {
        if (m_size + more > m_buf.size()) {
            m_buf.resize(m_size + more);
            m_data = m_buf.data();
        }
    }

    // Element text leaves quotes, tabs and newlines as they are; the attribute form writes them as
    // references, so attribute-value normalisation on reading cannot turn tabs and newlines into
    // spaces.
    void text(QStringView s) { escape(s, false); }
    void attrText(QStringView s) { escape(s, true); }
    // UTF-8 text, written as text() writes the same text once decoded: valid
    // sequences are copied as they stand, and a text with anything else in it
    // (or a character whose decoding is not plain) takes the decoding way.
    void textUtf8(std::string_view s)
    {
        // Remembers where the fast path began, so a rejected attempt can be rolled back without
        // touching earlier output.
        const qsizetype mark = m_size;
        if (!escapeUtf8(s)) {
            // Dropping the partial bytes and decoding the whole text once lets QString::fromUtf8
            // replace broken sequences with U+FFFD; escape() then writes the result with the same
            // escapes.
            m_size = mark;
            escape(QString::fromUtf8(s.data(), qsizetype(s.size())), false);
        }
    }

    void integer(qlonglong v)
    {
        // 24 bytes hold the longest 64-bit value, "-9223372036854775808" (20 characters), so
        // to_chars cannot run out of room and its error code is not needed.
        char buf[24];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        Q_UNUSED(ec);
        put(buf, size_t(end - buf));
    }
    void number(double v)
    {
        // The xsd:double spellings NaN, INF and -INF, which parseDouble() reads back.
        if (std::isnan(v)) {
            raw("NaN");
        } else if (std::isinf(v)) {
            raw(v > 0 ? "INF" : "-INF");
        } else {
            // to_chars with no format gives the shortest text that reads back to the same double,
            // e.g. 0.1 as "0.1"; 64 bytes is more than any such text needs.
            char buf[64];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
            Q_UNUSED(ec);
            put(buf, size_t(end - buf));
        }
    }
    // Years 1..9999 are written digit by digit as YYYY-MM-DD, with zero padding, so year 987 gives
    // "0987".
    void date(const QDate &d)
    {
        int y = 0, m = 0, day = 0;
        if (d.isValid())
            d.getDate(&y, &m, &day);
        // Invalid dates and years that do not fit four digits take formatDate(), which writes its
        // fixed text for an invalid date and Qt's ISO form otherwise.
        if (!d.isValid() || y < 1 || y > 9999) {
            raw(formatDate(d).toLatin1());
            return;
        }
        char buf[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                        char('0' + m / 10), char('0' + m % 10), '-', char('0' + day / 10), char('0' + day % 10)};
        put(buf, sizeof buf);
    }

    // Trims the buffer to the written bytes and hands it over, leaving no buffer behind; the next
    // write regrows from nothing, since grow() then reserves exactly what it needs and doubles
    // from there.
    QByteArray take()
    {
        m_buf.resize(m_size);
        m_data = nullptr;
        m_size = 0;
        return std::exchange(m_buf, QByteArray());
    }

private:
    // The length of the UTF-8 sequence at p (lead byte 0x80 or more) when it
    // is one whose code point is written back as the same bytes; 0 otherwise:
    // broken or overlong sequences, surrogates, and the EF block (byte order
    // mark, noncharacters), all of which the decoding way settles.
    static size_t plainSequence(const unsigned char *p, const unsigned char *end)
    {
        // n is the sequence length. The low..high range applies to the second byte only, which is
        // where overlong and out-of-range forms show; the bytes after it just need the
        // continuation form 10xxxxxx.
        const auto tail = [&](size_t n, unsigned char low, unsigned char high) -> size_t {
            if (size_t(end - p) < n || p[1] < low || p[1] > high)
                return 0;
            for (size_t k = 2; k < n; ++k) {
                if ((p[k] & 0xC0) != 0x80)
                    return 0;
            }
            return n;
        };
        const unsigned char c = *p;
        // Lead bytes C0 and C1 would only start overlong two-byte forms, so the two-byte range
        // begins at C2.
        if (c >= 0xC2 && c <= 0xDF)
            return tail(2, 0x80, 0xBF);
        // After E0, a second byte below A0 would be an overlong three-byte form.
        if (c == 0xE0)
            return tail(3, 0xA0, 0xBF);
        // ED (surrogates) and EF are left out here, so both go to the decoding path.
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE)
            return tail(3, 0x80, 0xBF);
        // After F0, a second byte below 90 is overlong; F4 with a second byte above 8F would pass
        // U+10FFFF.
        if (c == 0xF0)
            return tail(4, 0x90, 0xBF);
        if (c >= 0xF1 && c <= 0xF3)
            return tail(4, 0x80, 0xBF);
        if (c == 0xF4)
            return tail(4, 0x80, 0x8F);
        // Stray continuation bytes (80..BF) and F5..FF never start a valid sequence.
        return 0;
    }

    // UTF-8 with the XML escapes of element text; false at the first sequence
    // plainSequence() does not take.
    bool escapeUtf8(std::string_view s)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(s.data());
        const auto *end = p + s.size();
        while (p < end) {
            const unsigned char *run = p;
            // Printable ASCII other than &, < and > is copied as one run. '"' is part of the run
            // because element text does not escape it, the same as text() does.
            while (p < end && *p < 0x80 && *p >= 0x20 && *p != '&' && *p != '<' && *p != '>')
                ++p;
            if (p > run)
                put(reinterpret_cast<const char *>(run), size_t(p - run));
            if (p == end)
                break;
            // A non-ASCII byte either starts a sequence copied whole, or makes the method return
            // false so that textUtf8() falls back to decoding.
            if (*p >= 0x80) {
                const size_t n = plainSequence(p, end);
                if (n == 0)
                    return false;
                put(reinterpret_cast<const char *>(p), n);
                p += n;
                continue;
            }
            switch (const unsigned char c = *p++) {
            case '&': raw("&amp;"); break;
            case '<': raw("&lt;"); break;
            case '>': raw("&gt;"); break;
            // A raw CR would become LF through XML line-end normalisation on reading, so it goes
            // out as a character reference.
            case '\r': raw("&#13;"); break;
            case '\t': raw('\t'); break;
            case '\n': raw('\n'); break;
            default:
                if (c >= 0x20)
                    raw(char(c));
                break; // the other control characters XML cannot carry
            }
        }
        return true;
    }

    // UTF-16 to UTF-8 with the XML escapes in one pass. Characters XML 1.0
    // cannot carry at all are dropped; a lone surrogate becomes U+FFFD.
    void escape(QStringView s, bool attr)
    {
        // Walks UTF-16 code units; a surrogate pair is read as two units below.
        const char16_t *p = s.utf16();
        const char16_t *end = p + s.size();
        while (p < end) {
            // A run of plain ASCII, the bulk of most texts, copied in one go.
            const char16_t *run = p;
            // '"' also stops the run, because in attribute mode it has to be escaped.
            while (p < end && *p < 0x80 && *p >= 0x20 && *p != '&' && *p != '<' && *p != '>' && *p != '"')
                ++p;
            if (p > run) {
                // Each unit in the run is below 0x80, so std::copy narrows it to one byte without
                // changing its value.
                std::copy(run, p, grow(size_t(p - run)));
                if (p == end)
                    break;
            }
            const char16_t c = *p++;
            // Below 0x80 and outside the run: one of the escaped characters, or a control
            // character.
            if (c < 0x80) {
                switch (c) {
                case '&': raw("&amp;"); break;
                case '<': raw("&lt;"); break;
                case '>': raw("&gt;"); break;
                case '"': attr ? raw("&quot;") : raw('"'); break;
                case '\r': raw("&#13;"); break;
                case '\t': attr ? raw("&#9;") : raw('\t'); break;
                case '\n': attr ? raw("&#10;") : raw('\n'); break;
                default:
                    if (c >= 0x20)
                        raw(char(c));
                    break;
                }
            } else if (c < 0x800) {
                const char b[2] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
                put(b, 2);
            } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                const char32_t u = QChar::surrogateToUcs4(c, *p++);
                const char b[4] = {char(0xF0 | (u >> 18)), char(0x80 | ((u >> 12) & 0x3F)), char(0x80 | ((u >> 6) & 0x3F)),
                                   char(0x80 | (u & 0x3F))};
                put(b, 4);
            } else {
                // A surrogate without its partner is written as U+FFFD (EF BF BD); every other
                // unit from U+0800 up takes three bytes.
                const char32_t u = QChar::isSurrogate(c) ? 0xFFFD : c;
                const char b[3] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F))};
                put(b, 3);
            }
        }
    }

    // Room for n more bytes at the end, the buffer doubling when full.
    char *grow(size_t n)
    {
        // When the room runs out, reserve() adds the larger of the current size and n, so capacity
        // at least doubles, e.g. a full 64 KiB buffer grows to 128 KiB for a 10-byte write.
        if (m_size + qsizetype(n) > m_buf.size())
            reserve(std::max(m_buf.size(), qsizetype(n)));
        // The pointer stays good only until the next grow() that has to reallocate.
        char *at = m_data + m_size;
        m_size += qsizetype(n);
        return at;
    }
    void put(const char *p, size_t n) { std::memcpy(grow(n), p, n); }

    // Written bytes are the first m_size of the buffer, which take() hands
    // over whole.
    QByteArray m_buf;
    // Cached data pointer of m_buf, reloaded by reserve(); null after take().
    char *m_data = nullptr;
    // Count of bytes written; m_buf.size() is the capacity, not the output length.
    qsizetype m_size = 0;
};

// A record queued by queueRef() for flushRefs(); when kept is valid it is used, otherwise data is.
struct MultiRef
{
    // Picks the RecordInfo that flushRefs() writes the record with.
    QMetaType type;
    const void *data;  // the record, inside the value being encoded
    QVariant kept;     // or a copy of it, when that value is a temporary
};

// Writes values of any wire type by QMetaType. In multi-reference mode, every record becomes an
// href numbered by its place in the queue, to be written later by flushRefs(); otherwise records
// are written inline with their xsi:type.
class Encoder
{
public:
    // Fixed for the encoder's lifetime: encodeRequest uses false, while encodeResponse and
    // RecordWriter use true.
    explicit Encoder(bool multiRef) : m_multiRef(multiRef) {}

    // A scalar field's opening and closing tags, written in one go.
    struct FieldTags
    {
        // Built once per field table by tagsOf(), in the order of the table's fields.
        std::string open, close;
    };

    // Public so the free functions can write the envelope and operation element around the values.
    XmlOut out;

    // `stable`: data outlives the encoding (multi-reference records may point
    // into it instead of being copied).
    void writeValue(const char *name, QMetaType type, const void *data, bool declareNs, bool stable = false)
    {
        // Records are tried first, then lists, then scalars (enums included).
        if (const wire::RecordInfo *rec = wire::recordInfo(type)) {
            if (m_multiRef) {
                // The id in href is the count returned by queueRef(), so the first queued record
                // is #1, matching the i + 1 that flushRefs() writes.
                elementOpen(name);
                out.raw(" href=\"#");
                out.integer(queueRef(type, data, stable));
                out.raw("\"/>");
                return;
            }
            elementOpen(name);
            // An inline record names its type. NS2 is declared only when declareNs is set
            // (top-level arguments); nested values rely on an ancestor's declaration.
            out.raw(" xsi:type=\"NS2:");
            out.raw(rec->wireName.toLatin1());
            out.raw("\"");
            if (declareNs)
                out.raw(" xmlns:NS2=\"urn:VelstorIntf\"");
            out.raw(">");
            writeFields(*rec, data);
            elementClose(name);
            return;
        }
        if (const wire::ListInfo *list = wire::listInfo(type)) {
            writeArray(name, *list, data, declareNs, stable);
            return;
        }
        writeScalar(name, type, data, declareNs);
    }

    // tags[i] belongs to table.fields[i], because tagsOf() builds the tags in table order.
    void writeFields(const wire::RecordInfo &rec, const void *data)
    {
        const wire::FieldTable &table = wire::fieldsOf(*rec.meta);
        const std::vector<FieldTags> &tags = tagsOf(table);
        for (size_t i = 0; i < table.fields.size(); ++i)
            writeField(table.fields[i], tags[i], data);
    }

    void writeField(const wire::FieldInfo &field, const FieldTags &tags, const void *data)
    {
        // Records, lists, enums and other types are read as a QVariant through the property and
        // take the full writeValue() path. That QVariant is a temporary, so it is not passed as
        // stable, and a multi-reference record under it is copied into the queue.
        if (field.kind == wire::FieldKind::Other) {
            const QVariant v = field.property.readOnGadget(data);
            writeValue(field.name.constData(), field.type, v.constData(), false);
            return;
        }
        // A scalar field needs no type lookup: the cached opening tag already carries its
        // xsi:type.
        out.raw(tags.open);
        switch (field.kind) {
        case wire::FieldKind::String: out.text(field.read<QString>(data)); break;
        case wire::FieldKind::Int: out.integer(field.read<int>(data)); break;
        case wire::FieldKind::LongLong: out.integer(field.read<qlonglong>(data)); break;
        case wire::FieldKind::Double: out.number(field.read<double>(data)); break;
        case wire::FieldKind::Bool: out.raw(field.read<bool>(data) ? "true" : "false"); break;
        case wire::FieldKind::Date: out.date(field.read<QDate>(data)); break;
        case wire::FieldKind::Other: break;
        }
        out.raw(tags.close);
    }

    // Opens a multi-reference record as flushRefs() writes it.
    void openRecord(const QByteArray &tag, qsizetype id)
    {
        out.raw("<");
        out.raw(tag);
        out.raw(" id=\"");
        out.integer(id);
        out.raw("\" xsi:type=\"");
        out.raw(tag);
        out.raw("\" xmlns:NS2=\"urn:VelstorIntf\">");
    }

    void closeRecord(const QByteArray &tag)
    {
        out.raw("</");
        out.raw(tag);
        out.raw(">");
    }

    // The arrayType holds the element type and count, e.g. NS2:Foo[3]. Each item is written
    // through writeValue(), so record items become hrefs in multi-reference mode, and `stable`
    // lets them point into a long-lived list.
    void writeArray(const char *name, const wire::ListInfo &list, const void *data, bool declareNs, bool stable)
    {
        const qsizetype n = list.size(data);
        elementOpen(name);
        out.raw(" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"");
        out.raw(elementTypeName(list.elementType));
        out.raw("[");
        out.raw(QByteArray::number(n));
        out.raw("]\"");
        if (declareNs)
            out.raw(" xmlns:NS2=\"urn:VelstorIntf\"");
        out.raw(">");
        for (qsizetype i = 0; i < n; ++i)
            writeValue("item", list.elementType, list.at(data, i), false, stable);
        elementClose(name);
    }

    // Writes queued multi-reference records as Body siblings (layout A).
    void flushRefs()
    {
        // Writing a record's fields can queue further records through writeField() and
        // writeValue(), so the size is read again on each pass. The entry is copied out because
        // append() may reallocate m_refs.
        for (int i = 0; i < m_refs.size(); ++i) { // grows while we write
            const MultiRef ref = m_refs.at(i);
            const wire::RecordInfo *rec = wire::recordInfo(ref.type);
            // The kept copy wins; otherwise the record is read where it lives in the value being
            // encoded, which the caller keeps alive.
            const void *data = ref.kept.isValid() ? ref.kept.constData() : ref.data;
            const QByteArray tag = "NS2:" + rec->wireName.toLatin1();
            openRecord(tag, i + 1);
            writeFields(*rec, data);
            closeRecord(tag);
        }
    }

    // Caches tags per thread, so no lock is needed. A vector whose size does not match its table
    // (first use) is rebuilt. References to unordered_map values survive rehashing, so the
    // reference returned stays usable while the entry exists.
    static const std::vector<FieldTags> &tagsOf(const wire::FieldTable &table)
    {
        // Field tables live as long as the program, so their address is the key.
        thread_local std::unordered_map<const wire::FieldTable *, std::vector<FieldTags>> made;
        std::vector<FieldTags> &tags = made[&table];
        if (tags.size() != table.fields.size()) {
            tags.clear();
            for (const wire::FieldInfo &field : table.fields) {
                const std::string name(field.name.constData(), size_t(field.name.size()));
                // E.g. a QString field Name gives `<Name xsi:type="xsd:string">` and `</Name>`.
                tags.push_back({'<' + name + " xsi:type=\"xsd:" + std::string(xsdName(field.type)) + "\">",
                                "</" + name + '>'});
            }
        }
        return tags;
    }

    // Items referring to records 1..n, as writeArray() writes n records.
    void writeRefArray(const char *name, const wire::ListInfo &list, qsizetype n)
    {
        // The records themselves are not written here. The caller must place n records with ids
        // 1..n after the response element, as encodeResponse does with RecordWriter output. NS2 is
        // declared here because this is the top-level return element.
        elementOpen(name);
        out.raw(" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"");
        out.raw(elementTypeName(list.elementType));
        out.raw("[");
        out.integer(n);
        out.raw("]\" xmlns:NS2=\"urn:VelstorIntf\">");
        for (qsizetype i = 1; i <= n; ++i) {
            out.raw("<item href=\"#");
            out.integer(i);
            out.raw("\"/>");
        }
        elementClose(name);
    }

private:
    // A stable value is only pointed at; anything else is copied into a QVariant so it outlives
    // the temporary it came from. The returned id is 1-based.
    int queueRef(QMetaType type, const void *data, bool stable)
    {
        if (stable)
            m_refs.append({type, data, QVariant()});
        else
            m_refs.append({type, nullptr, QVariant(type, data)});
        return int(m_refs.size());
    }

    void elementOpen(const char *name)
    {
        out.raw("<");
        out.raw(name);
    }

    void elementClose(const char *name)
    {
        out.raw("</");
        out.raw(name);
        out.raw(">");
    }

    // Types with a wire name get the NS2 prefix; others get their xsd name, so a list of int has
    // items of type xsd:int.
    static QByteArray elementTypeName(QMetaType type)
    {
        const QString wireName = wire::wireNameOf(type);
        if (!wireName.isEmpty())
            return "NS2:" + wireName.toLatin1();
        return QByteArray("xsd:") + xsdName(type);
    }

    // Short and Float share the int and double names, but writeScalar() formats only the exact ids
    // it switches on; those two are written by QVariant::toString(). Any type not listed is called
    // a string.
    static const char *xsdName(QMetaType type)
    {
        switch (type.id()) {
        case QMetaType::Int:
        case QMetaType::Short:
            return "int";
        case QMetaType::LongLong:
            return "long";
        case QMetaType::Double:
        case QMetaType::Float:
            return "double";
        case QMetaType::Bool:
            return "boolean";
        case QMetaType::QDate:
            return "date";
        case QMetaType::QTime:
            return "time";
        case QMetaType::QDateTime:
            return "dateTime";
        case QMetaType::QByteArray:
            return "base64Binary";
        default:
            return "string";
        }
    }

    // Enums are written as key names under their wire type name, with NS2 declared when at top
    // level; other scalars get an xsd type.
    void writeScalar(const char *name, QMetaType type, const void *data, bool declareNs)
    {
        elementOpen(name);
        if (wire::isEnum(type)) {
            out.raw(" xsi:type=\"NS2:");
            out.raw(wire::wireNameOf(type).toLatin1());
            out.raw("\"");
            if (declareNs)
                out.raw(" xmlns:NS2=\"urn:VelstorIntf\"");
            out.raw(">");
            out.raw(enumKey(type, data));
            elementClose(name);
            return;
        }
        out.raw(" xsi:type=\"xsd:");
        out.raw(xsdName(type));
        out.raw("\">");
        switch (type.id()) {
        case QMetaType::Int:
            out.integer(*static_cast<const int *>(data));
            break;
        case QMetaType::LongLong:
            out.integer(*static_cast<const qlonglong *>(data));
            break;
        case QMetaType::Double:
            out.number(*static_cast<const double *>(data));
            break;
        case QMetaType::Bool:
            out.raw(*static_cast<const bool *>(data) ? "true" : "false");
            break;
        case QMetaType::QDate:
            out.date(*static_cast<const QDate *>(data));
            break;
        case QMetaType::QTime: {
            const QTime t = *static_cast<const QTime *>(data);
            // An invalid time is written as midnight; the format always has milliseconds, e.g.
            // 9:05:03 and 7 ms gives "09:05:03.007".
            out.raw((t.isValid() ? t : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1());
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = *static_cast<const QDateTime *>(data);
            // An invalid QDateTime is written as the fixed text shown, instead of an empty
            // element.
            out.raw(dt.isValid() ? dt.toString(Qt::ISODateWithMs).toLatin1()
                                 : QByteArray("1899-12-30T00:00:00"));
            break;
        }
        case QMetaType::QByteArray:
            // Read back by parseBase64().
            out.raw(static_cast<const QByteArray *>(data)->toBase64());
            break;
        case QMetaType::QString:
            out.text(*static_cast<const QString *>(data));
            break;
        // Any other type is written as the text QVariant converts it to, which is empty when Qt
        // has no string conversion for it.
        default: {
            const QVariant v(type, data);
            out.text(v.toString());
            break;
        }
        }
        elementClose(name);
    }

    // Copies at most sizeof(int) bytes of the enum's storage into an int, then writes the key name
    // if the meta enum knows the value, otherwise the decimal number, e.g. "7".
    static QByteArray enumKey(QMetaType type, const void *data)
    {
        int value = 0;
        std::memcpy(&value, data, std::min<qsizetype>(sizeof(int), type.sizeOf()));
        const QMetaEnum me = metaEnumOf(type);
        const char *key = me.isValid() ? me.valueToKey(value) : nullptr;
        return key ? QByteArray(key) : QByteArray::number(value);
    }

    bool m_multiRef;
    // Queue of multi-reference records; an entry's index plus one is its id.
    QList<MultiRef> m_refs;

public:
    // Finds the enumerator by the last part of the type's name, e.g. "Owner::Kind" gives "Kind". A
    // type without a metaObject yields an invalid QMetaEnum, so enumKey() writes numbers and
    // decodeEnum() accepts any integer.
    static QMetaEnum metaEnumOf(QMetaType type)
    {
        const QMetaObject *mo = type.metaObject();
        if (!mo)
            return {};
        QByteArray name = type.name();
        const int colon = name.lastIndexOf(':');
        if (colon >= 0)
            name = name.mid(colon + 1);
        const int idx = mo->indexOfEnumerator(name.constData());
        return idx >= 0 ? mo->enumerator(idx) : QMetaEnum();
    }
};

// Declares the four prefixes every message uses (SOAP-ENV, xsd, xsi, SOAP-ENC) and marks the Body
// as SOAP-encoded; NS1 and NS2 are declared on the elements that use them.
constexpr std::string_view kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr std::string_view kEnvelopeClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// ---------------------------------------------------------------------------
// Reading

std::string_view localName(const char *qname)
{
    // The part after the first colon, or the whole name when there is none, e.g. "SOAP-ENV:Body"
    // gives "Body".
    std::string_view n(qname);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string_view prefixOf(const char *qname)
{
    // Empty for an unprefixed name.
    std::string_view n(qname);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? std::string_view() : n.substr(0, colon);
}

// Byte-wise, ASCII-only comparison; different lengths never match.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Namespace URI bound to a prefix at a node (walks the ancestors).
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix)
{
    // The default namespace is looked up as plain "xmlns". The search walks up to the root; the
    // view points into the document and is valid while it lives, and it is empty when the prefix
    // is unbound.
    std::string attrName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n.type() != pugi::node_element)
            continue;
        if (pugi::xml_attribute a = n.attribute(attrName.c_str()))
            return a.value();
    }
    return {};
}

// Matches on the local name only; the prefix and its namespace are not checked.
bool isElement(pugi::xml_node n, std::string_view local)
{
    return n.type() == pugi::node_element && localName(n.name()) == local;
}

// Only direct text and CDATA children count, so text inside child elements is ignored; an element
// with no children gives a null QString.
QString textOf(pugi::xml_node node)
{
    // Fast path: one text child.
    pugi::xml_node first = node.first_child();
    if (!first)
        return QString();
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return QString::fromUtf8(first.value());
    QByteArray all;
    for (pugi::xml_node c = first; c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            all.append(c.value());
    }
    return QString::fromUtf8(all);
}

// Built over the Body, so ids anywhere in it resolve. Indexing runs in the constructor and throws
// on nesting that is too deep before any value is decoded; decode() is the only entry that follows
// references.
class Decoder
{
public:
    // Only a reference to the Limits is kept, so they must outlive the Decoder.
    Decoder(pugi::xml_node scope, const Limits &limits) : m_limits(limits) { indexIds(scope); }

    QVariant decode(pugi::xml_node node, QMetaType type, int depth)
    {
        // Resolves a whole href chain; it also checks the depth for every decoded value.
        const pugi::xml_node target = follow(node, depth);
        // An element without href is decoded in place and never cached.
        if (target == node)
            return decodeValue(node, type, depth);
        // A multi-reference element is decoded once per type; later references
        // share the value (implicitly shared) and count its items again, so
        // references that fan out cannot multiply the work or the memory.
        const SharedKey key{target.internal_object(), type.id()};
        if (const auto it = m_shared.find(key); it != m_shared.end()) {
            // A repeat spends the cached count again, e.g. a 1000-item list referenced five times
            // spends 5000 against maxItems.
            spend(it->second.items);
            return it->second.value;
        }
        // The items of this value are the growth in m_items across its decode, nested shared
        // values included.
        const qint64 before = m_items;
        QVariant value = decodeValue(target, type, depth);
        m_shared.emplace(key, Shared{value, m_items - before});
        return value;
    }

    // Replaces the object at target in place: it is destroyed, then copy-constructed from the
    // decoded value, so target must hold a live object of that type.
    void decodeInto(void *target, pugi::xml_node node, QMetaType type, int depth)
    {
        QVariant v = decode(node, type, depth);
        type.destruct(target);
        type.construct(target, v.constData());
    }

private:
    struct SharedKey
    {
        const void *node;
        int type;
        bool operator==(const SharedKey &) const = default;
    };
    struct SharedKeyHash
    {
        size_t operator()(const SharedKey &k) const noexcept
        {
            return std::hash<const void *>()(k.node) ^ (size_t(k.type) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct Shared
    {
        QVariant value;
        qint64 items; // records and array items inside, shared ones included
    };

    // A nil element gives the type's default value (0, empty text, a default record); the order of
    // checks follows writeValue().
    QVariant decodeValue(pugi::xml_node node, QMetaType type, int depth)
    {
        if (isNil(node))
            return QVariant(type);
        if (const wire::RecordInfo *rec = wire::recordInfo(type))
            return decodeRecord(node, *rec, depth);
        if (const wire::ListInfo *list = wire::listInfo(type))
            return decodeList(node, *list, depth);
        return decodeScalar(node, type);
    }

    // A running total over the whole decode; the first call that takes it past maxItems throws.
    // Lists call it before allocating, so an oversized list is refused before its storage exists.
    void spend(qint64 items)
    {
        m_items += items;
        if (m_items > m_limits.maxItems)
            badAnswer(QStringLiteral("Sunucu cevabı çok fazla kayıt içeriyor (en çok %1); cevap reddedildi.")
                          .arg(m_limits.maxItems));
    }

    // An explicit stack keeps a deep document from exhausting the call stack. On duplicate ids,
    // emplace keeps the first element. The keys are views into the document.
    void indexIds(pugi::xml_node scope)
    {
        // Iterative walk: collects multi-reference elements and enforces the depth cap.
        struct Frame
        {
            pugi::xml_node node;
            int depth;
        };
        std::vector<Frame> stack;
        stack.push_back({scope, 0});
        while (!stack.empty()) {
            Frame f = stack.back();
            stack.pop_back();
            // The Body is depth 0 and each level down adds one; the check fires when a frame that
            // is too deep is popped.
            if (f.depth > m_limits.maxDepth)
                badAnswer(QStringLiteral("Sunucu cevabı çok derin iç içe öğeler içeriyor."));
            for (pugi::xml_node c = f.node.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                if (pugi::xml_attribute id = c.attribute("id"))
                    m_ids.emplace(std::string_view(id.value()), c);
                // Only elements with an element first child, or with more than one child, are
                // descended into; a lone text child has nothing to index.
                if (c.first_child() && c.first_child().type() == pugi::node_element)
                    stack.push_back({c, f.depth + 1});
                else if (c.first_child() && c.first_child().next_sibling())
                    stack.push_back({c, f.depth + 1});
            }
        }
    }

    // A leading '#' in href is optional. An id that is not in the index throws, and so does a
    // chain longer than eight hops, which is taken as a loop.
    pugi::xml_node follow(pugi::xml_node node, int depth)
    {
        int hops = 0;
        while (pugi::xml_attribute href = node.attribute("href")) {
            std::string_view ref(href.value());
            if (!ref.empty() && ref.front() == '#')
                ref.remove_prefix(1);
            auto it = m_ids.find(ref);
            if (it == m_ids.end())
                badAnswer(QStringLiteral("Sunucu cevabında çözülemeyen başvuru: #%1")
                              .arg(QString::fromUtf8(ref.data(), qsizetype(ref.size()))));
            node = it->second;
            if (++hops > 8)
                badAnswer(QStringLiteral("Sunucu cevabında döngüsel başvuru var."));
        }
        if (depth > m_limits.maxDepth)
            badAnswer(QStringLiteral("Sunucu cevabı çok derin iç içe öğeler içeriyor."));
        return node;
    }

    // Only prefixed attributes count, with any prefix, and the local name must be nil or null. The
    // first such attribute decides, so xsi:nil="false" means not nil.
    bool isNil(pugi::xml_node node)
    {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name(a.name());
            const std::string_view local = localName(a.name());
            if (name.find(':') == std::string_view::npos)
                continue;
            if (local == "nil" || local == "null") {
                const std::string_view v(a.value());
                return v == "true" || v == "1";
            }
        }
        return false;
    }

    // Each record spends one item. Fields are matched by local name in document order, missing
    // fields keep their defaults, and unknown ones are skipped.
    QVariant decodeRecord(pugi::xml_node node, const wire::RecordInfo &rec, int depth)
    {
        spend(1);
        QVariant result(rec.type);
        void *data = result.data();
        const wire::FieldTable &table = wire::fieldsOf(*rec.meta);
        int hint = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            // The search is given the index after the previous match, so fields that arrive in
            // table order are found starting there.
            const int idx = table.indexOf(localName(c.name()), hint);
            if (idx < 0)
                continue; // unknown field: skipped
            hint = idx + 1;
            const wire::FieldInfo &field = table.fields[size_t(idx)];
            // The fast path runs only for scalar kinds, below the depth cap (where decode() at
            // depth + 1 would pass the check anyway), without href or nil, and only when
            // readPlainField() accepts the text.
            if (field.kind != wire::FieldKind::Other && depth < m_limits.maxDepth && plainScalar(c)
                && readPlainField(c, field, data))
                continue;
            // Everything else, including text the fast path refused, goes through decode(), which
            // gives the error message when the text is bad.
            const QVariant v = decode(c, field.type, depth + 1);
            // writeOnGadget converts the variant to the property's type as it stores it.
            field.property.writeOnGadget(data, v);
        }
        return result;
    }

    // A field element that is neither a reference nor nil.
    static bool plainScalar(pugi::xml_node node)
    {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name(a.name());
            if (name == "href")
                return false;
            if (name.find(':') != std::string_view::npos) {
                const std::string_view local = localName(a.name());
                if (local == "nil" || local == "null")
                    return false;
            }
        }
        return true;
    }

    // The usual forms of the everyday field types, read straight into the
    // record; false leaves anything else (and every error message) to decode().
    static bool readPlainField(pugi::xml_node node, const wire::FieldInfo &field, void *data)
    {
        const pugi::xml_node text = node.first_child();
        // An element with CDATA, several children or a child element is left to decode().
        if (text && (text.next_sibling() || text.type() != pugi::node_pcdata))
            return false;
        if (field.kind == wire::FieldKind::String) {
            // Strings are not trimmed, so text made only of blanks stays blanks.
            QString value = text ? QString::fromUtf8(text.value()) : QString();
            field.write(data, value);
            return true;
        }
        std::string_view t = text ? std::string_view(text.value()) : std::string_view();
        while (!t.empty() && isAsciiBlank(t.front()))
            t.remove_prefix(1);
        while (!t.empty() && isAsciiBlank(t.back()))
            t.remove_suffix(1);
        const char *begin = t.data();
        const char *end = begin + t.size();
        switch (field.kind) {
        case wire::FieldKind::Int:
        case wire::FieldKind::LongLong: {
            qlonglong v = 0;
            // Empty text is 0, as in decodeScalar(). from_chars refuses a leading '+' and trailing
            // characters, so those cases fall to the general reading.
            if (!t.empty()) {
                const auto [stop, ec] = std::from_chars(begin, end, v);
                if (ec != std::errc() || stop != end)
                    return false;
            }
            if (field.kind == wire::FieldKind::LongLong) {
                field.write(data, v);
                return true;
            }
            // Out-of-range values for int fall back, so decodeScalar() reports them.
            if (v < INT_MIN || v > INT_MAX)
                return false;
            int i = int(v);
            field.write(data, i);
            return true;
        }
        case wire::FieldKind::Double: {
            double v = 0;
            if (!t.empty()) {
                if (!std::isdigit(static_cast<unsigned char>(t.front())) && t.front() != '-')
                    return false; // NaN, INF, a leading '+': the general reading
                const auto [stop, ec] = std::from_chars(begin, end, v);
                if (ec != std::errc() || stop != end)
                    return false;
            }
            field.write(data, v);
            return true;
        }
        case wire::FieldKind::Bool: {
            bool v = false;
            // The same forms decodeScalar() takes for Bool; any other text falls back and is
            // refused there.
            if (t == "true" || t == "1")
                v = true;
            else if (!(t == "false" || t == "0" || t.empty()))
                return false;
            field.write(data, v);
            return true;
        }
        case wire::FieldKind::Date: {
            QDate v;
            if (!t.empty()) {
                // Only the bare YYYY-MM-DD form is handled here; forms with a time or zone after
                // the date go through parseDate().
                if (t.size() != 10 || t[4] != '-' || t[7] != '-')
                    return false;
                int parts[3] = {0, 0, 0};
                const std::pair<int, int> spans[3] = {{0, 4}, {5, 2}, {8, 2}};
                for (int k = 0; k < 3; ++k) {
                    const char *from = begin + spans[k].first;
                    const auto [stop, ec] = std::from_chars(from, from + spans[k].second, parts[k]);
                    // from_chars would take a sign, so a part starting with '-' is refused here;
                    // the part must also fill its span exactly.
                    if (ec != std::errc() || stop != from + spans[k].second || *from == '-')
                        return false;
                }
                v = QDate(parts[0], parts[1], parts[2]);
                if (!v.isValid())
                    return false;
                // Passes through RealDateOrNull(), as parseDate() does, so both paths give the
                // same value.
                v = RealDateOrNull(v);
            }
            field.write(data, v);
            return true;
        }
        case wire::FieldKind::String:
        case wire::FieldKind::Other:
            break;
        }
        return false;
    }

    static bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // "[n]" (the last dimension of an arrayType, or an offset or position); -1 when absent.
    static qsizetype bracketNumber(pugi::xml_node node, std::string_view local)
    {
        // Any prefix is accepted, e.g. arrayType "xsd:int[5]" gives 5 and position "[3]" gives 3.
        // A malformed offset or position throws, while a malformed arrayType, such as "[2,3]",
        // gives -1.
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            if (localName(a.name()) != local)
                continue;
            std::string_view v(a.value());
            const auto open = v.rfind('[');
            const auto close = v.rfind(']');
            qsizetype n = -1;
            if (open != std::string_view::npos && close == v.size() - 1 && close > open + 1) {
                const auto [end, ec] = std::from_chars(v.data() + open + 1, v.data() + close, n);
                if (ec == std::errc() && end == v.data() + close && n >= 0)
                    return n;
            }
            if (local == "arrayType")
                return -1; // "T[]" or several dimensions: no usable size
            badAnswer(QStringLiteral("Sunucu cevabında geçersiz dizi konumu: \"%1\"").arg(QString::fromUtf8(a.value()).left(40)));
        }
        return -1;
    }

    // A sparse array (items placed by SOAP-ENC:position, or after an offset):
    // the items at their places, the gaps as default values.
    QVariant decodeSparseList(pugi::xml_node node, const wire::ListInfo &list, int depth, qsizetype offset)
    {
        std::vector<std::pair<qsizetype, pugi::xml_node>> placed;
        qsizetype next = std::max<qsizetype>(offset, 0);
        qsizetype size = std::max<qsizetype>(bracketNumber(node, "arrayType"), 0);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const qsizetype position = bracketNumber(c, "position");
            const qsizetype at = position >= 0 ? position : next;
            // A place at or beyond maxItems makes this spend throw at once, so a position like
            // [1000000000] is refused before anything is sized from it.
            if (at >= m_limits.maxItems)
                spend(at + 1);
            placed.emplace_back(at, c);
            next = at + 1;
            size = std::max(size, next);
        }
        // The declared size is charged too, so an arrayType claiming a huge count is refused here.
        spend(size); // before anything is allocated for them
        std::vector<QVariant> items(static_cast<size_t>(size));
        std::vector<bool> taken(static_cast<size_t>(size), false);
        for (const auto &[at, c] : placed) {
            // Each place may be filled once; a second item at the same place throws.
            if (taken[size_t(at)])
                badAnswer(QStringLiteral("Sunucu cevabında dizinin %1. konumu iki kez dolu.").arg(at));
            taken[size_t(at)] = true;
            items[size_t(at)] = decode(c, list.elementType, depth + 1);
        }
        QVariant result(list.listType);
        void *data = result.data();
        list.reserve(data, size);
        // Places no item filled get the element type's default value.
        const QVariant gap(list.elementType);
        for (qsizetype i = 0; i < size; ++i)
            list.append(data, taken[size_t(i)] ? items[size_t(i)].constData() : gap.constData());
        return result;
    }

    QVariant decodeList(pugi::xml_node node, const wire::ListInfo &list, int depth)
    {
        // A positive offset, or a position on any element child, makes the array sparse; a
        // malformed position throws during this scan.
        const qsizetype offset = bracketNumber(node, "offset");
        bool positioned = offset > 0;
        for (pugi::xml_node c = node.first_child(); c && !positioned; c = c.next_sibling())
            positioned = c.type() == pugi::node_element && bracketNumber(c, "position") >= 0;
        if (positioned)
            return decodeSparseList(node, list, depth, offset);
        QVariant result(list.listType);
        void *data = result.data();
        qsizetype count = 0;
        // Only element children are items; whitespace text and comments between them are ignored.
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            count += c.type() == pugi::node_element;
        spend(count); // before anything is allocated for them
        list.reserve(data, count);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const QVariant item = decode(c, list.elementType, depth + 1);
            list.append(data, item.constData());
        }
        return result;
    }

    QVariant decodeScalar(pugi::xml_node node, QMetaType type)
    {
        // Only the element's own text, so child markup under a scalar contributes nothing.
        const QString text = textOf(node);
        switch (type.id()) {
        case QMetaType::QString:
            // Strings keep their blanks; every other type is read from the trimmed text.
            return text;
        case QMetaType::Int:
        case QMetaType::LongLong: {
            // Empty text gives the default 0; Int values outside its range throw instead of
            // wrapping.
            const QString t = text.trimmed();
            if (t.isEmpty())
                return QVariant(type);
            bool ok = false;
            const qlonglong v = t.toLongLong(&ok);
            if (!ok || (type.id() == QMetaType::Int && (v < INT_MIN || v > INT_MAX)))
                badAnswer(QStringLiteral("Sunucu cevabında geçersiz sayı: \"%1\" (%2)")
                              .arg(t.left(40), QString::fromUtf8(localName(node.name()))));
            return type.id() == QMetaType::Int ? QVariant(int(v)) : QVariant(v);
        }
        case QMetaType::Double:
            return parseDouble(text.trimmed(), node);
        case QMetaType::Bool: {
            const QString t = text.trimmed();
            if (t == QLatin1String("true") || t == QLatin1String("1"))
                return true;
            if (t == QLatin1String("false") || t == QLatin1String("0") || t.isEmpty())
                return false;
            // Control does not fall into the next case, since badAnswer() never returns.
            badAnswer(QStringLiteral("Sunucu cevabında geçersiz mantıksal değer: \"%1\"").arg(t.left(40)));
        }
        case QMetaType::QDate: {
            bool ok = false;
            const QDate d = parseDate(text.trimmed(), &ok);
            if (!ok)
                badAnswer(QStringLiteral("Sunucu cevabında geçersiz tarih: \"%1\"").arg(text.left(40)));
            return d;
        }
        case QMetaType::QTime:
            return parseTime(text.trimmed());
        case QMetaType::QDateTime: {
            const QString t = text.trimmed();
            if (t.isEmpty())
                return QDateTime();
            const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
            if (!dt.isValid())
                badAnswer(QStringLiteral("Sunucu cevabında geçersiz tarih ve saat: \"%1\"").arg(t.left(40)));
            // Dates that IsNoDate() flags come back as a null QDateTime, so they read like an
            // empty element.
            return IsNoDate(dt.date()) ? QDateTime() : dt;
        }
        case QMetaType::QByteArray: {
            // Characters beyond Latin-1 turn into '?', which base64 refuses too.
            const auto r = parseBase64(text.toLatin1());
            if (!r)
                badAnswer(QStringLiteral("Sunucu cevabında geçersiz base64 verisi."));
            return *r;
        }
        default:
            break;
        }
        // Enums are read by key or number; any other type is converted from its text by QVariant,
        // and a failed conversion throws.
        if (wire::isEnum(type))
            return decodeEnum(text.trimmed(), type);
        QVariant v(text);
        if (!v.convert(type))
            badAnswer(QStringLiteral("Sunucu cevabında okunamayan değer: \"%1\"").arg(text.left(40)));
        return v;
    }

    QVariant decodeEnum(const QString &text, QMetaType type)
    {
        // A key is tried first, then an integer. With a meta enum, the number must belong to some
        // key, e.g. "3" passes only if a key has value 3. The value is stored in the same low
        // bytes that enumKey() reads.
        const QMetaEnum me = Encoder::metaEnumOf(type);
        bool ok = false;
        int value = me.isValid() ? me.keyToValue(text.toLatin1().constData(), &ok) : 0;
        if (!ok)
            value = text.toInt(&ok);
        if (!ok || (me.isValid() && !me.valueToKey(value)))
            badAnswer(QStringLiteral("Geçersiz %1 değeri: \"%2\"").arg(wire::wireNameOf(type), text.left(40)));
        QVariant v(type);
        std::memcpy(v.data(), &value, std::min<qsizetype>(sizeof(int), type.sizeOf()));
        return v;
    }

    static QVariant parseDouble(const QString &t, pugi::xml_node node)
    {
        // Empty text is 0.0. The three xsd special spellings (and "+INF") are matched exactly, in
        // the case shown.
        if (t.isEmpty())
            return 0.0;
        if (t == QLatin1String("NaN"))
            return std::nan("");
        if (t == QLatin1String("INF") || t == QLatin1String("+INF"))
            return HUGE_VAL;
        if (t == QLatin1String("-INF"))
            return -HUGE_VAL;
        const QByteArray latin = t.toLatin1();
        // xsd:double allows a leading '+', which from_chars does not take.
        const char *begin = latin.constData();
        // A single leading '+' is stepped over, e.g. "+2.5" gives 2.5; "+-1" and "++1" keep the
        // '+' and fail.
        if (latin.size() > 1 && latin.front() == '+' && latin.at(1) != '-' && latin.at(1) != '+')
            ++begin;
        double v = 0;
        const auto [end, ec] = std::from_chars(begin, latin.constData() + latin.size(), v);
        // The whole text must be consumed, so "2.5x" throws.
        if (ec != std::errc() || end != latin.constData() + latin.size())
            badAnswer(QStringLiteral("Sunucu cevabında geçersiz sayı: \"%1\" (%2)")
                          .arg(t.left(40), QString::fromUtf8(localName(node.name()))));
        return v;
    }

    // Takes a bare time or a dateTime, keeping what follows 'T'. A zone suffix is dropped without
    // shifting the time, e.g. "10:20:30+03:00" gives 10:20:30.
    static QTime parseTime(const QString &t)
    {
        if (t.isEmpty())
            return QTime();
        QStringView s = t;
        const qsizetype tpos = s.indexOf(QLatin1Char('T'));
        if (tpos >= 0)
            s = s.mid(tpos + 1);
        // Drop the zone: the time as written is the time.
        if (s.endsWith(QLatin1Char('Z'))) {
            s.chop(1);
        } else {
            // Tries the six-character form "+03:00" before the five-character "+0300"; the size
            // check keeps a sign at the very start from counting as a zone.
            for (const qsizetype zoneLength : {6, 5}) { // +hh:mm, +hhmm
                if (s.size() > zoneLength && (s[s.size() - zoneLength] == QLatin1Char('+') || s[s.size() - zoneLength] == QLatin1Char('-'))) {
                    s.chop(zoneLength);
                    break;
                }
            }
        }
        const QTime time = QTime::fromString(s.toString(), Qt::ISODateWithMs);
        if (!time.isValid())
            badAnswer(QStringLiteral("Sunucu cevabında geçersiz saat: \"%1\"").arg(t.left(40)));
        return time;
    }

    const Limits &m_limits;
    // Id text to element, as views into the parsed document; filled once by indexIds().
    std::unordered_map<std::string_view, pugi::xml_node> m_ids;
    // Decoded multi-reference values and their item counts, looked up by decode().
    std::unordered_map<SharedKey, Shared, SharedKeyHash> m_shared;
    // Running item total that spend() checks against maxItems.
    qint64 m_items = 0;
};

// The encoding named in the XML declaration; empty when there is none.
QByteArray declaredEncoding(const QByteArray &xml)
{
    // A document that starts with a byte order mark, whitespace or UTF-16 bytes does not match
    // "<?xml" and is left to pugixml's own detection.
    if (!xml.startsWith("<?xml"))
        return {};
    const qsizetype end = xml.indexOf("?>");
    // Without "?>" the declaration is taken as empty, so no encoding is reported.
    const QByteArray decl = xml.left(end < 0 ? 0 : end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype p = decl.indexOf('=', at);
    if (p < 0)
        return {};
    // Skips blanks after '='; blanks before it are passed over by indexOf.
    while (++p < decl.size() && (decl.at(p) == ' ' || decl.at(p) == '\t')) {
    }
    if (p >= decl.size() || (decl.at(p) != '"' && decl.at(p) != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl.at(p), p + 1);
    // Trimmed and lowercased, e.g. encoding="ISO-8859-9" gives "iso-8859-9".
    return close < 0 ? QByteArray() : decl.mid(p + 1, close - p - 1).trimmed().toLower();
}

// Parses the document; refuses DTDs and oversize answers. An answer in an
// encoding other than UTF-8/16 (ISO-8859-9, windows-1254, …) is converted
// first; one we cannot convert is refused rather than read as UTF-8.
void parseDocument(pugi::xml_document &doc, const QByteArray &xml, const Limits &limits)
{
    // The size check comes before any parsing or conversion.
    if (xml.size() > limits.maxBytes)
        badAnswer(QStringLiteral("Sunucu cevabı izin verilen boyutu aşıyor (%1 bayt).").arg(xml.size()));
    // Whitespace-only text is kept when it is an element's only content:
    // a string of blanks stays blanks.
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
    QByteArray converted;
    pugi::xml_encoding encoding = pugi::encoding_auto;
    const QByteArray declared = declaredEncoding(xml);
    // UTF-8 and UTF-16 are left to pugixml. Any other declared encoding is decoded by Qt and
    // parsed as UTF-8; the forced encoding overrides the declaration that the converted text still
    // carries.
    if (!declared.isEmpty() && declared != "utf-8" && declared != "utf8" && !declared.startsWith("utf-16")) {
        QStringDecoder decoder(declared.constData());
        const QString text = decoder.isValid() ? decoder.decode(xml) : QString();
        // An encoding Qt does not know, or bytes that are invalid in it, refuse the answer.
        if (!decoder.isValid() || decoder.hasError())
            badAnswer(QStringLiteral("Sunucu cevabının karakter kodlaması okunamadı: %1").arg(QString::fromLatin1(declared.left(40))));
        converted = text.toUtf8();
        encoding = pugi::encoding_utf8;
    }
    // converted stays null when no conversion ran, so the original bytes are parsed.
    const QByteArray &input = converted.isNull() ? xml : converted;
    const pugi::xml_parse_result r = doc.load_buffer(input.constData(), size_t(input.size()), options, encoding);
    if (!r)
        badAnswer(QStringLiteral("Sunucu cevabı okunamadı: geçerli bir XML değil (%1, konum %2).")
                      .arg(QString::fromUtf8(r.description()))
                      .arg(r.offset));
    // A DOCTYPE can only stand at document level, so the top-level nodes are all that need
    // checking.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            badAnswer(QStringLiteral("Sunucu cevabı DTD içeriyor; güvenlik nedeniyle reddedildi."));
    }
}

pugi::xml_node findBody(const pugi::xml_document &doc)
{
    // The envelope is recognised by local name with any prefix. When its prefix is bound, the
    // namespace must be SOAP 1.1's.
    pugi::xml_node env = doc.document_element();
    if (!env || !isElement(env, "Envelope"))
        badAnswer(QStringLiteral("Sunucu cevabı bir SOAP zarfı değil."));
    const std::string_view envNs = namespaceOf(env, prefixOf(env.name()));
    if (!envNs.empty() && envNs != kEnvNs)
        badAnswer(QStringLiteral("Sunucu cevabı desteklenmeyen bir SOAP sürümünde."));
    // The first element named Body, with any prefix, is used.
    for (pugi::xml_node c = env.first_child(); c; c = c.next_sibling()) {
        if (isElement(c, "Body"))
            return c;
    }
    badAnswer(QStringLiteral("Sunucu cevabında SOAP gövdesi yok."));
}

// All text below a node, markup and all (the walk is not recursive).
QString allTextOf(pugi::xml_node node)
{
    // traverse() visits every descendant, so nested text is joined in document order, e.g.
    // <faultstring>a<b>c</b></faultstring> gives "ac".
    struct Collect : pugi::xml_tree_walker
    {
        QByteArray text;
        bool for_each(pugi::xml_node &n) override
        {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                text.append(n.value());
            return true;
        }
    } collect;
    node.traverse(collect);
    return QString::fromUtf8(collect.text);
}

[[noreturn]] void throwFault(pugi::xml_node fault)
{
    // The faultstring is preferred, then the faultcode, then a fixed message; a later duplicate
    // element overwrites an earlier one.
    QString code, message;
    for (pugi::xml_node c = fault.first_child(); c; c = c.next_sibling()) {
        const std::string_view local = localName(c.name());
        if (local == "faultstring")
            message = allTextOf(c).trimmed();
        else if (local == "faultcode")
            code = textOf(c).trimmed();
    }
    if (message.isEmpty())
        message = code.isEmpty() ? QStringLiteral("Sunucu bir hata bildirdi.") : code;
    throw VelstorError(VelstorError::Kind::Fault, message);
}

QString unescapeXml(QString s)
{
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

bool isNameChar(char c)
{
    // ASCII name characters, used to step back over a namespace prefix.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
}

// Where the tag name "faultstring" at `at` begins its tag: the position of the
// '<' (or "</" when closing) before an optional prefix, or -1 when the word is
// not a tag name there.
qsizetype tagStart(const QByteArray &xml, qsizetype at, bool closing)
{
    // E.g. for "</SOAP-ENV:faultstring>" with `at` on 'f', the ':' sends p back over "SOAP-ENV",
    // and "</" must stand before it.
    qsizetype p = at;
    if (p > 0 && xml.at(p - 1) == ':') {
        --p;
        while (p > 0 && isNameChar(xml.at(p - 1)))
            --p;
    }
    if (closing)
        return p >= 2 && xml.at(p - 1) == '/' && xml.at(p - 2) == '<' ? p - 2 : -1;
    return p >= 1 && xml.at(p - 1) == '<' ? p - 1 : -1;
}

// A fault whose text the server did not escape is not well-formed XML; its
// message is still worth showing. Plain searches that only move forward keep
// this linear in the size of the answer.
void throwIfBrokenFault(const QByteArray &xml)
{
    // The case-sensitive "Fault" test skips the scan for answers that cannot hold a fault.
    if (!xml.contains("Fault"))
        return;
    static constexpr QByteArrayView word("faultstring");
    qsizetype contentStart = -1;
    // The first opening tag sets where the text begins; the first closing tag after it ends the
    // text. The raw bytes between them, markup included, are trimmed, unescaped and thrown. When
    // no pair completes, the function returns and the caller rethrows the parse error.
    for (qsizetype at = xml.indexOf(word); at >= 0; at = xml.indexOf(word, at + word.size())) {
        const qsizetype after = at + word.size();
        if (after >= xml.size())
            return;
        const char next = xml.at(after);
        // The word must end the tag name, so names like "faultstringX" are skipped.
        if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next)))
            continue;
        if (contentStart < 0) {
            if (tagStart(xml, at, false) < 0)
                continue;
            const qsizetype close = xml.indexOf('>', after);
            if (close < 0)
                return;
            // A self-closing faultstring has no text to show.
            if (xml.at(close - 1) == '/') // <faultstring/>: no text
                return;
            contentStart = close + 1;
            continue;
        }
        const qsizetype end = tagStart(xml, at, true);
        if (end < 0)
            continue;
        const QString text = QString::fromUtf8(xml.constData() + contentStart, end - contentStart);
        throw VelstorError(VelstorError::Kind::Fault, unescapeXml(text.trimmed()));
    }
}

} // namespace

// The same text XmlOut::number() writes, as a QString.
QString formatDouble(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    Q_UNUSED(ec);
    return QString::fromLatin1(buf, end - buf);
}

QString formatDate(const QDate &d)
{
    // An invalid date gives the fixed text shown; XmlOut::date() also uses this for years outside
    // 1..9999.
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("1899-12-30");
}

QDate parseDate(QStringView text, bool *ok)
{
    // *ok is set true up front and cleared only on rejection; empty text is a null date with ok
    // true.
    if (ok)
        *ok = true;
    if (text.isEmpty())
        return QDate();
    // The calendar date as written is the date, whatever time or zone follows.
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) {
        if (ok)
            *ok = false;
        return QDate();
    }
    // After the first ten characters, only a 'T', a space, a 'Z' or a zone sign may follow; the
    // rest of the text is not read.
    if (text.size() > 10) {
        const QChar next = text[10];
        if (next != QLatin1Char('T') && next != QLatin1Char(' ') && next != QLatin1Char('Z') &&
            next != QLatin1Char('+') && next != QLatin1Char('-')) {
            if (ok)
                *ok = false;
            return QDate();
        }
    }
    bool y = false, m = false, dd = false;
    const int year = text.mid(0, 4).toInt(&y);
    const int month = text.mid(5, 2).toInt(&m);
    const int day = text.mid(8, 2).toInt(&dd);
    const QDate d(year, month, day);
    if (!y || !m || !dd || !d.isValid()) {
        if (ok)
            *ok = false;
        return QDate();
    }
    // The valid date passes through RealDateOrNull() before it is returned.
    return RealDateOrNull(d);
}

std::optional<QByteArray> parseBase64(QByteArrayView text)
{
    // XML blanks are removed first, since base64 in element text is often wrapped over several
    // lines.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    QByteArray compact;
    const char *p = text.data();
    const char *end = p + text.size();
    const char *blank = std::find_if(p, end, isBlank);
    if (blank == end) { // the usual form: one unbroken run
        // With no blanks, the input is wrapped without copying; it stays alive for the decode
        // below.
        compact = QByteArray::fromRawData(p, text.size());
    } else {
        compact.reserve(text.size());
        for (; p < end; ++p)
            if (!isBlank(*p))
                compact.append(*p);
    }
    // Strict decoding returns nothing on any invalid character or bad padding, which callers turn
    // into an error.
    auto r = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return std::move(*r);
}

std::optional<qsizetype> declaredArraySize(QByteArrayView answer)
{
    // A plain text scan of the raw answer that looks only at the first arrayType found; the + 12
    // below steps past this 12-character pattern.
    const qsizetype at = answer.indexOf(QByteArrayView(":arrayType=\""));
    if (at < 0)
        return std::nullopt;
    const qsizetype open = answer.indexOf('[', at);
    const qsizetype close = open < 0 ? -1 : answer.indexOf(']', open);
    const qsizetype quote = answer.indexOf('"', at + 12);
    // The brackets must close before the attribute's closing quote, e.g. "NS2:Foo[250]" gives 250;
    // "[2,3]" or "[]" gives nothing.
    if (close < 0 || quote < close)
        return std::nullopt;
    qsizetype n = -1;
    const char *begin = answer.data() + open + 1;
    const char *end = answer.data() + close;
    const auto [stop, ec] = std::from_chars(begin, end, n);
    if (ec != std::errc() || stop != end || n < 0)
        return std::nullopt;
    return n;
}

QByteArray encodeRequest(const OperationInfo &op, const QVariantList &args)
{
    // Without multiple references, records are written inline inside each argument.
    Encoder enc(false);
    enc.out.raw(kEnvelopeOpen);
    enc.out.raw("<NS1:");
    enc.out.raw(op.name);
    enc.out.raw(" xmlns:NS1=\"urn:VelstorIntf-IVelstor\">");
    for (int i = 0; i < op.args.size(); ++i) {
        const OperationArg &arg = op.args.at(i);
        // A missing argument is sent as the default value of its type; one of another type is
        // converted, or the request is refused.
        QVariant v = i < args.size() ? args.at(i) : QVariant(arg.type);
        if (v.metaType() != arg.type && !v.convert(arg.type))
            throw VelstorError(VelstorError::Kind::BadAnswer,
                               QStringLiteral("%1: %2 bağımsız değişkeninin türü yanlış.")
                                   .arg(QString::fromLatin1(op.name), QString::fromLatin1(arg.name)));
        // Each argument declares NS2 itself, because nothing above it does.
        enc.writeValue(arg.name, arg.type, v.constData(), true);
    }
    enc.out.raw("</NS1:");
    enc.out.raw(op.name);
    enc.out.raw(">");
    enc.out.raw(kEnvelopeClose);
    return enc.out.take();
}

QByteArray encodeResponse(const OperationInfo &op, const QVariant &result)
{
    // Responses use multiple references. The result is either an ordinary value or an
    // EncodedRecords block made by RecordWriter.
    Encoder enc(true);
    enc.out.raw(kEnvelopeOpen);
    enc.out.raw("<NS1:");
    enc.out.raw(op.name);
    enc.out.raw("Response xmlns:NS1=\"urn:VelstorIntf-IVelstor\">");
    const bool preWritten = result.metaType() == QMetaType::fromType<EncodedRecords>();
    const auto *written = preWritten ? static_cast<const EncodedRecords *>(result.constData()) : nullptr;
    const wire::ListInfo *list = written ? wire::listInfo(op.result) : nullptr;
    // Pre-written records must be of the element type of the list that the operation returns.
    if (written && (!list || list->elementType != written->record))
        throw VelstorError(VelstorError::Kind::BadAnswer, QStringLiteral("%1: cevabın kayıtları işlemin döndürdüğü türden değil.")
                                                              .arg(QString::fromLatin1(op.name)));
    QVariant v; // the multi-reference records below point into it
    if (written) {
        // Only the references are written here; the records follow the response element.
        enc.writeRefArray("return", *list, written->count);
    } else {
        v = result.isValid() ? result : QVariant(op.result);
        if (v.metaType() != op.result)
            v.convert(op.result);
        // v outlives flushRefs() below, so passing stable lets the queued records point into it
        // instead of being copied.
        enc.writeValue("return", op.result, v.constData(), true, true);
    }
    enc.out.raw("</NS1:");
    enc.out.raw(op.name);
    enc.out.raw("Response>");
    // The pre-written records, numbered 1..count, go where flushRefs() would have put its records;
    // one reserve() covers the block and the envelope end.
    if (written) {
        enc.out.reserve(written->xml.size() + qsizetype(kEnvelopeClose.size()));
        enc.out.raw(written->xml);
    } else
        enc.flushRefs();
    enc.out.raw(kEnvelopeClose);
    return enc.out.take();
}

struct RecordWriter::Impl
{
    // The field table and its tags are looked up once per writer and used by every field call.
    explicit Impl(const QMetaObject &record)
        : table(wire::fieldsOf(record))
        , tags(Encoder::tagsOf(table))
    {
    }

    // Used as a plain buffer and record writer; nothing is queued through it.
    Encoder enc{true};
    const wire::FieldTable &table;
    const std::vector<Encoder::FieldTags> &tags;
    QMetaType type;
    QByteArray tag;
    // Records begun since the last take() or clear(), which is also the id the last record got.
    qsizetype count = 0;
};

RecordWriter::RecordWriter(const QMetaObject &record)
    : d(std::make_unique<Impl>(record))
{
    d->type = record.metaType();
    const wire::RecordInfo *info = wire::recordInfo(d->type);
    // Falls back to the class name when the type has no RecordInfo.
    d->tag = "NS2:" + (info ? info->wireName : QString::fromLatin1(record.className())).toLatin1();
}

RecordWriter::~RecordWriter() = default;

bool RecordWriter::canWrite(const QMetaObject &record)
{
    if (!wire::recordInfo(record.metaType()))
        return false;
    const wire::FieldTable &table = wire::fieldsOf(record);
    // A record or list inside the record would be written as a reference of
    // its own, numbered among the records.
    return std::none_of(table.fields.begin(), table.fields.end(), [](const wire::FieldInfo &field) {
        // Enum and other non-record, non-list fields are allowed; types without RecordInfo are
        // refused above.
        return field.kind == wire::FieldKind::Other && (wire::recordInfo(field.type) || wire::listInfo(field.type));
    });
}

const wire::FieldTable &RecordWriter::fields() const
{
    return d->table;
}

void RecordWriter::begin()
{
    // Ids run 1, 2, … Each begin() must be paired with end(), with the field calls in between.
    d->enc.openRecord(d->tag, ++d->count);
}

void RecordWriter::text(int field, std::string_view utf8)
{
    // field is an index into fields(), 0..size-1; the text is escaped as in textUtf8().
    d->enc.out.raw(d->tags[size_t(field)].open);
    d->enc.out.textUtf8(utf8);
    d->enc.out.raw(d->tags[size_t(field)].close);
}

void RecordWriter::integer(int field, qlonglong value)
{
    d->enc.out.raw(d->tags[size_t(field)].open);
    d->enc.out.integer(value);
    d->enc.out.raw(d->tags[size_t(field)].close);
}

void RecordWriter::number(int field, double value)
{
    d->enc.out.raw(d->tags[size_t(field)].open);
    d->enc.out.number(value);
    d->enc.out.raw(d->tags[size_t(field)].close);
}

void RecordWriter::date(int field, const QDate &value)
{
    d->enc.out.raw(d->tags[size_t(field)].open);
    d->enc.out.date(value);
    d->enc.out.raw(d->tags[size_t(field)].close);
}

void RecordWriter::fieldOf(int field, const void *record)
{
    // Reads the field from a record object and writes it as writeFields() would, enums included.
    d->enc.writeField(d->table.fields[size_t(field)], d->tags[size_t(field)], record);
}

void RecordWriter::end()
{
    d->enc.closeRecord(d->tag);
}

void RecordWriter::clear()
{
    // Drops what was written and restarts the numbering at 1.
    d->enc.out.take();
    d->count = 0;
}

EncodedRecords RecordWriter::take()
{
    // Hands over the records; the next begin() starts again at id 1.
    EncodedRecords records{d->type, d->count, d->enc.out.take()};
    d->count = 0;
    return records;
}

QByteArray encodeFault(const QString &faultCode, const QString &message)
{
    XmlOut out;
    out.raw(kEnvelopeOpen);
    // Code and message are escaped as element text; throwFault() reads them back.
    out.raw("<SOAP-ENV:Fault><faultcode>");
    out.text(faultCode);
    out.raw("</faultcode><faultstring>");
    out.text(message);
    out.raw("</faultstring><faultactor/></SOAP-ENV:Fault>");
    out.raw(kEnvelopeClose);
    return out.take();
}

QVariant decodeResponse(const QByteArray &xml, const OperationInfo &op, const Limits &limits)
{
    pugi::xml_document doc;
    try {
        // When the XML will not parse, a fault with unescaped text is looked for before the parse
        // error is rethrown.
        parseDocument(doc, xml, limits);
    } catch (const VelstorError &) {
        throwIfBrokenFault(xml);
        throw;
    }
    const pugi::xml_node body = findBody(doc);
    pugi::xml_node response;
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // A Fault anywhere among the Body's children throws, even after the response element.
        if (localName(c.name()) == "Fault")
            throwFault(c);
        // Multi-reference records carry an id, so the first element without one is the response.
        if (!response && !c.attribute("id"))
            response = c;
    }
    if (!response)
        badAnswer(QStringLiteral("Sunucu cevabında %1 sonucu yok.").arg(QString::fromLatin1(op.name)));

    // The result: the child named return/result, else the only (non-reference) child.
    pugi::xml_node result;
    pugi::xml_node onlyChild;
    int plainChildren = 0;
    for (pugi::xml_node c = response.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || c.attribute("id"))
            continue;
        const std::string_view local = localName(c.name());
        // Case-insensitive; the first such child wins over any others.
        if (equalsIgnoreCase(local, "return") || equalsIgnoreCase(local, "result")) {
            result = c;
            break;
        }
        ++plainChildren;
        if (!onlyChild)
            onlyChild = c;
    }
    if (!result)
        result = onlyChild;
    if (!result) {
        if (op.result.id() == QMetaType::QString)
            return QString(); // an operation whose text result is empty
        badAnswer(QStringLiteral("Sunucu cevabında %1 sonucu yok.").arg(QString::fromLatin1(op.name)));
    }
    Q_UNUSED(plainChildren);
    // Scoped to the Body so references to sibling records resolve; the result starts at depth 0.
    Decoder dec(body, limits);
    return dec.decode(result, op.result, 0);
}

DecodedRequest decodeRequest(const QByteArray &xml, const QString &soapAction, const Limits &limits)
{
    pugi::xml_document doc;
    parseDocument(doc, xml, limits);
    const pugi::xml_node body = findBody(doc);
    pugi::xml_node call;
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
        // The first Body element without an id is taken as the call.
        if (c.type() == pugi::node_element && !c.attribute("id")) {
            call = c;
            break;
        }
    }
    QString opName = soapAction.trimmed();
    if (opName.startsWith(QLatin1Char('"')) && opName.endsWith(QLatin1Char('"')) && opName.size() >= 2)
        opName = opName.mid(1, opName.size() - 2);
    const qsizetype hash = opName.lastIndexOf(QLatin1Char('#'));
    // The operation is the text after the last '#' of the SOAPAction, quotes stripped, e.g.
    // "urn:x#Login" gives Login. An action without '#' gives nothing, so the call element's name
    // is used.
    opName = hash >= 0 ? opName.mid(hash + 1) : QString();
    if (opName.isEmpty() && call)
        opName = QString::fromUtf8(localName(call.name()).data(), qsizetype(localName(call.name()).size()));
    DecodedRequest out;
    out.op = findOperation(opName);
    // An unknown operation is reported before a missing call element.
    if (!out.op)
        badAnswer(QStringLiteral("Bilinmeyen işlem: %1").arg(opName.left(80)));
    if (!call)
        badAnswer(QStringLiteral("İstekte işlem öğesi yok."));

    Decoder dec(body, limits);
    for (const OperationArg &arg : out.op->args) {
        pugi::xml_node argNode;
        for (pugi::xml_node c = call.first_child(); c; c = c.next_sibling()) {
            // Arguments are matched by local name, the first match winning; order in the call does
            // not matter.
            if (c.type() == pugi::node_element && localName(c.name()) == arg.name) {
                argNode = c;
                break;
            }
        }
        // A missing argument gets its type's default; arguments start at depth 1, below the call
        // element.
        out.args.append(argNode ? dec.decode(argNode, arg.type, 1) : QVariant(arg.type));
    }
    return out;
}

} // namespace soap
