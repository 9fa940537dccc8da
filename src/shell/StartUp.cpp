#include "StartUp.h"

#include "AppSettings.h"
#include "BusyWindow.h"
#include "widgets/Dialogs.h"
#include "ProgramExit.h"
#include "ProtocolConfig.h"
#include "ShellPictures.h"
#include "TForm_Main.h"
#include "TForm_Password.h"
#include "TForm_Splash.h"
#include "TUserSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <unistd.h>

namespace StartUp {

namespace {

std::optional<QNetworkInformation::Reachability> &reachabilityOverride()
{
    static std::optional<QNetworkInformation::Reachability> value;
    return value;
}

void trace(const QString &text)
{
    if (qEnvironmentVariableIsSet("QELT_STARTUP_TRACE"))
        QTextStream(stderr) << "[startup] " << text << '\n';
}

void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = appSettings().screenshotDir();
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name));
}

// Watches for the login dialog's first appearance (screenshot, trace, hook).
class LoginWatcher : public QObject
{
public:
    LoginWatcher(TForm_Password *dialog, std::function<void(TForm_Password *)> hook)
        : QObject(dialog), m_dialog(dialog), m_hook(std::move(hook))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            if (m_first) {
                m_first = false;
                trace(QStringLiteral("login dialog shown after %1 ms").arg(msSinceProcessStart()));
                QPointer<TForm_Password> dialog = m_dialog;
                QTimer::singleShot(50, m_dialog, [dialog] { saveScreenshot(dialog, QStringLiteral("login.png")); });
            }
            if (m_hook) {
                QPointer<TForm_Password> dialog = m_dialog;
                auto hook = m_hook;
                QTimer::singleShot(0, m_dialog, [dialog, hook] {
                    if (dialog)
                        hook(dialog);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm_Password *m_dialog;
    std::function<void(TForm_Password *)> m_hook;
    bool m_first = true;
};

} // namespace

void setReachabilityOverride(std::optional<QNetworkInformation::Reachability> reachability)
{
    reachabilityOverride() = reachability;
}

bool internetConnectionDetected()
{
    if (reachabilityOverride())
        return *reachabilityOverride() != QNetworkInformation::Reachability::Disconnected;
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true; // nothing can tell: assume connected
    const QNetworkInformation *info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool configureProtocol(QString *error)
{
    const AppSettings &settings = appSettings();
    ProtocolConfig &config = protocolConfig();
    config.serviceUrl = settings.serviceUrl();
    config.caFile = settings.caFile();
    // Called on the GUI thread only, around the outermost service exchange.
    config.busyBegin = [] { QApplication::setOverrideCursor(Qt::WaitCursor); };
    config.busyEnd = [] { QApplication::restoreOverrideCursor(); };
    return installTlsConfiguration(config.caFile, error);
}

qint64 msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray statText = stat.readAll();
    // Fields after the command name (which may hold blanks) start after ')'.
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble(); // field 22: starttime
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return qint64((upSeconds - startTicks / ticksPerSecond) * 1000.0);
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // /proc files report no size, so read to the end rather than test atEnd().
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int run(QApplication &app, const Hooks &hooks)
{
    if (!internetConnectionDetected()) {
        Dialogs::error(nullptr, QStringLiteral("Hata!!!"),
                       QStringLiteral("Internet bağlantısı algılanamadı, Qelt Enterprise Studio kapanacak!"));
        return 1;
    }
    resetProgramEndRequest();

    bool updateTaken = false;
    {
        auto splash = std::make_unique<TForm_Splash>();
        splash->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        trace(QStringLiteral("splash shown after %1 ms").arg(msSinceProcessStart()));
        if (hooks.splashShown)
            hooks.splashShown(splash.get());
        if (splash->CheckUpdate())
            updateTaken = splash->DoUpdate();
        if (!updateTaken) {
            splash->playAnimation(appSettings().splashFast());
            saveScreenshot(splash.get(), QStringLiteral("splash.png"));
        }
        splash->close();
    }
    if (updateTaken)
        return 0;

    // The application title; not the display name, which the desktop would
    // append to every window caption.
    app.setProperty("applicationTitle", QStringLiteral("Qelt Business Velstor Suite"));
    app.setWindowIcon(QIcon(ShellPictures::emblem(64)));
    TUserSession session;
    TForm_Main main(&session);
    TLoadingForm::instance();
    new LoginWatcher(main.passwordForm(), hooks.loginShown);
    QObject::connect(&main, &TForm_Main::loggedIn, &main, [&main, &hooks] {
        trace(QStringLiteral("logged in after %1 ms, VmRSS %2 KiB").arg(msSinceProcessStart()).arg(residentKiB()));
        QTimer::singleShot(100, &main, [&main] { saveScreenshot(&main, QStringLiteral("main.png")); });
        if (hooks.loggedIn)
            hooks.loggedIn(&main);
    });
    // Without a window manager (a bare X server) "maximised" is only a hint;
    // starting at the screen's size keeps the frame filling the screen there too.
    main.setGeometry(main.screen()->availableGeometry());
    main.showMaximized();
    const int exitCode = programEndRequested() ? 0 : app.exec();
    // Ending from the forced password change (or any other way than closing
    // the main window) must not leave the session open on the server, nor a
    // check thread that could still post to the main window.
    session.Logout();
    return exitCode;
}

} // namespace StartUp
