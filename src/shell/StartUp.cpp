#include "StartUp.h"

#include "AppSettings.h"
#include "BusyWindow.h"
#include "Keyboard.h"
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

#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QUrl>

#include <csignal>
#include <memory>
#include <sys/socket.h>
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

// SIGTERM and SIGINT end the program the way closing it does: the event loop
// ends and the session is logged out on the server. The handler only writes a
// byte; the rest happens on the GUI thread.
class TerminationSignals
{
public:
    TerminationSignals()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [] {
            char byte = 0;
            if (::read(s_fds[1], &byte, 1) == 1)
                requestProgramEnd(0);
        });
        struct sigaction action = {};
        action.sa_handler = &TerminationSignals::onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &m_oldTerm);
        ::sigaction(SIGINT, &action, &m_oldInt);
        m_installed = true;
    }
    ~TerminationSignals()
    {
        if (!m_installed)
            return;
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        m_notifier.reset();
        ::close(s_fds[0]);
        ::close(s_fds[1]);
    }
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    static void onSignal(int)
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(s_fds[0], &byte, 1);
    }

    static inline int s_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldTerm = {};
    struct sigaction m_oldInt = {};
    bool m_installed = false;
};

} // namespace

void setReachabilityOverride(std::optional<QNetworkInformation::Reachability> reachability)
{
    reachabilityOverride() = reachability;
}

static bool serviceAnswers(int timeoutMs)
{
    const QUrl url(protocolConfig().serviceUrl);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)));
    return socket.waitForConnected(timeoutMs);
}

bool internetConnectionDetected()
{
    QNetworkInformation::Reachability reachability = QNetworkInformation::Reachability::Unknown;
    if (reachabilityOverride())
        reachability = *reachabilityOverride();
    else if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend())
        reachability = QNetworkInformation::instance()->reachability();
    if (reachability != QNetworkInformation::Reachability::Unknown)
        return reachability != QNetworkInformation::Reachability::Disconnected;
    // The platform cannot tell (on Linux often no backend at all): ask the
    // service itself whether it can be reached.
    return serviceAnswers(kStartUpTimeoutMs);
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
    // Data capitals end with the program (they never reach the system's keyboard).
    const auto noCapitals = qScopeGuard([] { SetDataCapitals(false); });
    if (!internetConnectionDetected()) {
        Dialogs::error(nullptr, QStringLiteral("Hata!!!"),
                       QStringLiteral("Internet bağlantısı algılanamadı, Qelt Enterprise Studio kapanacak!"));
        return 1;
    }
    resetProgramEndRequest();

    bool updateTaken = false;
    bool updateFailed = false;
    {
        auto splash = std::make_unique<TForm_Splash>();
        splash->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        trace(QStringLiteral("splash shown after %1 ms").arg(msSinceProcessStart()));
        if (hooks.splashShown)
            hooks.splashShown(splash.get());
        if (splash->CheckUpdate()) {
            updateTaken = splash->DoUpdate();
            updateFailed = splash->updateFailed();
        }
        if (!updateTaken) {
            splash->playAnimation(appSettings().splashFast());
            saveScreenshot(splash.get(), QStringLiteral("splash.png"));
        }
        splash->close();
    }
    if (updateTaken)
        return updateFailed ? 1 : 0; // a refused update is a failed start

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
    const TerminationSignals signalsEndProgram;
    const int exitCode = programEndRequested() ? 0 : app.exec();
    // Ending from the forced password change (or any other way than closing
    // the main window) must not leave the session open on the server, nor a
    // check thread that could still post to the main window.
    session.Logout();
    return exitCode;
}

} // namespace StartUp
