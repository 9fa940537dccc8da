#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The program's version block: a translation list of (language, code page)
// pairs and string tables keyed by "\StringFileInfo\LLLLCCCC\Key". Linux has
// no version resources, so the build compiles one in (see versionResource()).
struct VersionResource
{
    QByteArray translation; // pairs of little-endian 16-bit language and code page
    QHash<QString, QString> strings;
};

// The block the build carries: Turkish (041F), code page 1254 (04E6), the
// file version from the build's version number.
const VersionResource &programVersionResource();

// Looks Key up under the first translation of the block; empty when the
// translation list is missing or too short, or the key is absent.
QString readVersionString(const VersionResource &resource, const QString &Key);

// ReadVersionString("FileVersion") gives the client's version, e.g. "1.0.0.0".
QString ReadVersionString(const QString &Key);
