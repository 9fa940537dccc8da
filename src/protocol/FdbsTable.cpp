/*
 * Converts data sets stored as JSON (an object with FDBS, then Manager, then TableList, then a
 * table with ColumnList and RowList) into TMemTableData, and writes them back in the same shape.
 * FdbsReader is a hand-written pull parser that walks the bytes once with the cursor m_p and
 * converts each cell by its column's declared type as it is met. Helper functions read dates,
 * times and zones by hand, and LocalDays caches local UTC offsets per calendar day. The public
 * read functions build a reader over a byte view, call dataSet, dataSets or resultAnswer on it,
 * and require the text to end there. writeFdbs builds the same shape with QJson types, and
 * TMemTable exposes a TMemTableData as a Qt table model with a case-folded name index that is
 * rebuilt on each load.
 */
#include "FdbsTable.h"

#include "SoapCodec.h"
#include "VelstorError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Pairs a DataType name with the field type it is read as. Several names share one type, so a
// lookup by type (fdbsTypeName) returns the first entry with that type, which is the name listed
// first.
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

// Every read error ends here as a VelstorError of kind BadAnswer, so the caller can tell the
// failing stage only from the message text.
[[noreturn]] void bad(const QString &what)
{
    throw VelstorError(VelstorError::Kind::BadAnswer,
                       QStringLiteral("Sunucudan gelen veri seti okunamadı: %1").arg(what));
}

// Far above any real data set, far below what exhausts memory: every cell is
// a QVariant, whether the row sent a value for it or not.
constexpr int kMaxColumns = 1000;
// Counted across everything one reader reads (m_cells is not reset per table). A row with no
// columns still counts as one cell, so a flood of empty rows also reaches the limit. With 1000
// columns it allows 4000 rows.
constexpr qint64 kMaxCells = 4'000'000;
// Bounds the recursion of container and skipValue, so deeply nested input fails with an error
// instead of exhausting the stack.
constexpr int kMaxNesting = 256;

// A type we do not know is read as text rather than failing the whole set.
FdbsFieldType parseType(QByteArrayView name)
{
    // Linear search that ignores case, so "int32" and "INT32" both give Int32. A missing DataType
    // leaves the name empty, nothing matches, and the column becomes WideString.
    for (const auto &t : kTypeNames)
        if (QLatin1StringView(name).compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    return FdbsFieldType::WideString;
}

QString key(const QString &name)
{
    // Case folding makes column names compare without regard to case. It is used by the duplicate
    // check in columns(), by columnIndex and by TMemTable's name index.
    return name.toCaseFolded();
}

bool isText(FdbsFieldType t)
{
    // Only text columns keep a Size: columns() and writeFdbs both drop it for the other types.
    return t == FdbsFieldType::WideString || t == FdbsFieldType::AnsiString;
}

// JSON numbers are doubles: 64-bit integers beyond 2^53 travel as text.
constexpr double kExactIntLimit = 9007199254740992.0;

// Plain ASCII test, independent of the locale.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads `count` digits at p; -1 when they are not all digits.
int digits(const char *p, int count)
{
    // Does no bounds check, so callers confirm the length first. For example, count 2 over "09"
    // gives 9, and over "9a" gives -1.
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (!isDigit(p[i]))
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// A time "HHmmss[zzz]" (compact) or "HH:mm[:ss[.z…]]" (ISO) filling [p, end).
bool parseTimeText(const char *p, const char *end, bool compact, QTime *out)
{
    // In the compact form the length must be exactly 6 or 9: "143005" gives 14:30:05, and
    // "143005250" adds 250 ms.
    const qsizetype n = end - p;
    int h = 0, m = 0, s = 0, ms = 0;
    if (compact) {
        if (n != 6 && n != 9)
            return false;
        h = digits(p, 2), m = digits(p + 2, 2), s = digits(p + 4, 2);
        ms = n == 9 ? digits(p + 6, 3) : 0;
    } else {
        // The ISO form needs at least "HH:mm". The n >= 5 test comes first, so reading p[2] stays
        // in range.
        if (n < 5 || p[2] != ':')
            return false;
        h = digits(p, 2), m = digits(p + 3, 2);
        const char *q = p + 5;
        if (q < end) {
            // Whatever follows the minutes must be ":ss".
            if (end - q < 3 || *q != ':')
                return false;
            s = digits(q + 1, 2);
            q += 3;
            if (q < end) {
                // A fraction needs its separator plus at least one digit, which is why end - q
                // must be at least 2.
                if ((*q != '.' && *q != ',') || end - q < 2)
                    return false;
                // The first fraction digit counts as hundreds of milliseconds: ".5" gives 500 and
                // ".25" gives 250. ".1234" gives 100+20+3+0 = 123, because scale has reached 0 by
                // the fourth digit, which is still checked to be a digit.
                int scale = 100;
                for (++q; q < end; ++q, scale /= 10) {
                    if (!isDigit(*q))
                        return false;
                    ms += (*q - '0') * scale; // digits past the millisecond add nothing
                }
            }
        }
    }
    // digits() marks a non-digit with -1, and all four parts are checked for it here at once.
    // QTime::isValid then rejects values such as hour 24 or minute 61.
    if (h < 0 || m < 0 || s < 0 || ms < 0)
        return false;
    *out = QTime(h, m, s, ms);
    return out->isValid();
}

// "Z", "±HH:mm", "±HHmm" or "±HH" at the end of an ISO time; seconds east of UTC.
bool parseZone(const char *p, const char *end, int *seconds)
{
    // A lone 'Z' means UTC, offset 0.
    if (end - p == 1 && *p == 'Z') {
        *seconds = 0;
        return true;
    }
    const qsizetype n = end - p;
    // n counts the sign too: "+03" is 3 characters, "+0300" is 5 and "+03:00" is 6.
    if ((n != 3 && n != 5 && n != 6) || (*p != '+' && *p != '-'))
        return false;
    const int h = digits(p + 1, 2);
    // The minutes start after the colon (p+4) in the 6-character form and at p+3 in the
    // 5-character form. For example, "-05:30" gives -(5*3600 + 30*60) = -19800.
    const int m = n == 3 ? 0 : digits(p + (n == 6 ? 4 : 3), 2);
    // The colon check applies only to the 6-character form.
    if (h < 0 || m < 0 || h > 23 || m > 59 || (n == 6 && p[3] != ':'))
        return false;
    *seconds = (*p == '-' ? -1 : 1) * (h * 3600 + m * 60);
    return true;
}

// Result of parseDateTimeText. zoneSeconds means something only when hasZone is set.
struct DateTimeText
{
    QDate date;
    QTime time; // null for a date alone
    bool hasZone = false;
    int zoneSeconds = 0;
};

// The date and time forms of the storage format, read by hand: "yyyyMMdd",
// "yyyyMMddTHHmmss[zzz]", and ISO "yyyy-MM-dd[(T| )HH:mm[:ss[.zzz]][zone]]".
bool parseDateTimeText(QByteArrayView text, DateTimeText *out)
{
    // Spaces and tabs are trimmed at both ends before the length checks.
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    const qsizetype n = end - p;
    // ISO is recognised by dashes at positions 4 and 7; the n >= 10 test keeps those reads in
    // range. Anything else is the compact form and needs at least 8 characters.
    const bool iso = n >= 10 && p[4] == '-' && p[7] == '-';
    if (!iso && n < 8)
        return false;
    const int y = digits(p, 4);
    const int mo = iso ? digits(p + 5, 2) : digits(p + 4, 2);
    const int d = iso ? digits(p + 8, 2) : digits(p + 6, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    // QDate rejects impossible dates such as 20230230.
    out->date = QDate(y, mo, d);
    if (!out->date.isValid())
        return false;
    // The time would start after 10 characters for ISO and after 8 for compact. Ending here gives
    // a date alone, and time stays null.
    const char *q = p + (iso ? 10 : 8);
    if (q == end)
        return true;
    // The compact form requires 'T'; ISO also accepts a space.
    if (*q != 'T' && !(iso && *q == ' '))
        return false;
    ++q;
    if (!iso)
        return parseTimeText(q, end, true, &out->time);
    // The first 'Z', '+' or '-' after the date starts the zone, since a time holds none of them.
    // "10:15:00+03:00" splits into "10:15:00" and "+03:00".
    const char *zone = q;
    while (zone < end && *zone != 'Z' && *zone != '+' && *zone != '-')
        ++zone;
    // A zone of the wrong form fails the whole value instead of being ignored.
    if (zone < end) {
        if (!parseZone(zone, end, &out->zoneSeconds))
            return false;
        out->hasZone = true;
    }
    return parseTimeText(q, zone, false, &out->time);
}

// Local wall-clock values: the zone's offset is looked up once per calendar
// day, not for every cell (a local QDateTime asks mktime, which checks the
// zone file on each call), and through localtime_r, which does not. A day
// near a change of offset takes the slow, exact way.
class LocalDays
{
public:
    LocalDays() { tzset(); } // once per read: a zone changed meanwhile is seen

    // A day with a steady offset gets a QDateTime with that fixed offset; a day with a change gets
    // a local-time QDateTime. m_lastDay skips even the hash lookup when consecutive cells fall on
    // the same day.
    QDateTime at(const QDate &date, const QTime &time)
    {
        const qint64 day = date.toJulianDay();
        if (day != m_lastDay) {
            auto it = m_offsets.constFind(day);
            if (it == m_offsets.constEnd())
                it = m_offsets.insert(day, steadyOffset(day));
            m_lastDay = day;
            m_lastOffset = *it;
        }
        // Days marked with kChanges fall back to Qt's own local-time conversion.
        if (m_lastOffset == kChanges)
            return QDateTime(date, time);
        return QDateTime(date, time, Qt::OffsetFromUTC, m_lastOffset);
    }

private:
    // INT_MIN serves as a marker because no real offset has that value.
    static constexpr int kChanges = std::numeric_limits<int>::min();

    // The offset that holds from well before the day's first local instant
    // to well after its last one (zones are at most 14 h from UTC).
    static int steadyOffset(qint64 julianDay)
    {
        // Julian day to Unix seconds at UTC midnight: day 2440589 gives 86400.
        const qint64 midnightUtc = (julianDay - 2440588) * 86400; // 2440588: 1970-01-01
        const auto offsetAt = [](qint64 secs, long *offset) {
            const time_t t = time_t(secs);
            tm local{};
            if (!localtime_r(&t, &local))
                return false;
            *offset = local.tm_gmtoff;
            return true;
        };
        long before = 0, after = 0;
        // Probes 15 h before that UTC midnight and 39 h after it, which covers the local day for
        // any offset up to 14 h either way, with an hour to spare. If either lookup fails or the
        // two offsets differ, the day is marked kChanges.
        if (!offsetAt(midnightUtc - 15 * 3600, &before) || !offsetAt(midnightUtc + (24 + 15) * 3600, &after)
            || before != after)
            return kChanges;
        return int(before);
    }

    // Gains one entry for each distinct calendar day met during the read.
    QHash<qint64, int> m_offsets;
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    int m_lastOffset = 0;
};

// Byte equality, used where the two views point into different buffers.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// Reads the JSON text of data sets straight into TMemTableData: no JSON
// document in between, cells converted as they are met.
class FdbsReader
{
public:
    // The reader does not own the text. The views it keeps (member names, m_lastText bytes, the
    // rows position) point into it, so the text must outlive the reader.
    explicit FdbsReader(QByteArrayView text) : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()) {}

    // The whole text must be this one value; anything after it is a syntax error.
    QList<TMemTableData> dataSets()
    {
        QList<TMemTableData> result = dataSetsValue();
        expectEnd();
        return result;
    }

    // A REST answer {"result":[…]}: the data sets of its last result; nullopt
    // for an answer of another form (an error, no result), which the caller
    // reads the general way.
    std::optional<QList<TMemTableData>> resultAnswer()
    {
        // The cursor is left untouched when the answer is not an object.
        if (peek() != '{')
            return std::nullopt;
        // One pass: each result is read as data sets as it comes (the last
        // one is usually the only one); one that is not keeps its error, which
        // counts only if it turns out to be the last.
        std::optional<QList<TMemTableData>> sets;
        std::optional<VelstorError> lastError;
        bool other = false;
        forEachMember([&](QByteArrayView name) {
            // Only a "result" that is an array is searched. A "result" of another form is skipped,
            // and if nothing else is found the function returns nullopt or the sets read earlier.
            if (name == "result" && peek() == '[') {
                forEachItem([&] {
                    // The cursor and the nesting depth are saved so that a failed item can be
                    // skipped as plain JSON. The depth must be restored because an exception
                    // thrown inside container leaves its counter raised.
                    const char *start = m_p;
                    const int nesting = m_nesting;
                    try {
                        sets = dataSetsValue();
                        // A later item that succeeds clears an earlier error, so only the last
                        // item decides the outcome.
                        lastError.reset();
                    } catch (const VelstorError &e) {
                        sets.reset();
                        lastError = e;
                        m_p = start;
                        m_nesting = nesting;
                        skipValue();
                    }
                });
            } else {
                // An "error" or "SessionExpired" member anywhere sends the whole answer the
                // general way, even if results were already read.
                other = other || name == "error" || name == "SessionExpired";
                skipValue();
            }
        });
        expectEnd();
        if (other)
            return std::nullopt;
        // The last item failed, so its error is thrown. With no result at all, sets is nullopt and
        // the caller reads the answer the general way.
        if (lastError)
            throw *lastError;
        return sets;
    }

    // One value at m_p: a data set, a list of them, or either as a JSON text.
    QList<TMemTableData> dataSetsValue()
    {
        QList<TMemTableData> result;
        // A string holding JSON is decoded and read by a fresh reader. The decoded bytes are a
        // temporary that lives until that nested read returns.
        if (peek() == '"') // a JSON text: read what it holds
            return FdbsReader(stringBytes()).dataSets();
        if (peek() == '{') {
            result.append(dataSet());
        } else if (peek() == '[') {
            ++m_p;
            // An empty list "[]" gives an empty result.
            if (!consume(']')) {
                do {
                    skipBlanks();
                    // A list item may itself be a JSON text holding one set (not a list). inner is
                    // a named variable because the nested reader's views point into it.
                    if (peek() == '"') {
                        const QByteArray inner = stringBytes();
                        FdbsReader nested(inner);
                        nested.skipBlanks();
                        if (nested.peek() != '{')
                            bad(QStringLiteral("liste elemanı bir veri seti değil"));
                        result.append(nested.dataSet());
                        nested.expectEnd();
                    } else if (peek() == '{') {
                        result.append(dataSet());
                    } else {
                        skipValue();
                        bad(QStringLiteral("liste elemanı bir veri seti değil"));
                    }
                } while (nextItem(']'));
            }
        } else {
            skipValue();
            bad(QStringLiteral("veri seti beklenirdi"));
        }
        return result;
    }

    // At '{': one data set object.
    TMemTableData dataSet()
    {
        // Follows FDBS, then Manager. Other members, such as Version, are skipped, and a missing
        // step raises an error that names where it looked.
        TMemTableData data;
        objectMember("FDBS", QStringLiteral("veri seti"), [&] {
            objectMember("Manager", QStringLiteral("FDBS"), [&] { manager(data); });
        });
        return data;
    }

    // Skips only the four whitespace characters JSON allows.
    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Returns '\0' at the end of the text. No caller treats '\0' as a value start, so it leads to
    // their syntax or expected path.
    char peek()
    {
        skipBlanks();
        return m_p < m_end ? *m_p : '\0';
    }

    void expectEnd()
    {
        skipBlanks();
        if (m_p != m_end)
            syntax();
    }

private:
    // The position is a byte offset from the start of this reader's text; for a nested reader it
    // is relative to the decoded inner text.
    [[noreturn]] void syntax()
    {
        bad(QStringLiteral("JSON hatası (konum %1)").arg(m_p - m_begin));
    }

    bool consume(char c)
    {
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }

    // After an item: true at ',' (another follows), false at the closing mark.
    bool nextItem(char close)
    {
        // After ',' the next item is read as a value, so a trailing comma as in "[1,]" fails when
        // ']' is met where a value should be.
        if (consume(','))
            return true;
        if (consume(close))
            return false;
        syntax();
    }

    // The items of an object or array, `each` called at each one's start.
    template <typename F> void container(char open, char close, F &&each)
    {
        if (!consume(open))
            syntax();
        // An empty container returns before the nesting depth is counted.
        if (consume(close))
            return;
        // The depth is raised only for non-empty containers and is not lowered when each() throws,
        // which is why resultAnswer restores it.
        if (++m_nesting > kMaxNesting)
            bad(QStringLiteral("çok derin iç içe değerler"));
        do {
            skipBlanks();
            each();
        } while (nextItem(close));
        --m_nesting;
    }

    // Calls f(name) for each member with m_p at its value; f must consume it.
    template <typename F> void forEachMember(F &&f)
    {
        // name may be a view of m_key, which the next escaped member name overwrites, so f must
        // finish with name before any nested member name is read.
        container('{', '}', [&] {
            const QByteArrayView name = keyBytes();
            if (!consume(':'))
                syntax();
            skipBlanks();
            f(name);
        });
    }

    template <typename F> void forEachItem(F &&f)
    {
        container('[', ']', f);
    }

    // The raw bytes of a string at m_p (after the quote), with its end; false
    // when it holds escapes. Refuses control characters.
    bool rawString(const char **start, const char **stop)
    {
        // Fast path: scans to the closing quote. At a backslash it returns false with *start at
        // the first content byte and *stop at the backslash; callers then set m_p = stop and call
        // unescape. Raw bytes below 0x20 are syntax errors, while bytes of 0x80 and above pass
        // through unchecked.
        if (m_p >= m_end || *m_p != '"')
            syntax();
        const char *p = ++m_p;
        while (p < m_end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        if (p >= m_end || static_cast<unsigned char>(*p) < 0x20)
            syntax();
        *start = m_p;
        *stop = p;
        if (*p == '"') {
            m_p = p + 1;
            return true;
        }
        return false;
    }

    // Decodes a string with escapes from m_p (its first character) as UTF-8.
    QByteArray unescape(const char *from)
    {
        // from is the start of the content. The bytes from there up to m_p have already been
        // scanned, so they are copied first and decoding resumes at m_p.
        QByteArray out(from, m_p - from);
        for (const char *p = m_p; p < m_end;) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                m_p = p + 1;
                return out;
            }
            // A raw control character leaves the loop and ends in the syntax error at the bottom.
            if (c < 0x20)
                break;
            if (c != '\\') {
                out.append(char(c));
                ++p;
                continue;
            }
            if (++p >= m_end)
                break;
            switch (*p++) {
            case '"': out.append('"'); break;
            case '\\': out.append('\\'); break;
            case '/': out.append('/'); break;
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            case 'u': {
                char32_t u = hex4(p);
                p += 4;
                if (u >= 0xD800 && u <= 0xDBFF && m_end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                    const char32_t low = hex4(p + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                        p += 6;
                    }
                }
                out.append(QString::fromUcs4(&u, 1).toUtf8());
                break;
            }
            default:
                // For an unknown escape letter, m_p is set past it so the error position points
                // there.
                m_p = p;
                syntax();
            }
        }
        // The text ended before the closing quote.
        m_p = m_end;
        syntax();
    }

    char32_t hex4(const char *p)
    {
        if (m_end - p < 4)
            syntax();
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            v <<= 4;
            if (isDigit(c))
                v |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= char32_t(c - 'A' + 10);
            else
                syntax();
        }
        return v;
    }

    // A member name: a view of the text, or of m_key when it had escapes.
    QByteArrayView keyBytes()
    {
        // An escaped name is decoded into m_key, so the returned view lasts only until the next
        // escaped name.
        const char *start = nullptr, *stop = nullptr;
        if (rawString(&start, &stop))
            return QByteArrayView(start, stop - start);
        m_p = stop;
        m_key = unescape(start);
        return m_key;
    }

    // Unlike keyBytes, this returns its own copy, which stays valid after further reads.
    QByteArray stringBytes()
    {
        const char *start = nullptr, *stop = nullptr;
        if (rawString(&start, &stop))
            return QByteArray(start, stop - start);
        m_p = stop;
        return unescape(start);
    }

    QString stringValue()
    {
        const char *start = nullptr, *stop = nullptr;
        if (rawString(&start, &stop))
            return QString::fromUtf8(start, stop - start);
        m_p = stop;
        return QString::fromUtf8(unescape(start));
    }

    // A JSON number at m_p: its text, checked against the grammar.
    QByteArrayView numberText(bool *integral)
    {
        // Follows the JSON number grammar. A leading '0' consumes only itself, so in "012" the
        // "12" is left behind and fails at the caller's next check. "-", "1." and "1e" are errors.
        // integral stays true only with no fraction and no exponent: "12" is integral, "12.0" and
        // "1e3" are not.
        const char *start = m_p;
        const char *p = m_p;
        if (p < m_end && *p == '-')
            ++p;
        if (p >= m_end || !isDigit(*p))
            syntax();
        if (*p == '0')
            ++p;
        else
            while (p < m_end && isDigit(*p))
                ++p;
        *integral = true;
        if (p < m_end && *p == '.') {
            *integral = false;
            if (++p >= m_end || !isDigit(*p))
                syntax();
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            *integral = false;
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= m_end || !isDigit(*p))
                syntax();
            while (p < m_end && isDigit(*p))
                ++p;
        }
        m_p = p;
        return QByteArrayView(start, p - start);
    }

    // from_chars reads the checked text without regard to locale. An overflow such as "1e400"
    // gives an error code or infinity and is rejected, and the message shows at most 40 characters
    // of the number.
    double numberValue()
    {
        bool integral = false;
        const QByteArrayView text = numberText(&integral);
        double d = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        Q_UNUSED(end);
        if (ec != std::errc() || !std::isfinite(d))
            bad(QStringLiteral("sayı sınırların dışında: %1").arg(QLatin1StringView(text.first(qMin<qsizetype>(40, text.size())))));
        return d;
    }

    // Does not check that the word ends there: "nullx" consumes "null", and the 'x' fails later at
    // nextItem or expectEnd.
    bool literal(const char *word)
    {
        const qsizetype n = qsizetype(std::strlen(word));
        if (m_end - m_p < n || std::memcmp(m_p, word, size_t(n)) != 0)
            return false;
        m_p += n;
        return true;
    }

    // Checks the syntax while skipping, so a skipped member with malformed JSON still raises a
    // syntax error. Any other start must be a number, or numberText raises.
    void skipValue()
    {
        switch (peek()) {
        case '{':
            forEachMember([this](QByteArrayView) { skipValue(); });
            return;
        case '[':
            forEachItem([this] { skipValue(); });
            return;
        case '"': {
            const char *start = nullptr, *stop = nullptr;
            if (!rawString(&start, &stop)) {
                m_p = stop;
                unescape(start);
            }
            return;
        }
        default:
            if (literal("true") || literal("false") || literal("null"))
                return;
            bool integral = false;
            numberText(&integral);
        }
    }

    // At '{': reads the member `name`, an object, with `read`; skips the rest.
    template <typename F> void objectMember(const char *name, const QString &where, F &&read)
    {
        // A member with the right name but a value that is not an object is skipped as if it were
        // absent.
        bool found = false;
        forEachMember([&](QByteArrayView member) {
            if (member == name && peek() == '{') {
                found = true;
                read();
            } else {
                skipValue();
            }
        });
        if (!found)
            bad(QStringLiteral("%1 içinde \"%2\" bulunamadı").arg(where, QLatin1StringView(name)));
    }

    // Only the first table in TableList is read; later ones are syntax-checked and dropped. An
    // empty TableList, or one whose first item is not an object, is an error.
    void manager(TMemTableData &data)
    {
        bool found = false;
        forEachMember([&](QByteArrayView name) {
            if (name != "TableList") {
                skipValue();
                return;
            }
            if (peek() != '[')
                bad(QStringLiteral("Manager içinde \"TableList\" listesi bulunamadı"));
            found = true;
            bool first = true;
            forEachItem([&] {
                if (first && peek() == '{')
                    table(data);
                else if (first)
                    bad(QStringLiteral("tablo yok"));
                else
                    skipValue();
                first = false;
            });
            if (first)
                bad(QStringLiteral("tablo yok"));
        });
        if (!found)
            bad(QStringLiteral("Manager içinde \"TableList\" listesi bulunamadı"));
    }

    // Members may come in any order. Rows that come before ColumnList are skipped once to find
    // where they end, then read after the object closes from the saved position, and m_p is set
    // back to resume. A Name that is not a string leaves tableName unset, and a RowList of null
    // gives no rows.
    void table(TMemTableData &data)
    {
        bool haveColumns = false;
        const char *rowsAt = nullptr; // rows met before the columns: read them after
        forEachMember([&](QByteArrayView name) {
            if (name == "Name") {
                if (peek() == '"')
                    data.tableName = stringValue();
                else
                    skipValue();
            } else if (name == "ColumnList") {
                if (peek() != '[')
                    bad(QStringLiteral("tablo içinde \"ColumnList\" listesi bulunamadı"));
                columns(data);
                haveColumns = true;
            } else if (name == "RowList") {
                if (literal("null"))
                    return;
                if (peek() != '[')
                    bad(QStringLiteral("tablo içinde \"RowList\" listesi bulunamadı"));
                if (haveColumns) {
                    rows(data);
                } else {
                    rowsAt = m_p;
                    skipValue();
                }
            } else {
                skipValue();
            }
        });
        if (!haveColumns)
            bad(QStringLiteral("tablo içinde \"ColumnList\" listesi bulunamadı"));
        if (rowsAt) {
            const char *resume = m_p;
            m_p = rowsAt;
            rows(data);
            m_p = resume;
        }
    }

    // A column item that is not an object or has no string Name is an error. Duplicates are found
    // regardless of case, so "Id" and "ID" clash. The limit is checked before appending, so the
    // 1001st column fails. A negative Size becomes 0.
    void columns(TMemTableData &data)
    {
        QSet<QString> seen;
        forEachItem([&] {
            TFieldDef def;
            QByteArray typeName;
            int size = 0;
            if (peek() == '{') {
                forEachMember([&](QByteArrayView name) {
                    if (name == "Name" && peek() == '"')
                        def.name = stringValue();
                    else if (name == "DataType" && peek() == '"')
                        typeName = stringBytes();
                    else if (name == "Size" && (peek() == '-' || isDigit(peek())))
                        size = sizeValue();
                    else
                        skipValue();
                });
            } else {
                skipValue();
            }
            if (def.name.isEmpty())
                bad(QStringLiteral("adı olmayan sütun"));
            if (data.columns.size() >= kMaxColumns)
                bad(QStringLiteral("sütun sayısı sınırı (%1) aşıldı").arg(kMaxColumns));
            if (seen.contains(key(def.name)))
                bad(QStringLiteral("\"%1\" sütunu iki kez tanımlı").arg(def.name));
            seen.insert(key(def.name));
            def.type = parseType(typeName);
            if (isText(def.type))
                def.size = qMax(0, size);
            data.columns.append(def);
        });
        // The lookup state is rebuilt for each table, so the guesses and last texts of a previous
        // table do not carry over. m_byName matches exact bytes, unlike the duplicate check, so
        // cell names must match the column names exactly.
        m_names.clear();
        m_names.reserve(data.columns.size());
        for (const TFieldDef &c : std::as_const(data.columns))
            m_names.push_back(c.name.toUtf8());
        m_byName.clear();
        m_order.clear();
        m_lastText.assign(m_names.size(), LastText{});
        for (size_t i = 0; i < m_names.size(); ++i)
            m_byName.try_emplace(std::string_view(m_names[i].constData(), size_t(m_names[i].size())), int(i));
    }

    // 20.0 gives 20, while 20.5 and 1e12 give 0.
    int sizeValue()
    {
        const double d = numberValue();
        return d == std::floor(d) && std::fabs(d) <= std::numeric_limits<int>::max() ? int(d) : 0;
    }

    // Rows of one set name their cells in the same order (writers sort the
    // names or keep the columns' order), so the column the previous row had
    // at this place is tried before the lookup.
    int columnOf(QByteArrayView name, size_t place)
    {
        // If row 1 names A, B, C, m_order becomes [0, 1, 2], and row 2 in the same order hits each
        // guess with a single byte compare. A row in another order falls back to the hash and
        // overwrites that place. An unknown name is stored as -1 and is looked up by hash each
        // time.
        if (place < m_order.size()) {
            const int guess = m_order[place];
            if (guess >= 0 && sameBytes(m_names[size_t(guess)], name))
                return guess;
        }
        const auto it = m_byName.find(std::string_view(name.data(), size_t(name.size())));
        const int c = it == m_byName.end() ? -1 : it->second;
        if (place < m_order.size())
            m_order[place] = c;
        else
            m_order.push_back(c);
        return c;
    }

    // Text cells: a value equal to the column's previous one shares its
    // string instead of allocating again (codes, names and states repeat).
    QString text(int column)
    {
        // Only strings without escapes are shared; an escaped value always builds a new QString.
        // The comparison is on bytes, so a repeated value skips the UTF-8 decoding, and the
        // returned QString is an implicitly shared copy of the previous one.
        const char *start = nullptr, *stop = nullptr;
        if (!rawString(&start, &stop)) {
            m_p = stop;
            return QString::fromUtf8(unescape(start));
        }
        const QByteArrayView bytes(start, stop - start);
        LastText &last = m_lastText[size_t(column)];
        if (!last.bytes.isNull() && sameBytes(last.bytes, bytes))
            return last.value;
        last.bytes = bytes;
        last.value = QString::fromUtf8(bytes);
        return last.value;
    }

    void rows(TMemTableData &data)
    {
        // current records which columns of the row took their value from Current.
        const qsizetype width = data.columns.size();
        std::vector<bool> current(size_t(width), false);
        forEachItem([&] {
            // Each row counts at least 1 cell, even with no columns.
            m_cells += qMax<qsizetype>(width, 1);
            if (m_cells > kMaxCells)
                bad(QStringLiteral("hücre sayısı sınırı (%1) aşıldı").arg(kMaxCells));
            // The row starts as width invalid QVariants, so cells the row does not name read as
            // null.
            QList<QVariant> row(width);
            bool haveOriginal = false, haveCurrent = false;
            if (peek() == '{') {
                forEachMember([&](QByteArrayView name) {
                    // Only Original and Current are used; RowID and any other member is skipped.
                    // Current may be null (no changes), but an Original that is not an object is
                    // an error.
                    const bool isCurrent = name == "Current";
                    if (!isCurrent && name != "Original") {
                        skipValue();
                        return;
                    }
                    if (peek() != '{') {
                        if (isCurrent && literal("null"))
                            return;
                        bad(QStringLiteral("satır içinde \"Original\" bulunamadı"));
                    }
                    // Current holds the values as changed; they win over Original.
                    (isCurrent ? haveCurrent : haveOriginal) = true;
                    // haveCurrent is passed on so that an Original read after Current does not
                    // overwrite the changed values. When Original comes first, Current simply
                    // overwrites it.
                    cells(data, row, current, isCurrent, haveCurrent);
                });
            } else {
                // A row that is not an object is skipped and then reported as lacking Original.
                skipValue();
            }
            if (!haveOriginal && !haveCurrent)
                bad(QStringLiteral("satır içinde \"Original\" bulunamadı"));
            // Cleared only when Current was seen, ready for the next row.
            if (haveCurrent)
                std::fill(current.begin(), current.end(), false);
            data.rows.append(std::move(row));
        });
    }

    // place counts the members of this object alone, so Original and Current each start guessing
    // from place 0 in the shared m_order.
    void cells(const TMemTableData &data, QList<QVariant> &row, std::vector<bool> &current, bool isCurrent,
               bool currentSeen)
    {
        size_t place = 0;
        forEachMember([&](QByteArrayView name) {
            const int c = columnOf(name, place++);
            if (c < 0) {
                skipValue();
                return;
            }
            // For an Original read after Current, cells already set from Current are skipped.
            if (!isCurrent && currentSeen && current[size_t(c)]) {
                skipValue();
                return;
            }
            if (isCurrent)
                current[size_t(c)] = true;
            row[c] = cell(data.columns.at(c), c);
        });
    }

    [[noreturn]] void expected(const TFieldDef &col, const QString &what)
    {
        bad(QStringLiteral("\"%1\" sütununda %2 beklenirdi").arg(col.name, what));
    }

    // null gives an invalid QVariant whatever the column's type, and objects or arrays are
    // rejected. Text columns also accept numbers and booleans as text: 1.5 becomes "1.5", true
    // becomes "True", and 1e21 becomes "1e+21" in the shortest form.
    QVariant cell(const TFieldDef &col, int column)
    {
        const char c = peek();
        if (c == 'n') {
            if (!literal("null"))
                syntax();
            return {};
        }
        if (c == '{' || c == '[') {
            skipValue();
            expected(col, QStringLiteral("tek bir değer"));
        }
        switch (col.type) {
        case FdbsFieldType::Int32:
            return int(integer(col, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        case FdbsFieldType::Int64:
            return integer(col, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        case FdbsFieldType::Double:
        case FdbsFieldType::FmtBCD:
            return real(col);
        case FdbsFieldType::Boolean:
            return boolean(col);
        case FdbsFieldType::WideString:
        case FdbsFieldType::AnsiString:
            if (c == '"')
                return text(column);
            if (literal("true"))
                return QStringLiteral("True");
            if (literal("false"))
                return QStringLiteral("False");
            return QLocale::c().toString(numberValue(), 'g', QLocale::FloatingPointShortest);
        case FdbsFieldType::Date:
        case FdbsFieldType::DateTime:
            return dateTime(col);
        case FdbsFieldType::Blob: {
            if (c != '"') {
                skipValue();
                expected(col, QStringLiteral("base64 metin"));
            }
            // An empty optional from the decoder means the base64 text could not be read.
            const auto decoded = soap::parseBase64(stringBytes());
            if (!decoded)
                bad(QStringLiteral("\"%1\" sütunundaki base64 değeri bozuk").arg(col.name));
            return *decoded;
        }
        }
        // Reached only for a type value that the switch does not list.
        return {};
    }

    // A quoted integer is trimmed and may start with '+': " +42 " gives 42. The whole quoted text
    // must parse, so "4.0" in quotes is an error. Unquoted integral text is read exactly as 64
    // bits. The result is then checked against lo and hi, so 3000000000 in an Int32 column fails.
    qint64 integer(const TFieldDef &col, qint64 lo, qint64 hi)
    {
        const char c = peek();
        qint64 n = 0;
        if (c == '"') {
            const QByteArray text = stringBytes();
            const QByteArray t = text.trimmed();
            const char *b = t.constData() + (t.startsWith('+') ? 1 : 0);
            const auto [end, ec] = std::from_chars(b, t.constData() + t.size(), n);
            if (t.isEmpty() || ec != std::errc() || end != t.constData() + t.size())
                bad(QStringLiteral("\"%1\" sütununda tam sayı beklenirken \"%2\" geldi")
                        .arg(col.name, QString::fromUtf8(text.left(40))));
        } else if (c == '-' || isDigit(c)) {
            bool integral = false;
            const char *start = m_p;
            const QByteArrayView text = numberText(&integral);
            // Text with a fraction or exponent is given an error code so that the double fallback
            // below handles it.
            const auto [end, ec] = integral ? std::from_chars(text.data(), text.data() + text.size(), n)
                                            : std::from_chars_result{text.data(), std::errc::invalid_argument};
            Q_UNUSED(end);
            if (ec == std::errc::result_out_of_range)
                bad(QStringLiteral("\"%1\" sütunundaki sayı sınırların dışında").arg(col.name));
            if (ec != std::errc()) {
                // The cursor goes back to read the same number as a double: 2e3 gives 2000, 1.5 is
                // an error, and anything beyond 2^53 is rejected because it may not be exact.
                m_p = start;
                const double d = numberValue();
                if (d != std::floor(d) || std::fabs(d) > kExactIntLimit)
                    bad(QStringLiteral("\"%1\" sütununda tam sayı beklenirken %2 geldi").arg(col.name).arg(d));
                n = qint64(d);
            }
        } else {
            skipValue();
            expected(col, QStringLiteral("tam sayı"));
        }
        if (n < lo || n > hi)
            bad(QStringLiteral("\"%1\" sütunundaki sayı sınırların dışında").arg(col.name));
        return n;
    }

    // Quoted numbers use the C locale, so "1.5" is accepted and "1,5" falls through to the error.
    // FmtBCD columns are read as double too.
    double real(const TFieldDef &col)
    {
        const char c = peek();
        if (c == '"') {
            bool ok = false;
            const double d = QLocale::c().toDouble(QString::fromUtf8(stringBytes()).trimmed(), &ok);
            if (ok && std::isfinite(d))
                return d;
        } else if (c == '-' || isDigit(c)) {
            return numberValue();
        } else {
            skipValue();
        }
        expected(col, QStringLiteral("sayı"));
    }

    // Accepts true and false, quoted "TRUE" or "false" in any case, and numbers, where any
    // non-zero value is true: 0 gives false, 0.5 gives true.
    bool boolean(const TFieldDef &col)
    {
        const char c = peek();
        if (literal("true"))
            return true;
        if (literal("false"))
            return false;
        if (c == '"') {
            const QByteArray s = stringBytes().trimmed();
            if (QLatin1StringView(s).compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (QLatin1StringView(s).compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
                return false;
        } else if (c == '-' || isDigit(c)) {
            return numberValue() != 0;
        } else {
            skipValue();
        }
        expected(col, QStringLiteral("mantıksal değer"));
    }

    // escaped keeps the decoded bytes alive while text views them. A Date column keeps only the
    // date: a time in the text is checked and dropped. A DateTime without a time gets midnight;
    // one with a zone keeps that fixed offset, and one without is local time.
    QVariant dateTime(const TFieldDef &col)
    {
        if (peek() != '"') {
            skipValue();
            expected(col, QStringLiteral("tarih"));
        }
        const char *start = nullptr, *stop = nullptr;
        QByteArray escaped;
        QByteArrayView text;
        if (rawString(&start, &stop)) {
            text = QByteArrayView(start, stop - start);
        } else {
            m_p = stop;
            escaped = unescape(start);
            text = escaped;
        }
        DateTimeText dt;
        if (!parseDateTimeText(text, &dt))
            bad(QStringLiteral("\"%1\" sütunundaki tarih okunamadı: \"%2\"")
                    .arg(col.name, QString::fromUtf8(text.data(), qMin<qsizetype>(40, text.size()))));
        if (col.type == FdbsFieldType::Date)
            return dt.date;
        const QTime time = dt.time.isValid() ? dt.time : QTime(0, 0);
        if (dt.hasZone)
            return QDateTime(dt.date, time, Qt::OffsetFromUTC, dt.zoneSeconds);
        return m_localDays.at(dt.date, time);
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    // Depth of the non-empty containers now open, checked against kMaxNesting.
    int m_nesting = 0;
    // Total across all tables this reader reads, checked against kMaxCells.
    qint64 m_cells = 0;
    // Backing store for the last member name that held escapes.
    QByteArray m_key;
    struct LastText
    {
        QByteArrayView bytes; // into the text being read
        QString value;
    };
    std::vector<QByteArray> m_names;                      // column names as UTF-8
    std::unordered_map<std::string_view, int> m_byName;   // views into m_names
    std::vector<int> m_order;                             // columns by place in the previous row
    std::vector<LastText> m_lastText;                     // per column
    LocalDays m_localDays;
};

// A string is taken to be JSON text already. An object or array is serialised compactly so that
// the byte reader can read it, and any other value is an error.
QByteArray jsonTextOf(const QJsonValue &json)
{
    if (json.isString())
        return json.toString().toUtf8();
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    bad(QStringLiteral("veri seti beklenirdi"));
}

// Null or invalid values become Null, and writeFdbs then leaves the member out, which reads back
// as null. An Int64 beyond 2^53 is written as text, for example "9007199254740993", which
// integer() accepts when quoted. Dates and times use the compact forms parseDateTimeText reads,
// with no milliseconds and no zone, so a DateTime reads back as local time.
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

} // namespace

// Linear search that folds case on every call; the first match wins.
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
    // value() on a row shorter than the columns gives an invalid QVariant.
    return rows.at(row).value(c);
}

// Gives the first kTypeNames entry with this type, which is the name writeFdbs emits, or an empty
// string if none matches.
QString fdbsTypeName(FdbsFieldType type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    return {};
}

TMemTableData readFdbs(const QJsonObject &dataSet)
{
    // The object is serialised to compact text and read by the byte reader, so both input forms go
    // through the same conversion.
    const QByteArray text = QJsonDocument(dataSet).toJson(QJsonDocument::Compact);
    FdbsReader reader(text);
    TMemTableData data = reader.dataSet();
    reader.expectEnd();
    return data;
}

QList<TMemTableData> readFdbsDataSets(const QJsonValue &json)
{
    // The temporary bytes from jsonTextOf live until the reader returns.
    return readFdbsDataSets(QByteArrayView(jsonTextOf(json)));
}

QList<TMemTableData> readFdbsDataSets(QByteArrayView jsonText)
{
    return FdbsReader(jsonText).dataSets();
}

// nullopt means the answer has another form and should be read the general way.
std::optional<QList<TMemTableData>> readFdbsResultAnswer(QByteArrayView answer)
{
    return FdbsReader(answer).resultAnswer();
}

// Writes one table. Each row carries only its RowID (the row's index) and an Original object
// holding the non-null cells. A row shorter than the columns writes only the cells it has.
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
    // Replaces columns and rows inside the reset, and the name index is rebuilt before
    // endResetModel so that views never see a stale index.
    m_data = data;
    rebuildIndex();
    endResetModel();
}

void TMemTable::appendData(const TMemTableData &data)
{
    // An empty table takes on the incoming columns as they are.
    if (m_data.columns.isEmpty()) {
        loadData(data);
        return;
    }
    // With no rows there is nothing to insert, and beginInsertRows with last below first would be
    // invalid.
    if (data.rows.isEmpty())
        return;
    // Map the incoming columns onto ours once, then copy row by row.
    QList<int> source(m_data.columns.size(), -1);
    // Incoming columns are matched to ours by folded name. Our columns the incoming data lacks
    // stay null, and its extra columns are dropped: ours [Id, Name] against incoming [NAME, Code]
    // gives source [-1, 0].
    for (int c = 0; c < m_data.columns.size(); ++c)
        source[c] = data.columnIndex(m_data.columns.at(c).name);

    const int first = int(m_data.rows.size());
    // The columns do not change here, so m_columnByName stays valid without a rebuild.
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
    // An empty TMemTableData removes both rows and columns.
    loadData({});
}

int TMemTable::fieldByName(const QString &name) const
{
    // Hash lookup by folded name; -1 when the name is unknown.
    return m_columnByName.value(key(name), -1);
}

QVariant TMemTable::value(int row, const QString &column) const
{
    return value(row, fieldByName(column));
}

QVariant TMemTable::value(int row, int column) const
{
    // Out-of-range rows or columns give an invalid QVariant, not an assert.
    if (row < 0 || row >= m_data.rows.size() || column < 0 || column >= m_data.columns.size())
        return {};
    return m_data.rows.at(row).value(column);
}

int TMemTable::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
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
        // Numeric columns are aligned right; other types use the view's default.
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
    // Vertical headers are 1-based row numbers.
    return section + 1;
}

void TMemTable::rebuildIndex()
{
    m_columnByName.clear();
    // A later column with the same folded name replaces the earlier one in the index.
    for (int c = 0; c < m_data.columns.size(); ++c)
        m_columnByName.insert(key(m_data.columns.at(c).name), c);
}
