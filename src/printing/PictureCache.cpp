/*
 * Supplies decoded pictures for print layouts from three levels: decoded images in memory, picture
 * files in a cache folder, and whatever the Fetch function returns. image looks in memory under a
 * key built from the store name and the drawn size. load falls back to the file on disk and then
 * to a fetch, which store writes to disk first. keep holds results within a byte budget, dropping
 * the oldest entries first. Errors go to the Report function rather than being returned.
 */
#include "PictureCache.h"

#include "IVelstor.h"
#include "ServiceCall.h"
#include "TUserSession.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int kMaxPictureSide = 10000;

} // namespace

QImage readPictureFile(const QString &path, QString *error, QSize maxSize)
{
    const QFileInfo info(path);
    // The file size is checked before any decoding takes place.
    if (info.size() > PictureCache::MaxPictureBytes) {
        *error = QStringLiteral("Resim dosyası çok büyük: %1").arg(info.fileName());
        return {};
    }
    QImageReader reader(path);
    // The size comes from the file's header. When the format does not report it, the size is
    // invalid and both size checks are skipped.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        *error = QStringLiteral("Resmin boyutları çok büyük: %1").arg(info.fileName());
        return {};
    }
    // Each side is clamped on its own: a 1200x500 picture with a limit of 800x600 is decoded at
    // 800x500.
    if (size.isValid() && maxSize.isValid() && !maxSize.isEmpty()
        && (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.boundedTo(maxSize));
    QImage image = reader.read();
    if (image.isNull())
        *error = QStringLiteral("Resim okunamadı: %1 (%2)").arg(info.fileName(), reader.errorString());
    return image;
}

PictureCache::PictureCache(Fetch fetch, Report report) : m_fetch(std::move(fetch)), m_report(std::move(report)) {}

QString PictureCache::folder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/print-pictures");
    // The folder is created on every call, so it exists before store writes into it.
    QDir().mkpath(dir);
    return dir;
}

QString PictureCache::localPath(const QString &storeName)
{
    // A name that fails the check yields an empty path, which callers treat as a refusal.
    if (!isSafePictureStoreName(storeName))
        return {};
    return folder() + QLatin1Char('/') + storeName;
}

bool PictureCache::store(const QString &storeName, const QByteArray &bytes, QString *error)
{
    const QString path = localPath(storeName);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Geçersiz resim adı: %1").arg(storeName.left(80));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written picture under that name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Resim önbelleğe yazılamadı: %1 (%2)").arg(storeName, file.errorString());
        return false;
    }
    return true;
}

QImage PictureCache::image(const LayoutPicture &picture, QSize drawnSize)
{
    const QString name = pictureStoreName(picture);
    if (name.isEmpty()) {
        m_report(QStringLiteral("Geçersiz resim adı: %1").arg(fileNamePart(picture.fullFileName).left(80)));
        return {};
    }
    // The same picture drawn at two sizes is kept twice, for example as "a.png@200x100" and
    // "a.png@400x200". With no drawn size, the key is the bare name.
    const QString key = drawnSize.isValid() ? QStringLiteral("%1@%2x%3").arg(name).arg(drawnSize.width()).arg(drawnSize.height()) : name;
    const auto known = m_images.constFind(key);
    if (known != m_images.constEnd())
        return *known;
    const QImage loaded = load(name, drawnSize);
    // A failed load is kept too, as a null image of zero bytes, so later lookups of that key
    // return null without a new fetch.
    keep(key, loaded);
    return loaded;
}

// Keeps a decoded picture, letting the oldest go while the cache would
// hold more than MaxCachedBytes; one larger than that on its own is not kept.
void PictureCache::keep(const QString &key, const QImage &image)
{
    const qint64 bytes = image.sizeInBytes();
    if (bytes > MaxCachedBytes)
        return;
    // Entries leave in the order they were added; a later lookup does not move an entry.
    while (!m_order.isEmpty() && m_bytes + bytes > MaxCachedBytes) {
        m_bytes -= m_images.take(m_order.takeFirst()).sizeInBytes();
    }
    m_images.insert(key, image);
    m_order.append(key);
    m_bytes += bytes;
}

QImage PictureCache::load(const QString &storeName, QSize drawnSize)
{
    const QString path = localPath(storeName);
    // Only a missing file is fetched; a file already in the folder is used as it is.
    if (!QFileInfo::exists(path)) {
        const std::optional<QByteArray> bytes = m_fetch ? m_fetch(storeName) : std::nullopt;
        if (!bytes)
            return {};
        // Oversized downloads are refused before anything is written to disk.
        if (bytes->size() > MaxPictureBytes) {
            m_report(QStringLiteral("Resim dosyası çok büyük: %1").arg(storeName));
            return {};
        }
        QString error;
        if (!store(storeName, *bytes, &error)) {
            m_report(error);
            return {};
        }
    }
    QString error;
    // The picture is decoded from the file even right after a fetch, so both paths go through the
    // same size checks.
    QImage image = readPictureFile(path, &error, drawnSize);
    if (image.isNull())
        m_report(error);
    return image;
}

PictureCache::Fetch PictureCache::serviceFetch(QWidget *window)
{
    // callServiceFor runs with the captured window. A failed call gives nullopt, which load treats
    // as no picture.
    return [window](const QString &storeName) -> std::optional<QByteArray> {
        return callServiceFor(window, [&] { return GetVelstorService()->getFile(SessionToken(), storeName); });
    };
}
