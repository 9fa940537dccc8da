/*
 * Reads the first entry of an in-memory ZIP archive. It finds the end record by scanning
 * backwards, then walks the central directory, checking every entry's name and sizes against the
 * limits. It then reads the first entry's local header, copies or inflates its data and checks its
 * CRC. Each read goes through Reader, whose bounds check turns an out-of-range offset or size into
 * a SharedError instead of a read past the buffer.
 */
#include "ZipReader.h"

#include "SharedError.h"

#include <QList>
#include <zlib.h>

namespace {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;
// These are the fixed parts of the end record, a central header and a local header, before their
// variable-length name, extra and comment fields.
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kLocalSize = 30;

[[noreturn]] void fail(const QString &detail)
{
    throw SharedError(QStringLiteral("Sıkıştırılmış belge okunamadı: ") + detail);
}

struct Reader
{
    const QByteArray &data;

    void need(qint64 pos, qint64 size) const
    {
        // size is compared with what remains after pos instead of adding the two, so large header
        // values cannot overflow the sum.
        if (pos < 0 || size < 0 || pos > data.size() || size > data.size() - pos)
            fail(QStringLiteral("arşiv eksik ya da bozuk."));
    }
    quint16 u16(qint64 pos) const
    {
        need(pos, 2);
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + pos);
        // ZIP fields are little-endian and are assembled byte by byte, so the host byte order does
        // not matter.
        return quint16(p[0] | (p[1] << 8));
    }
    quint32 u32(qint64 pos) const
    {
        need(pos, 4);
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + pos);
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }
};

struct Entry
{
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
    quint32 localOffset = 0;
};

qint64 findEndRecord(const Reader &r)
{
    const qint64 size = r.data.size();
    if (size < kEndSize)
        fail(QStringLiteral("arşiv eksik ya da bozuk."));
    // A comment of up to 0xFFFF bytes may follow the end record, so the search goes back no
    // further than that.
    const qint64 lowest = qMax<qint64>(0, size - kEndSize - 0xFFFF);
    for (qint64 pos = size - kEndSize; pos >= lowest; --pos) {
        // A candidate counts only when its comment length reaches exactly the end of the buffer.
        // This rejects signature bytes that happen to appear inside data or a comment.
        if (r.u32(pos) == kEndSig && pos + kEndSize + r.u16(pos + 20) == size)
            return pos;
    }
    fail(QStringLiteral("ZIP arşivi değil."));
}

QList<Entry> readCentralDirectory(const Reader &r, const ZipLimits &limits)
{
    const qint64 end = findEndRecord(r);
    const quint16 disk = r.u16(end + 4);
    const quint16 count = r.u16(end + 10);
    const quint32 cdSize = r.u32(end + 12);
    const quint32 cdOffset = r.u32(end + 16);
    // Multi-disk archives and the all-ones ZIP64 markers are refused.
    if (disk != 0 || count == 0xFFFF || cdOffset == 0xFFFFFFFF)
        fail(QStringLiteral("desteklenmeyen arşiv biçimi."));
    if (count == 0)
        fail(QStringLiteral("arşiv boş."));
    if (count > limits.maxEntries)
        fail(QStringLiteral("arşivde çok fazla dosya var."));
    // The directory must lie wholly before the end record. The sum is taken in 64 bits.
    if (qint64(cdOffset) + cdSize > end)
        fail(QStringLiteral("arşiv eksik ya da bozuk."));

    QList<Entry> entries;
    qint64 pos = cdOffset;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        if (r.u32(pos) != kCentralSig)
            fail(QStringLiteral("arşiv eksik ya da bozuk."));
        Entry e;
        e.flags = r.u16(pos + 8);
        e.method = r.u16(pos + 10);
        e.crc = r.u32(pos + 16);
        e.compressedSize = r.u32(pos + 20);
        e.uncompressedSize = r.u32(pos + 24);
        const quint16 nameLength = r.u16(pos + 28);
        const quint16 extraLength = r.u16(pos + 30);
        const quint16 commentLength = r.u16(pos + 32);
        e.localOffset = r.u32(pos + 42);
        r.need(pos + kCentralSize, nameLength);
        const QByteArray rawName = r.data.mid(pos + kCentralSize, nameLength);
        // Flag bit 11 marks a UTF-8 name; otherwise the name is read as Latin-1.
        e.name = (e.flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        if (!IsSafeZipEntryName(e.name))
            fail(QStringLiteral("geçersiz dosya adı: ") + e.name);
        if (e.compressedSize == 0xFFFFFFFF || e.uncompressedSize == 0xFFFFFFFF)
            fail(QStringLiteral("desteklenmeyen arşiv biçimi."));
        // The cap covers the declared sizes of all entries, not only the first, and is checked
        // before anything is inflated.
        total += e.uncompressedSize;
        if (total > limits.maxUncompressedBytes)
            fail(QStringLiteral("açılan içerik çok büyük."));
        entries.append(e);
        // The next header follows this header's three variable-length fields.
        pos += kCentralSize + nameLength + extraLength + commentLength;
    }
    return entries;
}

QByteArray inflateRaw(const QByteArray &input, quint32 expected)
{
    // The buffer is sized from the declared size, so inflate cannot write beyond it.
    QByteArray out(qsizetype(expected), Qt::Uninitialized);
    z_stream zs{};
    // Negative window bits select raw deflate with no zlib header, as ZIP entries store it.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        fail(QStringLiteral("açma başlatılamadı."));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    zs.avail_in = uInt(input.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    // Filled to the declared size but not finished: the header lies about the size.
    if (rc != Z_STREAM_END && zs.avail_out == 0 && expected > 0) {
        inflateEnd(&zs);
        fail(QStringLiteral("içerik bildirilen boyuttan büyük."));
    }
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // The output must be exactly the declared size, so a stream that ends short fails here.
    if (rc != Z_STREAM_END || produced != expected)
        fail(QStringLiteral("içerik bozuk."));
    return out;
}

} // namespace

bool IsSafeZipEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // A ':' as the second character marks a drive such as C:, so any such name is refused.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    if (name.contains(QChar(0)))
        return false;
    // Backslashes also count as separators, so "a\..\b" is refused along with "a/../b".
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

QByteArray ReadFirstZipEntry(const QByteArray &archive, const ZipLimits &limits, QString *entryName)
{
    const Reader r{archive};
    const QList<Entry> entries = readCentralDirectory(r, limits);
    const Entry &e = entries.first();
    if (e.flags & 0x1)
        fail(QStringLiteral("şifreli arşivler desteklenmiyor."));
    // The ratio uses integer division. For example, 1000 declared bytes from 5 compressed gives
    // 200, which passes at the default of 200, while 201 fails. A zero compressed size with
    // content is refused outright.
    if (e.uncompressedSize > 0 && (e.compressedSize == 0 || e.uncompressedSize / e.compressedSize > quint32(limits.maxRatio)))
        fail(QStringLiteral("sıkıştırma oranı kabul edilemez."));

    const qint64 local = e.localOffset;
    if (r.u32(local) != kLocalSig)
        fail(QStringLiteral("arşiv eksik ya da bozuk."));
    // The data start uses the local header's own name and extra lengths, which may differ from the
    // central directory's.
    const qint64 dataStart = local + kLocalSize + r.u16(local + 26) + r.u16(local + 28);
    r.need(dataStart, e.compressedSize);
    const QByteArray packed = archive.mid(dataStart, e.compressedSize);

    QByteArray content;
    if (e.method == 0) {
        // Method 0 stores the data unchanged, so both sizes must agree.
        if (e.compressedSize != e.uncompressedSize)
            fail(QStringLiteral("arşiv eksik ya da bozuk."));
        content = packed;
    } else if (e.method == 8) {
        content = inflateRaw(packed, e.uncompressedSize);
    } else {
        fail(QStringLiteral("desteklenmeyen sıkıştırma yöntemi."));
    }
    // For either method, the CRC of the content is compared with the central directory's value.
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    if (crc != e.crc)
        fail(QStringLiteral("içerik bozuk (CRC)."));
    if (entryName)
        *entryName = e.name;
    return content;
}
