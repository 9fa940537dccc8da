#pragma once

// Pictures of print layouts: kept on the server under "IMG" + FileID + file
// name, and copied into the program's own cache folder the first time a
// layout needs them. Names are checked before any file is read or written.

#include "PrintLayout.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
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

    PictureCache(Fetch fetch, Report report);

    // The folder of the cached pictures (created when missing).
    static QString folder();
    // The cached copy of a stored name; empty for a name that is not safe.
    static QString localPath(const QString &storeName);
    // Writes bytes as the cached copy of a stored name (atomically); false on failure.
    static bool store(const QString &storeName, const QByteArray &bytes, QString *error = nullptr);

    // The picture, from the cache, or fetched into it when missing; a null
    // image (after a report) when it cannot be had. Each name is looked up
    // once per cache object.
    QImage image(const LayoutPicture &picture);

    // The fetch used by the windows: getFile of the service, failures
    // reported through the service-call helper.
    static Fetch serviceFetch(class QWidget *window);

private:
    QImage load(const QString &storeName);

    Fetch m_fetch;
    Report m_report;
    QHash<QString, QImage> m_images;
};

// Reads a picture file with caps on its size and dimensions; a null image
// and *error when it is not a picture we accept.
QImage readPictureFile(const QString &path, QString *error);
