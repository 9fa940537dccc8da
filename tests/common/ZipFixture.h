#pragma once

// ZIP archives made in memory for the tests of the archive reader and of the
// e-invoice packages: stored or deflated entries, and sizes that lie on request.

#include <QByteArray>
#include <QList>
#include <QString>
#include <zlib.h>

namespace ziptest {

struct ZipEntrySpec
{
    QByteArray name;
    QByteArray data;
    bool deflate = true;
    qint64 declaredSize = -1; // -1: the true size
};

inline void put16(QByteArray &out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// `data` deflated; windowBits as deflateInit2 takes them: raw (the default, as
// in ZIP entries), zlib-wrapped (MAX_WBITS) or gzip (MAX_WBITS + 16).
inline QByteArray deflated(const QByteArray &data, int windowBits = -MAX_WBITS)
{
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A plain ZIP archive as the e-invoice service sends them.
inline QByteArray makeZip(const QList<ZipEntrySpec> &entries)
{
    QByteArray archive, central;
    for (const ZipEntrySpec &e : entries) {
        const QByteArray packed = e.deflate ? deflated(e.data) : e.data;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        const quint32 size = quint32(e.declaredSize < 0 ? e.data.size() : e.declaredSize);
        const quint32 offset = quint32(archive.size());
        auto header = [&](QByteArray &out, bool isCentral) {
            put32(out, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral)
                put16(out, 20);
            put16(out, 20);
            put16(out, 0);
            put16(out, e.deflate ? 8 : 0);
            put32(out, 0);
            put32(out, crc);
            put32(out, quint32(packed.size()));
            put32(out, size);
            put16(out, quint16(e.name.size()));
            put16(out, 0);
            if (isCentral) {
                put16(out, 0);
                put16(out, 0);
                put16(out, 0);
                put32(out, 0);
                put32(out, offset);
            }
            out.append(e.name);
        };
        header(archive, false);
        archive.append(packed);
        header(central, true);
    }
    const quint32 cdOffset = quint32(archive.size());
    archive.append(central);
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint16(entries.size()));
    put16(archive, quint16(entries.size()));
    put32(archive, quint32(central.size()));
    put32(archive, cdOffset);
    put16(archive, 0);
    return archive;
}

inline QString base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

} // namespace ziptest
