#pragma once

// Pictures of print layouts: kept on the server under "IMG" + FileID + file
// name, and copied into the program's own cache folder the first time a
// layout needs them. Names are checked before any file is read or written.

#include "PrintLayout.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <functional>
#include <optional>

class PictureCache
{
public:
    // Asks the server for a stored file; nullopt when that failed (the
    // fetcher has told the user why).
    using Fetch = std::function<std::optional<QByteArray>(const QString &storeName)>;
    // Tells the user about a picture that cannot be used.
    using Report = std::function<void(const QString &message)>;

    static constexpr qint64 MaxPictureBytes = 4 * 1024 * 1024;
    // The decoded pictures one cache keeps at most; past it the oldest go.
    static constexpr qint64 MaxCachedBytes = 256ll * 1024 * 1024;

    PictureCache(Fetch fetch, Report report);

    // The folder of the cached pictures (created when missing).
    static QString folder();
    // The cached copy of a stored name; empty for a name that is not safe.
    static QString localPath(const QString &storeName);
    // Writes bytes as the cached copy of a stored name (atomically); false on failure.
    static bool store(const QString &storeName, const QByteArray &bytes, QString *error = nullptr);

    // The picture, from the cache, or fetched into it when missing; a null
    // image (after a report) when it cannot be had. With a drawn size, a
    // larger picture is decoded no larger than that (a 5000 × 5000 px
    // picture drawn in a small box takes the box's memory, not 100 MB).
    // Each name and size is decoded once per cache object, while it fits
    // in MaxCachedBytes.
    QImage image(const LayoutPicture &picture, QSize drawnSize = {});
    // Bytes of the decoded pictures kept now.
    qint64 cachedBytes() const { return m_bytes; }

    // The fetch used by the windows: getFile of the service, failures
    // reported through the service-call helper.
    static Fetch serviceFetch(class QWidget *window);

private:
    QImage load(const QString &storeName, QSize drawnSize);
    void keep(const QString &key, const QImage &image);

    Fetch m_fetch;
    Report m_report;
    QHash<QString, QImage> m_images;
    QStringList m_order; // keys, oldest first
    qint64 m_bytes = 0;
};

// Reads a picture file with caps on its size and dimensions; a null image
// and *error when it is not a picture we accept. With a valid maxSize, a
// larger picture is decoded at most that wide and high.
QImage readPictureFile(const QString &path, QString *error, QSize maxSize = {});
