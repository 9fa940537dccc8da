#pragma once

#include <QByteArray>
#include <QString>

// In-memory reader of the first entry of a ZIP archive (stored or deflated).
// Archives from outside are untrusted: the caps below bound what one can cost.
struct ZipLimits
{
    int maxEntries = 64;
    qint64 maxUncompressedBytes = 64ll * 1024 * 1024; // over all entries
    int maxRatio = 200;                                // uncompressed : compressed
};

// Returns the first entry's bytes; throws SharedError when the archive is
// damaged, encrypted, ZIP64, or breaks a cap, or when an entry name is unsafe.
QByteArray ReadFirstZipEntry(const QByteArray &archive, const ZipLimits &limits = {}, QString *entryName = nullptr);

// Entry names must stay inside the archive: relative, no "..", no drive.
bool IsSafeZipEntryName(const QString &name);
