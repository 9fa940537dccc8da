/*
 * Builds an in-memory version block once and looks strings up in it as a version resource is
 * queried: the first translation's language and code page pick the sub-block path, and the key
 * completes it. When the build does not define QELT_VERSION, the version strings come out empty.
 */
#include "VersionResource.h"

#ifndef QELT_VERSION
#define QELT_VERSION ""
#endif

namespace {

// Four upper-case hex digits, zero-padded: 0x41F gives "041F".
QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString subBlock(quint16 language, quint16 codePage, const QString &key)
{
    return QStringLiteral("\\StringFileInfo\\") + hex4(language) + hex4(codePage) + QLatin1Char('\\') + key;
}

} // namespace

const VersionResource &programVersionResource()
{
    // The lambda runs on the first call only; every later call returns the same object.
    static const VersionResource resource = [] {
        VersionResource r;
        const quint16 language = 0x041F;
        const quint16 codePage = 0x04E6;
        // Low byte first, as readVersionString expects when it rebuilds the 16-bit values.
        r.translation.append(char(language & 0xFF)).append(char(language >> 8));
        r.translation.append(char(codePage & 0xFF)).append(char(codePage >> 8));
        const QString version = QStringLiteral(QELT_VERSION);
        r.strings.insert(subBlock(language, codePage, QStringLiteral("FileVersion")), version);
        r.strings.insert(subBlock(language, codePage, QStringLiteral("ProductVersion")), version);
        r.strings.insert(subBlock(language, codePage, QStringLiteral("ProductName")),
                         QStringLiteral("Qelt Enterprise Studio"));
        r.strings.insert(subBlock(language, codePage, QStringLiteral("FileDescription")),
                         QStringLiteral("Qelt Business Velstor Suite"));
        return r;
    }();
    return resource;
}

QString readVersionString(const VersionResource &resource, const QString &Key)
{
    if (resource.translation.size() < 4)
        return {};
    // Going through quint8 keeps a byte above 0x7F from sign-extending into the high bits.
    const auto byte = [&](int i) { return quint16(quint8(resource.translation.at(i))); };
    const quint16 language = quint16(byte(0) | (byte(1) << 8));
    const quint16 codePage = quint16(byte(2) | (byte(3) << 8));
    return resource.strings.value(subBlock(language, codePage, Key));
}

QString ReadVersionString(const QString &Key)
{
    return readVersionString(programVersionResource(), Key);
}
