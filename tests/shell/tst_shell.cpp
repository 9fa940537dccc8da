// The application shell against a real local service: start-up pieces, the
// login and password dialogs, the session check and the main window.

#include "AppSettings.h"
#include "widgets/Dialogs.h"
#include "IVelstor.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"
#include "ProgramExit.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "widgets/RecordComboBox.h"
#include "ServiceProcess.h"
#include "StartUp.h"
#include "TCustomerSelectForm.h"
#include "TForm_Main.h"
#include "TForm_Password.h"
#include "TForm_PasswordChange.h"
#include "TForm_Splash.h"
#include "TUserSession.h"
#include "VersionResource.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <openssl/evp.h>

#include <memory>

namespace {

// Runs action once a modal dialog of type T is on top; the dialog's own event
// loop is running then, so the action can drive it like a user.
QList<QPointer<QTimer>> &pendingWatches()
{
    // whenModal lists every timer it makes here, so cleanup can delete the ones whose dialog never
    // appeared. Entries are QPointers and turn null once a matched timer has deleted itself, so
    // cleanup never deletes a timer twice.
    static QList<QPointer<QTimer>> watches;
    return watches;
}

// Polls every 10 ms until the active modal widget is a T. The poll runs in whatever event loop is
// spinning at the time, including the dialog's own exec loop, so the action runs while the dialog
// is up and blocking whoever opened it. Each watch acts at most once. Arming a watch before the
// code that opens the dialog is what lets a test answer a dialog that would otherwise block it
// forever.
template <typename T> void whenModal(std::function<void(T *)> action)
{
    // The timer has no parent. It is freed by deleteLater once it matches, or by cleanup if it
    // never does.
    auto *timer = new QTimer;
    pendingWatches().append(timer);
    timer->setInterval(10);
    // The timer is also the context object, so the connection goes away with the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped and its deletion scheduled before the action runs. Actions spin
            // nested event loops (QTRY waits, further modal dialogs), and a timer still running
            // would match the same dialog again and rerun the action inside itself.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// Fills both edits and clicks Save. The click is handled synchronously, so by return the login
// attempt has run and any refusal is already in Dialogs::shown(); loginRefusedShowsServerMessage
// checks it straight after.
void typeLogin(TForm_Password *dialog, const QString &user, const QString &password)
{
    dialog->EditLoginUser->setText(user);
    dialog->EditPassword->setText(password);
    dialog->Button_Save->click();
}

// Exact-text filter over the messages Dialogs has recorded since the last clearShown. Callers
// count the matches, for example expecting the update failure message exactly once.
QList<Dialogs::Shown> shownWithText(const QString &text)
{
    QList<Dialogs::Shown> found;
    for (const Dialogs::Shown &shown : Dialogs::shown()) {
        if (shown.text == text)
            found.append(shown);
    }
    return found;
}

// Makes a fresh Ed25519 key pair for each instance, so each row of updateHandOff signs with a key
// no earlier row used. publicRaw holds the 32-byte raw public key that is handed to the program;
// key owns the private key and frees it with EVP_PKEY_free.
struct Keys
{
    QByteArray publicRaw;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> key{nullptr, EVP_PKEY_free};

    Keys()
    {
        // The return codes of the key-generation calls are not checked; the key is usable only if
        // every call succeeds.
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY *raw = nullptr;
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &raw);
        EVP_PKEY_CTX_free(ctx);
        key.reset(raw);
        // An Ed25519 raw public key is 32 bytes, so both the buffer and len start at that size.
        size_t len = 32;
        publicRaw.resize(32);
        EVP_PKEY_get_raw_public_key(raw, reinterpret_cast<unsigned char *>(publicRaw.data()), &len);
    }

    // Ed25519 is signed in one shot. EVP_DigestSignInit takes no digest for it, and EVP_DigestSign
    // over the whole buffer yields a 64-byte signature, which is why the output buffer and len
    // start at 64.
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray sig(64, 0);
        size_t len = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

} // namespace

// All test cases share one local service started in initTestCase. init and cleanup reset the
// per-test state (recorded messages, program-end request, session, pending modal watches) so every
// slot starts from the same point.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionString_data();
    void versionString();
    void settingsPrecedence_data();
    void settingsPrecedence();
    void secretsNeverFromTheFile();
    void offlineStartEndsBeforeAnyWindow();
    void updateCheck();
    void updateHandOff_data();
    void updateHandOff();

    void loginSuccessShowsUserAndRights();
    void loginRefusedShowsServerMessage();
    void elevenRefusalsEndTheProgram();
    void loginDialogSwallowsAltF4AndEscape();
    void loginDialogEnterKeys_data();
    void loginDialogEnterKeys();
    void forcedPasswordChange();
    void forcedPasswordChangeCancelEndsProgram();
    void programEndLogsOut();
    void rightsHideMenuItems();
    void sessionExpiryClosesWindowsAndShowsLogin();
    void sessionExpiryDropsOpenCompanyChoice();
    void changeUserReplacesCheckThread();
    void closingMainWindowLogsOut();
    void companyChoiceComesFirst_data();
    void companyChoiceComesFirst();
    void companyChoiceNeedsCompanyAndShop();
    void screenshots();

private:
    // A main window logged in as user; the login runs through the dialog.
    std::unique_ptr<TForm_Main> loggedInMain(const QString &user, const QString &password);

    // One service serves the whole run and is started with a one-second session-check setting. The
    // expiry and check-thread tests wait for session checks within their timeouts and count on
    // this short interval.
    ServiceProcess m_service{{QStringLiteral("--session-check-seconds"), QStringLiteral("1")}};
    // Replaced in init and destroyed in cleanup, so every test gets a session that no earlier
    // login has touched.
    std::unique_ptr<TUserSession> m_session;
    // Exit codes handed to the program-end handler. Recording them instead of exiting keeps the
    // test runner alive when the code under test asks the program to end.
    QList<int> m_programEnds;
};

// Order matters here. The service must be running before settings load, because its base URL is
// passed as the service URL. The program-end handler is replaced so end requests land in
// m_programEnds.
void TestShell::initTestCase()
{
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
    appSettings().load({QStringLiteral("qelt-studio"), QStringLiteral("--service-url"), m_service.baseUrl()});
    QString tlsError;
    QVERIFY2(StartUp::configureProtocol(&tlsError), qPrintable(tlsError)); // as the program does
    // Test mode stays on for the whole run, and the tests read messages back through
    // Dialogs::shown().
    Dialogs::setTestMode(true);
    setProgramEndHandler([this](int code) { m_programEnds.append(code); });
}

// Every test starts with no recorded messages, no pending end request and a fresh session. The
// service URL is pointed back at the shared service because updateCheck redirects it to a second
// one.
void TestShell::init()
{
    Dialogs::clearShown();
    resetProgramEndRequest();
    m_programEnds.clear();
    protocolConfig().serviceUrl = m_service.baseUrl();
    m_session = std::make_unique<TUserSession>();
}

void TestShell::cleanup()
{
    // A watch whose dialog never came must not act in a later test.
    for (const QPointer<QTimer> &timer : std::as_const(pendingWatches()))
        delete timer.data();
    pendingWatches().clear();
    // Dialogs left visible by a failed test are hidden so they do not linger into the next test,
    // where a new whenModal watch could match them.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QDialog *>(widget))
            widget->hide();
    }
    m_session.reset();
    // Several tests force reachability; clearing the override keeps later start-ups from
    // inheriting it.
    StartUp::setReachabilityOverride(std::nullopt);
}

// The watch is armed before show because the login dialog comes up modally once the main window is
// shown. The function waits up to 20 s for both a logged-in session and a hidden login dialog. On
// timeout it returns nullptr, which is why every caller begins with QVERIFY(main).
std::unique_ptr<TForm_Main> TestShell::loggedInMain(const QString &user, const QString &password)
{
    auto main = std::make_unique<TForm_Main>(m_session.get());
    whenModal<TForm_Password>([user, password](TForm_Password *dialog) { typeLogin(dialog, user, password); });
    main->show();
    if (!QTest::qWaitFor([&] { return m_session->LoginInfo.State && !main->passwordForm()->isVisible(); }, 20000))
        return nullptr;
    return main;
}

// ---- start-up pieces ----

void TestShell::versionString_data()
{
    // Only the first row is expected to yield the version. An empty list, a two-byte list and a
    // different four-byte list must all give an empty string.
    QTest::addColumn<QByteArray>("translation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("turkish table") << QByteArray("\x1f\x04\xe6\x04", 4) << QStringLiteral("2.5.0.7");
    QTest::newRow("no translation list") << QByteArray() << QString();
    QTest::newRow("short translation list") << QByteArray("\x1f\x04", 2) << QString();
    QTest::newRow("other code page") << QByteArray("\x09\x04\xe4\x04", 4) << QString();
}

void TestShell::versionString()
{
    QFETCH(QByteArray, translation);
    QFETCH(QString, expected);
    VersionResource resource;
    resource.translation = translation;
    // This is the only entry present, under a fixed block key, so the lookup can succeed only when
    // the translation list leads to this key.
    resource.strings.insert(QStringLiteral("\\StringFileInfo\\041F04E6\\FileVersion"), QStringLiteral("2.5.0.7"));
    QCOMPARE(readVersionString(resource, QStringLiteral("FileVersion")), expected);
    // The build's own block carries the build's version.
    QCOMPARE(ReadVersionString(QStringLiteral("FileVersion")), QStringLiteral(QELT_VERSION));
}

// The rows check the order command line, then environment, then settings file, then the built-in
// default; the first row expects the default when nothing else is given.
void TestShell::settingsPrecedence_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("env");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    const QString cli = QStringLiteral("http://127.0.0.1:1111");
    const QString env = QStringLiteral("http://127.0.0.1:2222");
    const QString ini = QStringLiteral("http://127.0.0.1:3333");
    QTest::newRow("default") << QStringList() << QString() << QString() << QStringLiteral("http://127.0.0.1:8470");
    QTest::newRow("file") << QStringList() << QString() << ini << ini;
    QTest::newRow("environment over file") << QStringList() << env << ini << env;
    QTest::newRow("command line over all") << QStringList{QStringLiteral("--service-url"), cli} << env << ini << cli;
    // The --service-url=value form with a trailing slash must give the URL without the slash. The
    // updater URL check relies on this, because it appends "/ClientUpdater.exe" to that URL.
    QTest::newRow("command line with =") << QStringList{QStringLiteral("--service-url=") + cli + QLatin1Char('/')}
                                         << QString() << QString() << cli;
}

void TestShell::settingsPrecedence()
{
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    // Each row gets a fresh directory. The ini file is written only when the row gives a file
    // value, so in the other rows --settings points at a file that does not exist.
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("qelt.ini"));
    if (!file.isEmpty()) {
        // Scoped so that the QSettings destructor writes the file before AppSettings::load reads
        // it.
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("service-url"), file);
    }
    // Set or cleared in every row, so a value from the previous row never leaks into this one.
    if (env.isEmpty())
        qunsetenv("QELT_SERVICE_URL");
    else
        qputenv("QELT_SERVICE_URL", env.toUtf8());
    AppSettings settings;
    QStringList unknown;
    settings.load(QStringList{QStringLiteral("qelt-studio"), QStringLiteral("--settings"), iniPath} + args, &unknown);
    // Both values are read before the variable is unset and before any assertion. A failing
    // QCOMPARE returns from the test, and reading first means it cannot leave QELT_SERVICE_URL set
    // for later tests.
    const QString serviceUrl = settings.serviceUrl();
    const QString updaterUrl = settings.updaterUrl();
    qunsetenv("QELT_SERVICE_URL");
    // No row may have an argument reported as unknown, including the --key=value form.
    QVERIFY(unknown.isEmpty());
    QCOMPARE(serviceUrl, expected);
    QCOMPARE(updaterUrl, expected + QStringLiteral("/ClientUpdater.exe"));
}

// A password in the settings file must never be used, and --db-password is not an option at all.
// The environment variable is the one source that works.
void TestShell::secretsNeverFromTheFile()
{
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("qelt.ini"));
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("db-password"), QStringLiteral("from-file"));
    }
    AppSettings settings;
    QStringList unknown;
    settings.load({QStringLiteral("qelt-studio"), QStringLiteral("--settings"), iniPath,
                   QStringLiteral("--db-password"), QStringLiteral("from-cli")},
                  &unknown);
    QVERIFY(unknown.contains(QStringLiteral("--db-password"))); // not an option
    // The variable is set only after load and is still picked up below, so secret() reads the
    // environment when it is called rather than at load.
    qputenv("QELT_DB_PASSWORD", "from-env");
    QCOMPARE(settings.secret(AppSettings::DbPasswordSecret), QStringLiteral("from-env"));
    qunsetenv("QELT_DB_PASSWORD");
    // With the variable gone, the file's value must still not be returned.
    QVERIFY(settings.secret(AppSettings::DbPasswordSecret) != QStringLiteral("from-file"));
}

// With reachability forced to Disconnected, run must return 1 before the splash is ever shown and
// record the no-connection message exactly once.
void TestShell::offlineStartEndsBeforeAnyWindow()
{
    StartUp::setReachabilityOverride(QNetworkInformation::Reachability::Disconnected);
    bool splashSeen = false;
    StartUp::Hooks hooks;
    hooks.splashShown = [&](TForm_Splash *) { splashSeen = true; };
    QCOMPARE(StartUp::run(*qApp, hooks), 1);
    QVERIFY(!splashSeen);
    QCOMPARE(shownWithText(QStringLiteral("Internet bağlantısı algılanamadı, Qelt Enterprise Studio kapanacak!")).size(),
             1);
    QVERIFY(StartUp::internetConnectionDetected() == false);
    StartUp::setReachabilityOverride(QNetworkInformation::Reachability::Unknown);
    QVERIFY(StartUp::internetConnectionDetected()); // unknown counts as connected
}

void TestShell::updateCheck()
{
    TForm_Splash splash;
    QVERIFY(!splash.CheckUpdate()); // the service runs this build's version

    // A second service advertises a higher client version than this build's. Pointing
    // protocolConfig at it turns the same splash's check true, and init points the URL back for
    // later tests.
    ServiceProcess newer({QStringLiteral("--client-version"), QStringLiteral("9.0.0.0")});
    QString error;
    QVERIFY2(newer.start(&error), qPrintable(error));
    protocolConfig().serviceUrl = newer.baseUrl();
    QVERIFY(splash.CheckUpdate());
    newer.stop();
    QVERIFY(!splash.CheckUpdate()); // unreachable: no update, silently
    QVERIFY(Dialogs::shown().isEmpty());
}

// The updater may start only when a good signature is checked against a configured public key. A
// flipped bit, a missing .sig file or a missing key each stop it.
void TestShell::updateHandOff_data()
{
    QTest::addColumn<QString>("signature"); // good, bad, missing
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<bool>("started");
    QTest::newRow("signed") << QStringLiteral("good") << true << true;
    QTest::newRow("bad signature") << QStringLiteral("bad") << true << false;
    QTest::newRow("no signature") << QStringLiteral("missing") << true << false;
    QTest::newRow("no public key") << QStringLiteral("good") << false << false;
}

void TestShell::updateHandOff()
{
    QFETCH(QString, signature);
    QFETCH(bool, withKey);
    QFETCH(bool, started);

    const Keys keys;
    // A known payload, so the copy left in TEMP can be compared byte for byte with what the
    // service served.
    const QByteArray updater = "#!/bin/sh\necho updater\n" + QByteArray(200000, 'x');
    QDir files(m_service.filesDir());
    // All rows share the service's files directory. Removing the signature first keeps a previous
    // row's .sig from serving the "missing" row.
    files.remove(QStringLiteral("ClientUpdater.exe.sig"));
    QFile program(files.filePath(QStringLiteral("ClientUpdater.exe")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(updater);
    program.close();
    if (signature != QLatin1String("missing")) {
        QByteArray sig = keys.sign(updater);
        // Flipping one bit of byte 5 makes Ed25519 verification fail while the length and base64
        // form stay valid.
        if (signature == QLatin1String("bad"))
            sig[5] = char(sig[5] ^ 0x40);
        QFile sigFile(files.filePath(QStringLiteral("ClientUpdater.exe.sig")));
        QVERIFY(sigFile.open(QIODevice::WriteOnly));
        // Written as base64 of the raw 64-byte signature.
        sigFile.write(sig.toBase64());
    }

    QTemporaryDir temp;
    // The download and the hand-off ini are expected in the directory named by TEMP, which here is
    // a throwaway directory.
    qputenv("TEMP", temp.path().toUtf8());
    // Stale copies must be replaced, never reused.
    for (const char *stale : {"ClientUpdater_.exe", "ClientUpdater_.ini"}) {
        // Filled with "stale" so reuse would be caught. The started row compares the copy with the
        // payload, and the other rows require it to be gone.
        QFile file(temp.filePath(QString::fromLatin1(stale)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }

    // --settings names a file that is never written, so no real settings feed the update. Only the
    // service URL and, for rows with a key, the base64 raw public key are set.
    QStringList args{QStringLiteral("qelt-studio"), QStringLiteral("--settings"), temp.filePath(QStringLiteral("none.ini")),
                     QStringLiteral("--service-url"), m_service.baseUrl()};
    if (withKey)
        args << QStringLiteral("--updater-public-key") << QString::fromLatin1(keys.publicRaw.toBase64());
    appSettings().load(args);

    QStringList launched;
    // The replacement launcher records the path and reports success, so nothing is executed.
    TForm_Splash::setLauncher([&](const QString &path) {
        launched << path;
        return true;
    });
    TForm_Splash splash;
    const bool ends = splash.DoUpdate();
    // The launcher, TEMP and the global settings are restored before any assertion. A failing
    // check returns early and would otherwise leave them changed for later tests.
    TForm_Splash::setLauncher([](const QString &) { return false; });
    qunsetenv("TEMP");
    appSettings().load({QStringLiteral("qelt-studio")});

    QVERIFY(ends); // the program ends either way
    // The hand-off file tells the updater where the program lives: this executable's folder with a
    // trailing slash, and its file name.
    QSettings handOff(temp.filePath(QStringLiteral("ClientUpdater_.ini")), QSettings::IniFormat);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QCOMPARE(handOff.value(QStringLiteral("SETTINGS/AppFolder")).toString(), self.absolutePath() + QLatin1Char('/'));
    QCOMPARE(handOff.value(QStringLiteral("SETTINGS/AppFileName")).toString(), self.fileName());
    // The progress bar must be hidden once DoUpdate returns, whatever the outcome.
    QVERIFY(!splash.progressBar()->isVisible());

    const QString local = temp.filePath(QStringLiteral("ClientUpdater_.exe"));
    const QString failure = QStringLiteral(
        "Güncelleme başarısız program kapanacak lütfen sistem yöneticisiyle temasa geçiniz!");
    // When the updater starts, the launcher gets exactly the local copy, whose bytes match the
    // payload, and no failure message is recorded. Otherwise nothing is launched and the failure
    // message appears exactly once.
    if (started) {
        QCOMPARE(launched, QStringList{local});
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), updater);
        QVERIFY(shownWithText(failure).isEmpty());
    } else {
        QVERIFY(launched.isEmpty());
        QVERIFY(!QFile::exists(local)); // nothing unverified is left to run
        QCOMPARE(shownWithText(failure).size(), 1);
    }
}

// ---- session and dialogs ----

void TestShell::loginSuccessShowsUserAndRights()
{
    auto main = std::make_unique<TForm_Main>(m_session.get());
    whenModal<TForm_Password>([](TForm_Password *dialog) {
        // Enter in the user name moves on; Enter in the password logs in.
        QVERIFY(dialog->EditLoginUser->hasFocus() || !dialog->isActiveWindow());
        dialog->EditLoginUser->setText(QStringLiteral("ADMIN"));
        QTest::keyClick(dialog->EditLoginUser, Qt::Key_Return);
        dialog->EditPassword->setText(QStringLiteral("Admin#2024"));
        QTest::keyClick(dialog->EditPassword, Qt::Key_Return);
    });
    main->show();
    // The login goes through the local service and can take a while, so the wait runs up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State, 20000);
    QTRY_VERIFY(!main->passwordForm()->isVisible());
    QVERIFY(main->passwordForm()->isOk);
    QVERIFY(m_session->UserType_SystemAdmin);
    QVERIFY(!m_session->UserType_CompanyUser);
    // The session holds one permission entry per menu id, kMenuIdCount in all.
    QCOMPARE(m_session->LoginInfo.Permissions.size(), kMenuIdCount);
    QVERIFY(m_session->SessionCheckThread);
    // Status field 0 shows the user name and field 1 the session start, each after a fixed label.
    QCOMPARE(main->statusText(0), QStringLiteral("Sistemdeki Kullanıcı: ") + m_session->LoginInfo.UserName);
    QCOMPARE(main->statusText(1), QStringLiteral("Oturum Başlangıç: ") + m_session->LoginInfo.LoginDate);
    QVERIFY(!m_session->LoginInfo.UserName.isEmpty());
    QVERIFY(main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
    // Menu actions carry their menu id in the "tag" property. This item's id is 40, the id that
    // the company-choice and session-expiry tests open.
    QCOMPARE(main->menuAction(QStringLiteral("M_VatoffFaturasiGirisi"))->property("tag").toInt(), 40);
    QVERIFY(m_programEnds.isEmpty());

    // Every named item of the rights table exists with its ID as tag.
    for (const MenuRightEntry &entry : menuRightEntries()) {
        // Entries with an empty menu name have no action to check.
        if (*entry.menuName == 0)
            continue;
        QAction *action = main->menuAction(QString::fromLatin1(entry.menuName));
        QVERIFY2(action, entry.menuName);
        QCOMPARE(action->property("tag").toInt(), entry.id);
    }
}

// Runs inside the modal dialog. A wrong password must record one critical message titled "!!!"
// with the server's text, keep the dialog open with the user name intact and leave TryCount at 1.
// The second, correct attempt must close the dialog and log in a company user.
void TestShell::loginRefusedShowsServerMessage()
{
    TForm_Main main(m_session.get());
    QString refusal;
    whenModal<TForm_Password>([&](TForm_Password *dialog) {
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("yanlis-sifre"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("!!!"));
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Critical);
        refusal = Dialogs::shown().first().text;
        QVERIFY(dialog->isVisible()); // the dialog stays
        QCOMPARE(dialog->TryCount, 1);
        QCOMPARE(dialog->EditLoginUser->text(), QStringLiteral("MAGAZA"));
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State, 20000);
    QVERIFY(!refusal.isEmpty());
    QVERIFY(m_session->UserType_CompanyUser);
}

// Keeps typing a wrong login while the dialog stays visible; the cap of 20 only keeps the loop
// finite. The dialog must give up after 11 refused attempts, each recording one message, then set
// Cancel and request the program's end with no session.
void TestShell::elevenRefusalsEndTheProgram()
{
    TForm_Main main(m_session.get());
    int tries = 0;
    whenModal<TForm_Password>([&](TForm_Password *dialog) {
        while (dialog->isVisible() && tries < 20) {
            ++tries;
            typeLogin(dialog, QStringLiteral("KIMSEYOK"), QStringLiteral("olmayan#123"));
        }
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_programEnds.isEmpty(), 30000);
    QCOMPARE(tries, 11);
    QCOMPARE(Dialogs::shown().size(), 11);
    QVERIFY(main.passwordForm()->Cancel);
    QVERIFY(!m_session->LoginInfo.State);
}

// Shown non-modally, so the test drives the dialog directly. Alt+F4, Escape and a plain close()
// must all leave it open; only the Close button hides it, and it then reports Cancel.
void TestShell::loginDialogSwallowsAltF4AndEscape()
{
    TForm_Password dialog(m_session.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(dialog.EditPassword, Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.close()); // a window-manager close is refused too
    QVERIFY(dialog.isVisible());
    dialog.Button_Close->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.Cancel);
}

// Enter in the user name moves focus to the password only when a name is typed. Enter in the
// password tries a login only when both fields are filled. The rows that try use a wrong password,
// so one refusal message is recorded.
void TestShell::loginDialogEnterKeys_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("inPassword"); // Enter pressed in the password edit, else in the user name
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<bool>("loginTried");
    QTest::newRow("empty name stays") << QString() << QString() << false << "EditLoginUser" << false;
    QTest::newRow("name moves on") << "MAGAZA" << QString() << false << "EditPassword" << false;
    QTest::newRow("name moves on, password typed") << "MAGAZA" << "x" << false << "EditPassword" << false;
    QTest::newRow("empty password") << "MAGAZA" << QString() << true << "EditPassword" << false;
    QTest::newRow("empty name") << QString() << "yanlis-sifre" << true << "EditPassword" << false;
    QTest::newRow("both filled") << "MAGAZA" << "yanlis-sifre" << true << "EditPassword" << true;
}

// show() rather than exec() keeps the dialog non-modal, so the key click and the checks run in
// order without whenModal.
void TestShell::loginDialogEnterKeys()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, inPassword);
    QFETCH(QString, focusAfter);
    QFETCH(bool, loginTried);

    TForm_Password dialog(m_session.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.EditLoginUser->setText(user);
    dialog.EditPassword->setText(password);
    QLineEdit *edit = inPassword ? dialog.EditPassword : dialog.EditLoginUser;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Focus is checked through object names, so the edits' object names must match their member
    // names.
    QCOMPARE(dialog.focusWidget()->objectName(), focusAfter);
    QCOMPARE(dialog.TryCount, loginTried ? 1 : 0);
    QCOMPARE(Dialogs::shown().size(), loginTried ? 1 : 0); // the server's refusal
    // In every row the dialog stays open after the key press.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.EditLoginUser->text(), user); // nothing typed is lost
    QCOMPARE(dialog.EditPassword->text(), password);
}

void TestShell::forcedPasswordChange()
{
    // An administrator marks the company administrator for a forced change.
    auto soap = GetVelstorService();
    // Direct service calls made outside the application arm the forced change for FIRMAYONETICI
    // with the admin token; setUser with "U" is expected to return 0.
    const TLoginInfo admin = soap->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(admin.State);
    TUserRecord user = soap->getUser(admin.Token, QStringLiteral("FIRMAYONETICI"));
    user.MustChangePassword = 1;
    QCOMPARE(soap->setUser(admin.Token, user, QStringLiteral("U")), 0);

    QStringList steps;
    whenModal<TForm_Password>([](TForm_Password *dialog) {
        typeLogin(dialog, QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
    });
    // Runs once the change dialog is modal. The forced-change message may be recorded just after,
    // hence the polled wait. Each attempt clears recorded messages, fills the three fields,
    // presses Save and keeps the last message, or an empty string if there is none. Four attempts
    // fail in turn (empty current, too short, mismatch, wrong current) before the fifth succeeds.
    whenModal<TForm_PasswordChange>([&](TForm_PasswordChange *dialog) {
        QCOMPARE(dialog->tag(), TForm_PasswordChange::ForcedTag);
        QTRY_VERIFY(!shownWithText(QStringLiteral("Güvenlik politikası sebebiyle mevcut şifrenizi değiştirmeniz "
                                                  "gerekmektedir. Lütfen yeni bir şifre belirleyin!"))
                         .isEmpty());
        const auto attempt = [&](const QString &current, const QString &fresh, const QString &again) {
            Dialogs::clearShown();
            dialog->Edit_CurrentPassword->setText(current);
            dialog->Edit_NewPassword->setText(fresh);
            dialog->Edit_NewPasswordAgain->setText(again);
            dialog->Button_Save->click();
            steps << (Dialogs::shown().isEmpty() ? QString() : Dialogs::shown().last().text);
        };
        attempt(QString(), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20245"));
        attempt(QStringLiteral("Firma#2024"), QStringLiteral("Kisa#123"), QStringLiteral("Kisa#123"));
        attempt(QStringLiteral("Firma#2024"), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20246"));
        attempt(QStringLiteral("Yanlis#2024"), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20245"));
        QVERIFY(dialog->isVisible());
        attempt(QStringLiteral("Firma#2024"), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20245"));
    });
    TForm_Main main(m_session.get());
    main.show();
    // Waits up to 30 s for all five attempts. It then waits for the status bar to show a user name
    // after its label, which happens only once login has finished.
    QTRY_VERIFY_WITH_TIMEOUT(steps.size() == 5, 30000);
    QTRY_VERIFY(main.statusText(0) != QStringLiteral("Sistemdeki Kullanıcı: "));
    QCOMPARE(steps, (QStringList{QStringLiteral("Mevcut Şifre boş olamaz!"),
                                 QStringLiteral("Şifre minimum 9 karakter uzunluğunda olmalı"),
                                 QStringLiteral("Girilen yeni şifreler birbiri ile uyuşmuyor!"),
                                 QStringLiteral("Girilen mevcut şifre yanlış! Lütfen tekrar deneyiniz."),
                                 QStringLiteral("Şifreniz başarıyla değiştirildi.")}));
    QVERIFY(m_programEnds.isEmpty());
    main.close();
    // The new password must work against the service, and the flag must be cleared.
    const TLoginInfo again = soap->login(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Yeni#20245"));
    QVERIFY(again.State);
    QVERIFY(!again.UserMustChangePassword);
    // Back to the demo password for the other tests.
    QCOMPARE(TServerMethodsClient(&m_session->DSRestConnection)
                 .SetUserPassword(again.Token, QStringLiteral("Yeni#20245"), QStringLiteral("Firma#2024")),
             2);
    // Both service tokens are closed, so no session stays open after the test.
    soap->logout(again.Token);
    soap->logout(admin.Token);
}

// Giving up the forced change with Close must request the program's end without showing a user.
// The flag is then cleared through a new admin login so later tests can log in as GUMRUK normally.
void TestShell::forcedPasswordChangeCancelEndsProgram()
{
    auto soap = GetVelstorService();
    const TLoginInfo admin = soap->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    TUserRecord user = soap->getUser(admin.Token, QStringLiteral("GUMRUK"));
    user.MustChangePassword = 1;
    QCOMPARE(soap->setUser(admin.Token, user, QStringLiteral("U")), 0);
    soap->logout(admin.Token);

    whenModal<TForm_Password>([](TForm_Password *dialog) {
        typeLogin(dialog, QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024"));
    });
    whenModal<TForm_PasswordChange>([](TForm_PasswordChange *dialog) { dialog->Button_Close->click(); });
    TForm_Main main(m_session.get());
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_programEnds.isEmpty(), 20000);
    QCOMPARE(main.statusText(0), QStringLiteral("Sistemdeki Kullanıcı: ")); // nothing shown for the user

    const TLoginInfo again = soap->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    user.MustChangePassword = 0;
    QCOMPARE(soap->setUser(again.Token, user, QStringLiteral("U")), 0);
    soap->logout(again.Token);
}

// Runs StartUp::run end to end. The program-end handler is swapped for one that exits the
// application's event loop with the code, so run returns. The login hook types GUMRUK's
// credentials, and the change dialog's watch takes the session token before giving up.
void TestShell::programEndLogsOut()
{
    // The whole entry sequence; the forced password change is given up, which
    // ends the program without closing the main window.
    auto soap = GetVelstorService();
    const TLoginInfo admin = soap->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    TUserRecord user = soap->getUser(admin.Token, QStringLiteral("GUMRUK"));
    user.MustChangePassword = 1;
    QCOMPARE(soap->setUser(admin.Token, user, QStringLiteral("U")), 0);

    QTemporaryDir temp;
    // --settings names a file that is never written, keeping real settings out of the run.
    appSettings().load({QStringLiteral("qelt-studio"), QStringLiteral("--settings"),
                        temp.filePath(QStringLiteral("none.ini")), QStringLiteral("--service-url"),
                        m_service.baseUrl(), QStringLiteral("--splash-fast")});
    // Forced Online, so start-up does not stop at the connection check.
    StartUp::setReachabilityOverride(QNetworkInformation::Reachability::Online);
    setProgramEndHandler([](int code) { QCoreApplication::exit(code); });
    StartUp::Hooks hooks;
    hooks.loginShown = [](TForm_Password *dialog) {
        typeLogin(dialog, QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024"));
    };
    QString token;
    whenModal<TForm_PasswordChange>([&](TForm_PasswordChange *dialog) {
        // Read while the change dialog is up, the one point where the test can see this session's
        // token.
        token = UserSession()->LoginInfo.Token;
        dialog->Button_Close->click();
    });
    const int exitCode = StartUp::run(*qApp, hooks);
    // The handler and the settings are restored before any assertion, so a failure cannot leave
    // the run's handler in place.
    setProgramEndHandler([this](int code) { m_programEnds.append(code); });
    appSettings().load({QStringLiteral("qelt-studio"), QStringLiteral("--service-url"), m_service.baseUrl()});

    // Checked only when a token was captured. The flag is cleared before the assertions, so GUMRUK
    // is left in its usual state even if they fail; -1 from CheckSession is read, as in the other
    // tests, as the session being gone.
    const int tokenCheck = token.isEmpty() ? 0 : soap->CheckSession(token);
    user.MustChangePassword = 0;
    QCOMPARE(soap->setUser(admin.Token, user, QStringLiteral("U")), 0);
    soap->logout(admin.Token);

    QCOMPARE(exitCode, 0);
    QVERIFY(programEndRequested());
    QVERIFY(!token.isEmpty());
    QCOMPARE(tokenCheck, -1); // not left open on the server
}

// MAGAZA's rights must hide the item for right 0, every menu separator and the listed admin items.
// The window and help items stay visible regardless of rights, and the company text must match the
// login's company.
void TestShell::rightsHideMenuItems()
{
    auto main = loggedInMain(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    QVERIFY(main);
    QVERIFY(!m_session->right(0).Visible);
    QVERIFY(!main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
    const QList<QAction *> all = main->findChildren<QAction *>();
    int separators = 0;
    for (QAction *action : all) {
        if (action->isSeparator()) {
            ++separators;
            QVERIFY2(!action->isVisible(), qPrintable(action->objectName()));
        }
    }
    QVERIFY(separators > 0);
    for (const char *name : {"M_Window", "M_CascadeWindows", "M_TileWindowsHorizonally", "M_TileWindowsVertically",
                             "M_MinimizeAllWindows", "M_RestoreAllWindows", "M_CloseAllWindows", "M_Help",
                             "M_Homepage", "M_About"})
        QVERIFY2(main->menuAction(QString::fromLatin1(name))->isVisible(), name);
    // The shop user's own items follow its rights.
    QVERIFY(main->menuAction(QStringLiteral("M_VatoffFaturasiGirisi"))->isVisible());
    QVERIFY(!main->menuAction(QStringLiteral("M_TaxfreeFaturasi"))->isVisible());
    QVERIFY(!main->menuAction(QStringLiteral("M_TanimlamalarKullaniciTanimlama"))->isVisible());
    QCOMPARE(main->companyText(), m_session->LoginInfo.UserCompanyName);
    QVERIFY(!main->companyText().isEmpty());
}

// Menu id 1 gets a factory that returns a plain widget, and triggering M_OzelFaturaGirisi twice
// opens two sub-windows tagged 1. Ending the session on the server from outside makes the next
// session check notice. By the time the login dialog is modal, every sub-window must be closed and
// the status fields reduced to their labels; logging in as MAGAZA then rebuilds the menu.
void TestShell::sessionExpiryClosesWindowsAndShowsLogin()
{
    registerWindow(1, [](const WindowRequest &, QWidget *) { return new QWidget; });
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    main->menuAction(QStringLiteral("M_OzelFaturaGirisi"))->trigger();
    main->menuAction(QStringLiteral("M_OzelFaturaGirisi"))->trigger();
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(main->mdiArea()->subWindowList().first()->widget()->property("tag").toInt(), 1);

    int windowsAtLogin = -1;
    QString statusAtLogin;
    // The state is captured inside the watch, as the login dialog comes up, because logging in
    // again refills the status bar.
    whenModal<TForm_Password>([&](TForm_Password *dialog) {
        windowsAtLogin = int(main->mdiArea()->subWindowList().size());
        statusAtLogin = main->statusText(0) + QLatin1Char('|') + main->statusText(1);
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    });
    // Another client ends this session on the server; the next check sees it.
    GetVelstorService()->logout(m_session->LoginInfo.Token);
    // First waits for the login dialog that the session check brings up, then for the new login to
    // finish.
    QTRY_VERIFY_WITH_TIMEOUT(windowsAtLogin >= 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State && m_session->UserType_CompanyUser, 20000);
    QCOMPARE(windowsAtLogin, 0);
    QCOMPARE(statusAtLogin, QStringLiteral("Sistemdeki Kullanıcı: |Oturum Başlangıç: "));
    QVERIFY(Dialogs::shown().isEmpty()); // no extra message
    // The menu now follows the new user's rights.
    QVERIFY(!main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
    unregisterWindow(1);
}

void TestShell::sessionExpiryDropsOpenCompanyChoice()
{
    // The session ends while an administrator is choosing a company; a shop
    // user logs in next. The choice must be gone, and nothing may open with the
    // administrator's company choice for the new user.
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    int opened = 0;
    // Counts every window requested for id 40; the factory returns nullptr, so nothing is created.
    registerWindow(40, [&](const WindowRequest &, QWidget *) -> QWidget * { ++opened; return nullptr; });
    QPointer<TCustomerSelectForm> choice;
    bool choiceOpenAtLogin = true;
    // The logout is issued while the company choice is modal, so the expiry arrives with the
    // choice still open.
    whenModal<TCustomerSelectForm>([&](TCustomerSelectForm *dialog) {
        choice = dialog;
        GetVelstorService()->logout(m_session->LoginInfo.Token);
    });
    whenModal<TForm_Password>([&](TForm_Password *dialog) {
        choiceOpenAtLogin = choice && choice->isVisible();
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
        // Should the choice still be there, a user would go on with it.
        QTimer::singleShot(300, main.get(), [&] {
            if (choice && choice->isVisible() && choice->CustomerId->count() > 0) {
                choice->CustomerId->setCurrentIndex(0);
                emit choice->CustomerId->activated(0);
                choice->ShopId->setCurrentIndex(0);
                choice->Button_OK->click();
            }
        });
    });
    // Returns only after the nested dialogs are done. By then the choice must be closed or
    // deleted, must not have been open at the new login, and nothing may have opened.
    main->openWindowForMenu(40);
    QVERIFY(choice.isNull() || !choice->isVisible());
    QVERIFY(!choiceOpenAtLogin);
    QCOMPARE(opened, 0);
    QVERIFY(m_session->UserType_CompanyUser);
    QVERIFY(Dialogs::shown().isEmpty()); // no server error on the way
    unregisterWindow(40);
    main->close();
}

void TestShell::changeUserReplacesCheckThread()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    // Held through QPointer so that the thread's self-deletion shows up as null. At least one
    // check must run before the switch, so the thread is known to be working.
    QPointer<TSessionCheckThread> oldThread = m_session->SessionCheckThread.data();
    const QString oldToken = m_session->LoginInfo.Token;
    QVERIFY(oldThread);
    QTRY_VERIFY_WITH_TIMEOUT(oldThread->checks() >= 1, 10000);

    // Counts expiry messages for the old session that reach the main window.
    struct Counter : QObject
    {
        // An event filter on the main window that counts SessionExpiredEvent carrying the old
        // token. It returns false, so the events still reach the window.
        QString token;
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == SessionExpiredEvent::Type
                && static_cast<SessionExpiredEvent *>(event)->token() == token)
                ++count;
            return false;
        }
    } counter;
    counter.token = oldToken;
    main->installEventFilter(&counter);

    whenModal<TForm_Password>([](TForm_Password *dialog) {
        typeLogin(dialog, QStringLiteral("KASA"), QStringLiteral("Kasa#20245"));
    });
    // trigger returns after the modal login has finished, so the new session's fields are checked
    // right away.
    main->menuAction(QStringLiteral("M_ChangeUser"))->trigger();
    QVERIFY(m_session->UserType_CashSupervisor);
    QVERIFY(m_session->LoginInfo.Token != oldToken);
    QVERIFY(m_session->SessionCheckThread);
    QVERIFY(m_session->SessionCheckThread.data() != oldThread.data());
    QCOMPARE(m_session->SessionCheckThread->token(), m_session->LoginInfo.Token);
    // The old token is dead on the server: a thread still running would have
    // reported it within one interval. Wait for several of the new thread's.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->SessionCheckThread->checks() >= 3, 20000);
    QTRY_VERIFY(oldThread.isNull()); // ended and deleted itself
    // Zero means no expiry for the old token reached the window after the switch.
    QCOMPARE(counter.count, 0);
    QCOMPARE(GetVelstorService()->CheckSession(oldToken), -1);
    main->removeEventFilter(&counter);
}

// Closing the main window must log out. The token must be dead on the server, the session marked
// logged out with group type -1, the permission list kept at full length with every right cleared,
// and the check thread gone.
void TestShell::closingMainWindowLogsOut()
{
    auto main = loggedInMain(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    QVERIFY(main);
    const QString token = m_session->LoginInfo.Token;
    QVERIFY(GetVelstorService()->CheckSession(token) >= 0);
    main->openWindowForMenu(-1); // nothing registered: nothing happens
    QVERIFY(main->close());
    QCOMPARE(GetVelstorService()->CheckSession(token), -1);
    QVERIFY(!m_session->LoginInfo.State);
    QCOMPARE(m_session->LoginInfo.UserGroupType, -1);
    QCOMPARE(m_session->LoginInfo.Permissions.size(), kMenuIdCount); // same length, no rights
    for (const TUserGroupRight &right : m_session->LoginInfo.Permissions)
        QVERIFY(!right.Visible && !right.Lookup);
    QVERIFY(m_session->SessionCheckThread.isNull());
}

// Each row gives the menu id, whether the company choice must come up and whether its shop list is
// enabled. Menu 40 asks the admin, customs and cash users for a company and a shop but asks the
// shop user nothing. Menu 14 asks only the admin, and only for a company; menu 25 asks the shop
// user for a company.
void TestShell::companyChoiceComesFirst_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<bool>("shopAsked");
    QTest::newRow("invoice, admin") << QStringLiteral("ADMIN") << QStringLiteral("Admin#2024") << 40 << true << true;
    QTest::newRow("invoice, customs") << QStringLiteral("GUMRUK") << QStringLiteral("Gumruk#2024") << 40 << true << true;
    QTest::newRow("invoice, cash") << QStringLiteral("KASA") << QStringLiteral("Kasa#20245") << 40 << true << true;
    QTest::newRow("invoice, shop user") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024") << 40 << false << false;
    QTest::newRow("products, admin") << QStringLiteral("ADMIN") << QStringLiteral("Admin#2024") << 14 << true << false;
    QTest::newRow("products, company admin") << QStringLiteral("FIRMAYONETICI") << QStringLiteral("Firma#2024") << 14 << false << false;
    QTest::newRow("shops, shop user") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024") << 25 << true << false;
}

void TestShell::companyChoiceComesFirst()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, menuId);
    QFETCH(bool, choice);
    QFETCH(bool, shopAsked);

    auto main = loggedInMain(user, password);
    QVERIFY(main);

    QList<WindowRequest> requests;
    // The factory records each WindowRequest and returns nullptr, so only the request itself is
    // checked.
    registerWindow(menuId, [&](const WindowRequest &request, QWidget *) -> QWidget * { requests << request; return nullptr; });
    bool dialogSeen = false;
    bool shopEnabled = false;
    TCustomer chosen;
    TCustomerShopRecord chosenShop;
    if (choice) {
        whenModal<TCustomerSelectForm>([&](TCustomerSelectForm *dialog) {
            dialogSeen = true;
            shopEnabled = dialog->ShopId->isEnabled() && dialog->lblShopId->isEnabled();
            QVERIFY(dialog->CustomerId->count() > 0);
            dialog->CustomerId->setCurrentIndex(dialog->CustomerId->count() - 1);
            // setCurrentIndex alone does not emit activated, which Qt emits only for user choices.
            // It is emitted by hand so the form reacts to the chosen company, for example by
            // refilling its shop list.
            emit dialog->CustomerId->activated(dialog->CustomerId->currentIndex());
            chosen = dialog->chosenCustomer();
            if (shopEnabled) {
                QVERIFY(dialog->ShopId->count() > 0);
                dialog->ShopId->setCurrentIndex(0);
                chosenShop = dialog->chosenShop();
            }
            dialog->Button_OK->click();
        });
    }
    // Returns after the dialog has closed, with exactly one request having reached the factory.
    main->openWindowForMenu(menuId);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(dialogSeen, choice);
    QCOMPARE(shopEnabled, shopAsked);
    const WindowRequest &request = requests.first();
    QCOMPARE(request.menuId, menuId);
    // IsEmulated is set exactly when a company was chosen. The ids travel as decimal strings, and
    // the shop fields stay empty unless a shop was asked for.
    QCOMPARE(request.IsEmulated, choice);
    if (choice) {
        QCOMPARE(request.EmulatedCustomerId, QString::number(chosen.FirmaId));
        QCOMPARE(request.EmulatedCustomerName, chosen.FirmaAdi);
        QCOMPARE(request.EmulatedShopId, shopAsked ? QString::number(chosenShop.ShopId) : QString());
        QCOMPARE(request.EmulatedShopName, shopAsked ? chosenShop.ShopName : QString());
    }
    unregisterWindow(menuId);
    main->close();
}

// Pressing OK with no company, and then with a company but no shop, must each record a warning and
// keep the dialog open. Cancel then opens nothing.
void TestShell::companyChoiceNeedsCompanyAndShop()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    int opened = 0;
    registerWindow(40, [&](const WindowRequest &, QWidget *) -> QWidget * { ++opened; return nullptr; });
    QStringList warnings;
    whenModal<TCustomerSelectForm>([&](TCustomerSelectForm *dialog) {
        dialog->Button_OK->click(); // no company
        // value() returns an empty Shown when a message is missing, so an absent warning shows up
        // as a mismatch in the comparison below rather than a crash.
        warnings << Dialogs::shown().value(0).text;
        dialog->CustomerId->setCurrentIndex(0);
        emit dialog->CustomerId->activated(0);
        QVERIFY(dialog->ShopId->count() > 0);
        QCOMPARE(dialog->ShopId->currentRecordAs<TCustomerShopRecord>().CustomerId, 0); // none chosen yet
        dialog->Button_OK->click(); // no shop
        warnings << Dialogs::shown().value(1).text;
        QVERIFY(dialog->isVisible());
        // Another company refills the shop list.
        dialog->CustomerId->setCurrentIndex(1);
        // Emitted by hand as above. Every shop listed afterwards must belong to the newly chosen
        // company.
        emit dialog->CustomerId->activated(1);
        QVERIFY(dialog->ShopId->count() > 0);
        for (int i = 0; i < dialog->ShopId->count(); ++i)
            QCOMPARE(dialog->ShopId->record(i).value<TCustomerShopRecord>().CustomerId,
                     dialog->chosenCustomer().FirmaId);
        dialog->Button_Cancel->click();
    });
    main->openWindowForMenu(40);
    QCOMPARE(warnings, (QStringList{QStringLiteral("Alan boş olamaz: Firma"), QStringLiteral("Alan boş olamaz: Şube")}));
    QCOMPARE(opened, 0); // cancelled: nothing opens
    unregisterWindow(40);

    // Lookup right missing for the list: refused before anything opens.
    m_session->LoginInfo.Permissions[54].Lookup = false;
    registerWindow(54, [&](const WindowRequest &, QWidget *) -> QWidget * { ++opened; return nullptr; });
    Dialogs::clearShown();
    main->openWindowForMenu(54);
    QCOMPARE(opened, 0);
    QCOMPARE(Dialogs::shown().value(0).text, QStringLiteral("Kayıtları görme yetkiniz yok!"));
    QCOMPARE(Dialogs::shown().value(0).title, QStringLiteral("Dikkat!!!"));
    unregisterWindow(54);
    main->close();
}

// Saves splash, login, main window and menu images into QELT_SCREENSHOT_DIR, and is skipped unless
// that variable is set.
void TestShell::screenshots()
{
    const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("QELT_SCREENSHOT_DIR not set");
    QDir().mkpath(dir);
    {
        TForm_Splash splash;
        splash.show();
        splash.playAnimation(true);
        QVERIFY(splash.grab().save(QDir(dir).filePath(QStringLiteral("splash.png"))));
    }
    TForm_Main main(m_session.get());
    main.resize(1280, 800);
    whenModal<TForm_Password>([&](TForm_Password *dialog) {
        dialog->EditLoginUser->setText(QStringLiteral("ADMIN"));
        dialog->EditPassword->setText(QStringLiteral("Admin#2024"));
        // The login image is taken from inside the modal watch, with both fields filled, before
        // the login is sent.
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("login.png")));
        dialog->Button_Save->click();
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State, 20000);
    registerWindow(1, [](const WindowRequest &, QWidget *) {
        auto *child = new QWidget;
        child->setWindowTitle(QStringLiteral("Özel Fatura Girişi"));
        child->resize(420, 260);
        return child;
    });
    main.openWindowForMenu(1);
    unregisterWindow(1);
    // Processing events lets the new sub-window be laid out and painted before the grab.
    QCoreApplication::processEvents();
    QVERIFY(main.grab().save(QDir(dir).filePath(QStringLiteral("main.png"))));
    // popup puts the menu on screen so that grab draws its items.
    main.menuAction(QStringLiteral("M_Tanimlamalar"))->menu()->popup(QPoint(300, 40));
    QVERIFY(main.menuAction(QStringLiteral("M_Tanimlamalar"))->menu()->grab().save(
        QDir(dir).filePath(QStringLiteral("menu.png"))));
    main.close();
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
