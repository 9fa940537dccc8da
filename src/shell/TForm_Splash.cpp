/*
 * Start-up splash that shows the version on its background picture, reveals six step pictures with
 * timed waits, and can replace the client with a downloaded updater. CheckUpdate asks the service
 * for a newer client under a shortened time-out; DoUpdate then downloads the updater and its
 * signature, checks the signature, writes a hand-off INI and the updater into the temp folder and
 * starts it through a replaceable launcher. Every wait runs a local event loop that excludes user
 * input, so the window keeps painting while clicks and keys are held back.
 */
#include "TForm_Splash.h"

#include "AppSettings.h"
#include "widgets/Dialogs.h"
#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "ShellPictures.h"
#include "StartUp.h"
#include "UpdateSignature.h"
#include "VersionResource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace {

// Download cap of 256 MiB (268,435,456 bytes); a transfer that reports more, received or
// announced, is aborted.
const qint64 kMaxUpdaterBytes = 256ll * 1024 * 1024;
const char *const kHandOffFile = "ClientUpdater_.ini";
const char *const kLocalUpdater = "ClientUpdater_.exe";

// Function-local static so setLauncher replaces the starter for every later call; the default
// starts the program detached with no arguments and gives whether it started.
TForm_Splash::Launcher &launcher()
{
    static TForm_Splash::Launcher start = [](const QString &program) {
        return QProcess::startDetached(program, {});
    };
    return start;
}

// Waits without taking user input; paint and timer events still run.
void waitMs(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString withTrailingSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

} // namespace

TForm_Splash::TForm_Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TForm_Splash"));
    setFixedSize(692, 398);
    setAttribute(Qt::WA_DeleteOnClose, false);

    PanelMain = new QWidget(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setGeometry(rect());
    PanelMain->setAutoFillBackground(true);
    QPalette pal = PanelMain->palette();
    pal.setColor(QPalette::Window, QColor(16, 38, 84));
    PanelMain->setPalette(pal);

    m_picture = ShellPictures::splashBackground();
    ImageSplash = new QLabel(PanelMain);
    ImageSplash->setObjectName(QStringLiteral("ImageSplash"));
    ImageSplash->setGeometry(1, 1, 685, 391);

    for (int i = 0; i < 6; ++i) {
        auto *image = new QLabel(PanelMain);
        image->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        // The pictures sit in a row 54 pixels apart: x runs 9, 63, 117, 171, 225, 279, each 48
        // wide with a 6-pixel gap.
        image->setGeometry(9 + 54 * i, 320, 48, 48);
        image->setPixmap(ShellPictures::splashStep(i + 1));
        image->hide();
        Images[size_t(i)] = image;
    }

    ProgressBar = new QProgressBar(PanelMain);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(432, 369, 248, 17);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    drawOnPicture(QStringLiteral("v") + ReadVersionString(QStringLiteral("FileVersion")), QPoint(583, 111), 12);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

const std::array<int, 7> &TForm_Splash::animationWaits()
{
    // Index i is the wait before Image(i+1) and index 6 the pause after the last; a full slow run
    // lasts about 5599 ms.
    static const std::array<int, 7> waits{500, 900, 1100, 800, 600, 999, 700};
    return waits;
}

void TForm_Splash::setLauncher(Launcher start)
{
    launcher() = std::move(start);
}

QString TForm_Splash::tempFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

void TForm_Splash::drawOnPicture(const QString &text, const QPoint &at, int pointSize)
{
    QPainter painter(&m_picture);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(pointSize);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::yellow);
    // The point is the text's top-left corner.
    painter.drawText(QRect(at - QPoint(1, 1), QSize(m_picture.width() - at.x(), 40)), Qt::AlignLeft | Qt::AlignTop,
                     text);
    painter.end();
    // Drawing changes the kept pixmap, so every earlier text stays on it; the label gets the new
    // copy afterwards.
    ImageSplash->setPixmap(m_picture);
}

void TForm_Splash::playAnimation(bool fast)
{
    const auto &waits = animationWaits();
    for (size_t i = 0; i < Images.size(); ++i) {
        waitMs(fast ? 0 : waits[i]);
        Images[i]->show();
        // Events are processed after each picture so it is painted before the next wait starts.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    waitMs(fast ? 0 : waits[6]);
}

bool TForm_Splash::CheckUpdate()
{
    // A hung service must not hold the splash for the full transfer time-out.
    const int usualTimeout = protocolConfig().timeoutMs;
    // The time-out is lowered only when the start-up limit is shorter, and the guard puts the
    // usual value back on every exit, the exception path included.
    protocolConfig().timeoutMs = qMin(usualTimeout, StartUp::kStartUpTimeoutMs);
    const auto restore = qScopeGuard([usualTimeout] { protocolConfig().timeoutMs = usualTimeout; });
    try {
        const QString version = ReadVersionString(QStringLiteral("FileVersion"));
        return GetVelstorService()->checkForUpdate(version);
    } catch (...) {
        return false; // no answer, a fault or a missing version: start normally
    }
}

bool TForm_Splash::writeHandOffFile()
{
    const QString path = QDir(tempFolder()).filePath(QString::fromLatin1(kHandOffFile));
    QFile::remove(path);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // QSaveFile writes to a temporary file and renames it on commit, so the hand-off file never
    // appears half written; commit's result is the return value.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString text = QStringLiteral("[SETTINGS]\nAppFolder=%1\nAppFileName=%2\n")
                             .arg(withTrailingSeparator(program.absolutePath()), program.fileName());
    file.write(text.toUtf8());
    return file.commit();
}

QByteArray TForm_Splash::download(const QString &url, bool showProgress, bool *ok)
{
    *ok = false;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Always from the server, never from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    // A server that stops sending must not hold the start-up forever.
    request.setTransferTimeout(protocolConfig().timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                     [this, reply, showProgress](qint64 received, qint64 total) {
                         // Both the received count and the announced total are tested, so an
                         // oversized body is stopped early; the abort ends the reply with an error
                         // and ok stays false.
                         if (received > kMaxUpdaterBytes || total > kMaxUpdaterBytes)
                             reply->abort();
                         // Qt reports an unknown total as -1, which moves nothing; values are
                         // clamped to INT_MAX because the bar holds int.
                         if (showProgress && total > 0) {
                             ProgressBar->setMaximum(int(qMin<qint64>(total, INT_MAX)));
                             ProgressBar->setValue(int(qMin<qint64>(received, INT_MAX)));
                         }
                     });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray body = reply->readAll();
    // ok needs both no network error and HTTP 200; the body is returned even when ok is false, so
    // callers must test ok first.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    *ok = reply->error() == QNetworkReply::NoError && status == 200;
    reply->deleteLater();
    return body;
}

bool TForm_Splash::DoUpdate()
{
    m_updateFailed = false;
    const AppSettings &settings = appSettings();
    const QString localUpdater = QDir(tempFolder()).filePath(QString::fromLatin1(kLocalUpdater));
    QFile::remove(QDir(tempFolder()).filePath(QString::fromLatin1(kHandOffFile))); // a stale one is never reused
    // Every failure sets the flag, hides the bar, reports and still returns true, so the caller
    // ends the program either way and tells the cases apart through updateFailed.
    const auto failed = [this]() {
        m_updateFailed = true;
        ProgressBar->hide();
        Dialogs::error(this, QStringLiteral("Hata!!!"),
                       QStringLiteral("Güncelleme başarısız program kapanacak lütfen sistem yöneticisiyle "
                                      "temasa geçiniz!"));
        return true;
    };

    // An old updater that cannot be removed stops the update, so a stale file is never started in
    // its place.
    if (QFileInfo::exists(localUpdater) && !QFile::remove(localUpdater))
        return failed();

    ProgressBar->setValue(0);
    ProgressBar->show();
    drawOnPicture(QStringLiteral("Güncellemeler Kontrol Ediliyor..."), QPoint(434, 352), 10);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    bool ok = false;
    const QByteArray program = download(settings.updaterUrl(), true, &ok);
    if (!ok || program.isEmpty())
        return failed();
    const QByteArray signature = download(settings.updaterSignatureUrl(), false, &ok);
    // An updater runs only when its detached signature checks out.
    if (!ok || !verifyUpdateSignature(program, signature, settings.updaterPublicKey()))
        return failed();

    // Only a verified updater gets its hand-off file: nothing is left for
    // an updater that may not run.
    if (!writeHandOffFile())
        Dialogs::error(this, QStringLiteral("Hata!!!"), QStringLiteral("Ayarlar oluşturulamadı!"));
    QSaveFile file(localUpdater);
    // The written byte count is compared with the size, so a short write fails the update as much
    // as an open or commit error.
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size() || !file.commit())
        return failed();
    QFile::setPermissions(localUpdater, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ProgressBar->hide();

    // The user sees what happens before the program gives way to the updater.
    drawOnPicture(QStringLiteral("Güncelleme yükleniyor, program yeniden başlayacak..."), QPoint(434, 352), 10);
    showForHandOver();
    if (!launcher()(localUpdater))
        return failed();
    return true;
}

void TForm_Splash::showForHandOver()
{
    if (!isVisible())
        show();
    raise();
    // Long enough to be read; the window manager maps the splash meanwhile.
    QElapsedTimer shown;
    shown.start();
    // With the default 1500 ms this is about 30 waits of 50 ms, each letting painting run.
    while (shown.elapsed() < kHandOverMs)
        waitMs(50);
}
