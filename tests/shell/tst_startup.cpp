// Start-up: version, settings, connectivity, update check and hand-off, and
// the whole entry sequence against a local service.

#include "ShellFixture.h"
#include "TForm_Splash.h"
#include "VersionResource.h"

#include <QDir>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <csignal>
#include <thread>

#include <openssl/evp.h>

using namespace shelltest;

namespace {

// Binds a throwaway loopback server to a port the system picks (port 0), then returns a URL for
// that port; the server closes when the function returns, so nothing listens there afterwards and
// the address stands for a service that is down.
QString deadServiceUrl()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
}

// Generates a fresh Ed25519 key pair for each instance with OpenSSL and signs data with it, so the
// hand-off test can make valid and tampered signatures and pass the matching public key on the
// command line; the unique_ptr owns the EVP_PKEY and frees it with EVP_PKEY_free.
struct Keys
{
    // The raw public key bytes, later base64-encoded into --updater-public-key.
    QByteArray publicRaw;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> key{nullptr, EVP_PKEY_free};

    Keys()
    {
        // The context is needed only for key generation and is freed straight after; the generated
        // key is then handed to the unique_ptr.
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY *raw = nullptr;
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &raw);
        EVP_PKEY_CTX_free(ctx);
        key.reset(raw);
        // An Ed25519 public key is 32 bytes, so the buffer is sized once; len is the in/out length
        // that OpenSSL reads and updates.
        size_t len = 32;
        publicRaw.resize(32);
        EVP_PKEY_get_raw_public_key(raw, reinterpret_cast<unsigned char *>(publicRaw.data()), &len);
    }

    // Ed25519 is signed in one shot with EVP_DigestSign and no digest, because the algorithm
    // hashes internally; its signatures are 64 bytes, hence the fixed buffer.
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

// Start-up tests built on ShellTestBase, using its service (m_service), settings and dialog
// helpers; tests that replace settings or handlers put the fixture's defaults back through scope
// guards.
class TestStartUp : public ShellTestBase
{
    Q_OBJECT

    // The whole entry sequence as the program runs it (no settings file, the
    // splash without pauses), ending the event loop when the program ends;
    // the guard puts the test's settings and end handler back.
    [[nodiscard]] auto prepareWholeRun()
    {
        // Loading into appSettings() replaces the fixture's settings, which is why the returned
        // guard calls loadDefaultSettings().
        appSettings().load({QStringLiteral("qelt-studio"), QStringLiteral("--settings"),
                            m_emptyDir.filePath(QStringLiteral("none.ini")), QStringLiteral("--service-url"),
                            m_service.baseUrl(), QStringLiteral("--splash-fast")});
        // Reachability is forced online so the whole run does not depend on the machine's network
        // backend.
        StartUp::setReachabilityOverride(QNetworkInformation::Reachability::Online);
        // The end handler exits the event loop with the program's code, so StartUp::run returns
        // that code instead of the fixture recording it in m_programEnds.
        setProgramEndHandler([](int code) { QCoreApplication::exit(code); });
        // Callers must keep the returned guard alive for the whole run (hence [[nodiscard]]);
        // dropping it at once would restore the test handlers before run starts.
        return qScopeGuard([this] {
            setProgramEndHandler([this](int code) { m_programEnds.append(code); });
            loadDefaultSettings();
        });
    }

    // Stays empty, so a settings path inside it names a file that does not exist.
    QTemporaryDir m_emptyDir;

private slots:
    void versionString_data();
    void versionString();
    void settingsPrecedence_data();
    void settingsPrecedence();
    void secretsNeverFromTheFile();
    void offlineStartEndsBeforeAnyWindow_data();
    void offlineStartEndsBeforeAnyWindow();
    void hungServiceDoesNotHoldTheSplash();
    void terminationSignalLogsOut();
    void terminationSignalAtTheLogin();
    void updateCheck();
    void updateHandOff_data();
    void updateHandOff();
    void programEndLogsOut();
};

// Only the first row's translation bytes lead to the block that versionString inserts; an empty
// list, a two-byte list and a different four-byte entry must each give an empty string rather than
// a wrong or partial lookup.
void TestStartUp::versionString_data()
{
    QTest::addColumn<QByteArray>("translation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("turkish table") << QByteArray("\x1f\x04\xe6\x04", 4) << QStringLiteral("2.5.0.7");
    QTest::newRow("no translation list") << QByteArray() << QString();
    QTest::newRow("short translation list") << QByteArray("\x1f\x04", 2) << QString();
    QTest::newRow("other code page") << QByteArray("\x09\x04\xe4\x04", 4) << QString();
}

void TestStartUp::versionString()
{
    QFETCH(QByteArray, translation);
    QFETCH(QString, expected);
    VersionResource resource;
    resource.translation = translation;
    // The resource holds exactly one string under a fixed block path, so a result appears only
    // when the lookup builds that path from the translation bytes.
    resource.strings.insert(QStringLiteral("\\StringFileInfo\\041F04E6\\FileVersion"), QStringLiteral("2.5.0.7"));
    QCOMPARE(readVersionString(resource, QStringLiteral("FileVersion")), expected);
    // The build's own block carries the build's version.
    QCOMPARE(ReadVersionString(QStringLiteral("FileVersion")), QStringLiteral(QELT_VERSION));
}

// Each row checks one layer of precedence: default (port 8470) when nothing is set, file over
// default, environment over file, command line over both, plus the --service-url=value form.
void TestStartUp::settingsPrecedence_data()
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
    // The value passed ends in a slash but the expected URL does not, so a trailing slash must be
    // trimmed; this also keeps updaterUrl from getting a double slash.
    QTest::newRow("command line with =") << QStringList{QStringLiteral("--service-url=") + cli + QLatin1Char('/')}
                                         << QString() << QString() << cli;
}

void TestStartUp::settingsPrecedence()
{
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("qelt.ini"));
    // QSettings writes the file when it is destroyed at the end of this block, before AppSettings
    // reads it.
    if (!file.isEmpty()) {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("service-url"), file);
    }
    // The guard clears the variable even if a check returns early, so later tests do not inherit
    // it.
    const auto unsetEnv = qScopeGuard([] { qunsetenv("QELT_SERVICE_URL"); });
    if (env.isEmpty())
        qunsetenv("QELT_SERVICE_URL");
    else
        qputenv("QELT_SERVICE_URL", env.toUtf8());
    AppSettings settings;
    QStringList unknown;
    // unknown collects arguments the parser does not recognise; every row's arguments, including
    // the = form, must be recognised.
    settings.load(QStringList{QStringLiteral("qelt-studio"), QStringLiteral("--settings"), iniPath} + args, &unknown);
    const QString serviceUrl = settings.serviceUrl();
    const QString updaterUrl = settings.updaterUrl();
    QVERIFY(unknown.isEmpty());
    QCOMPARE(serviceUrl, expected);
    QCOMPARE(updaterUrl, expected + QStringLiteral("/ClientUpdater.exe"));
}

// The password is put both in the file and on the command line; neither may become the secret.
void TestStartUp::secretsNeverFromTheFile()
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
    // --db-password is not accepted and ends up in unknown, so a password passed in the process
    // arguments is ignored.
    QVERIFY(unknown.contains(QStringLiteral("--db-password"))); // not an option
    {
        // Only the environment variable supplies the secret; the guard clears it when this inner
        // block ends.
        qputenv("QELT_DB_PASSWORD", "from-env");
        const auto unsetEnv = qScopeGuard([] { qunsetenv("QELT_DB_PASSWORD"); });
        QCOMPARE(settings.secret(AppSettings::DbPasswordSecret), QStringLiteral("from-env"));
    }
    // Once the variable is cleared, the secret must still not fall back to the file's entry.
    QVERIFY(settings.secret(AppSettings::DbPasswordSecret) != QStringLiteral("from-file"));
}

// System reachability decides when it is known: Disconnected means offline even with the service
// listening, and Online means connected even with the service down; only Unknown falls back to
// asking the service.
void TestStartUp::offlineStartEndsBeforeAnyWindow_data()
{
    QTest::addColumn<int>("reachability");
    QTest::addColumn<bool>("serviceListens");
    QTest::addColumn<bool>("connected");
    using R = QNetworkInformation::Reachability;
    QTest::newRow("system says offline") << int(R::Disconnected) << true << false;
    QTest::newRow("system says online") << int(R::Online) << false << true;
    // Linux often has no backend: then the service itself is asked.
    QTest::newRow("unknown, service answers") << int(R::Unknown) << true << true;
    QTest::newRow("unknown, service down") << int(R::Unknown) << false << false;
}

void TestStartUp::offlineStartEndsBeforeAnyWindow()
{
    QFETCH(int, reachability);
    QFETCH(bool, serviceListens);
    QFETCH(bool, connected);
    StartUp::setReachabilityOverride(QNetworkInformation::Reachability(reachability));
    // A down service is simulated by pointing at a port where nothing listens.
    if (!serviceListens)
        protocolConfig().serviceUrl = deadServiceUrl();
    QCOMPARE(StartUp::internetConnectionDetected(), connected);
    // Connected rows stop here; only offline rows run the whole start-up.
    if (connected)
        return;
    bool splashSeen = false;
    StartUp::Hooks hooks;
    hooks.splashShown = [&](TForm_Splash *) { splashSeen = true; };
    // Offline, run returns 1 without ever showing the splash, and the closing message appears
    // exactly once.
    QCOMPARE(StartUp::run(*qApp, hooks), 1);
    QVERIFY(!splashSeen);
    QCOMPARE(shownWithText(QStringLiteral("Internet bağlantısı algılanamadı, Qelt Enterprise Studio kapanacak!")).size(),
             1);
}

void TestStartUp::updateCheck()
{
    TForm_Splash splash;
    QVERIFY(!splash.CheckUpdate()); // the service runs this build's version

    ServiceProcess newer({QStringLiteral("--client-version"), QStringLiteral("9.0.0.0")});
    QString error;
    QVERIFY2(newer.start(&error), qPrintable(error));
    protocolConfig().serviceUrl = newer.baseUrl();
    QVERIFY(splash.CheckUpdate());
    newer.stop();
    QVERIFY(!splash.CheckUpdate()); // unreachable: no update, silently
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestStartUp::hungServiceDoesNotHoldTheSplash()
{
    // Accepts connections and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    // Accepted sockets are kept open in held, so the client sees a hung connection rather than a
    // close.
    connect(&silent, &QTcpServer::newConnection, &silent, [&] { held << silent.nextPendingConnection(); });
    protocolConfig().serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    // Captured so the end can confirm the check left the shared time-out unchanged.
    const int usualTimeout = protocolConfig().timeoutMs;
    TForm_Splash splash;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!splash.CheckUpdate()); // no answer: start normally
    // Bounded by the start-up time-out, not the 120 s of a transfer.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    // A non-empty held shows the client really connected, so the quick return comes from a
    // time-out and not from a refused connection.
    QVERIFY(!held.isEmpty());
    QCOMPARE(protocolConfig().timeoutMs, usualTimeout);
}

void TestStartUp::terminationSignalLogsOut()
{
    const auto restore = prepareWholeRun();
    loginWhenAsked(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    QString token;
    StartUp::Hooks hooks;
    // Runs once the main window exists; the token is saved before the signal so it can be checked
    // after run returns.
    hooks.loggedIn = [&](TForm_Main *) {
        token = UserSession()->token();
        ::raise(SIGTERM); // as `kill` would
    };
    QCOMPARE(StartUp::run(*qApp, hooks), 0);
    QVERIFY(!token.isEmpty());
    // CheckSession answering -1 for the saved token shows the signal led to a server-side logout.
    QCOMPARE(GetVelstorService()->CheckSession(token), -1); // logged out on the server
}

void TestStartUp::terminationSignalAtTheLogin()
{
    const auto restore = prepareWholeRun();
    // A login loop that does not see the end spins without returning to the
    // event loop; only another thread can tell.
    std::atomic_bool returned = false;
    // The budget is 200 polls of 50 ms, 10 s in all; if run has not returned by then, qFatal
    // aborts the process instead of hanging the suite. returned is atomic because two threads use
    // it.
    std::thread watchdog([&returned] {
        for (int i = 0; i < 200 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!returned)
            qFatal("SIGTERM at the login dialog did not end the program within 10 s");
    });
    QElapsedTimer sinceSignal;
    StartUp::Hooks hooks;
    hooks.loginShown = [&](TForm_Password *) {
        // The timer starts just before the signal, so elapsed measures signal-to-return and must
        // stay under 1000 ms.
        sinceSignal.start();
        ::raise(SIGTERM);
    };
    const int exitCode = StartUp::run(*qApp, hooks);
    // Set before join so the watchdog leaves its loop at the next 50 ms tick.
    returned = true;
    watchdog.join();
    QCOMPARE(exitCode, 0);
    // A valid timer shows the login dialog was actually reached.
    QVERIFY(sinceSignal.isValid());
    QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
}

// Only a good signature together with a configured public key lets the updater start; a tampered
// signature, a missing .sig file or a missing key each refuse it.
void TestStartUp::updateHandOff_data()
{
    QTest::addColumn<QString>("signature"); // good, bad, missing
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<bool>("started");
    QTest::newRow("signed") << QStringLiteral("good") << true << true;
    QTest::newRow("bad signature") << QStringLiteral("bad") << true << false;
    QTest::newRow("no signature") << QStringLiteral("missing") << true << false;
    QTest::newRow("no public key") << QStringLiteral("good") << false << false;
}

void TestStartUp::updateHandOff()
{
    QFETCH(QString, signature);
    QFETCH(bool, withKey);
    QFETCH(bool, started);

    const Keys keys;
    // The served updater is a short script followed by 200000 filler bytes, so the download is not
    // trivially small.
    const QByteArray updater = "#!/bin/sh\necho updater\n" + QByteArray(200000, 'x');
    QDir files(m_service.filesDir());
    // Removes any .sig left by an earlier row, so the missing row really serves none.
    files.remove(QStringLiteral("ClientUpdater.exe.sig"));
    QFile program(files.filePath(QStringLiteral("ClientUpdater.exe")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(updater);
    program.close();
    if (signature != QLatin1String("missing")) {
        QByteArray sig = keys.sign(updater);
        if (signature == QLatin1String("bad"))
            sig[5] = char(sig[5] ^ 0x40);
        QFile sigFile(files.filePath(QStringLiteral("ClientUpdater.exe.sig")));
        QVERIFY(sigFile.open(QIODevice::WriteOnly));
        sigFile.write(sig.toBase64());
    }

    QTemporaryDir temp;
    // TEMP points at a per-row directory, where the downloaded copy and the hand-off file are
    // expected.
    qputenv("TEMP", temp.path().toUtf8());
    const auto restore = qScopeGuard([this] {
        qunsetenv("TEMP");
        // The restored launcher refuses every path, so later tests cannot start anything.
        TForm_Splash::setLauncher([](const QString &) { return false; });
        loadDefaultSettings();
    });
    // Stale copies must be replaced, never reused.
    for (const char *stale : {"ClientUpdater_.exe", "ClientUpdater_.ini"}) {
        QFile file(temp.filePath(QString::fromLatin1(stale)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }

    QStringList args{QStringLiteral("qelt-studio"), QStringLiteral("--settings"), temp.filePath(QStringLiteral("none.ini")),
                     QStringLiteral("--service-url"), m_service.baseUrl()};
    if (withKey)
        args << QStringLiteral("--updater-public-key") << QString::fromLatin1(keys.publicRaw.toBase64());
    appSettings().load(args);

    QStringList launched;
    TForm_Splash splash;
    QElapsedTimer sinceStart;
    bool shownAtHandOver = false;
    qint64 handOverAfterMs = -1;
    // Nothing is executed; the launcher records the path, whether the splash was visible, and how
    // long after the start it was called.
    TForm_Splash::setLauncher([&](const QString &path) {
        launched << path;
        // The user saw the splash say that an update is being installed.
        shownAtHandOver = splash.isVisible();
        handOverAfterMs = sinceStart.elapsed();
        return true;
    });
    sinceStart.start();
    // DoUpdate returns whether the program should end.
    const bool ends = splash.DoUpdate();

    QVERIFY(ends); // the program ends either way
    QCOMPARE(splash.updateFailed(), !started); // a refused update ends with a non-zero code
    // The hand-off file only for an updater that passed the signature check.
    const QString handOffPath = temp.filePath(QStringLiteral("ClientUpdater_.ini"));
    QCOMPARE(QFile::exists(handOffPath), started);
    QVERIFY(!splash.progressBar()->isVisible());

    const QString local = temp.filePath(QStringLiteral("ClientUpdater_.exe"));
    const QString failure = QStringLiteral(
        "Güncelleme başarısız program kapanacak lütfen sistem yöneticisiyle temasa geçiniz!");
    // A started update leaves a hand-off file naming this program's folder (with a trailing slash)
    // and file name, launches the local copy exactly once after at least kHandOverMs with the
    // splash showing, and shows no failure message.
    if (started) {
        QSettings handOff(handOffPath, QSettings::IniFormat);
        const QFileInfo self(QCoreApplication::applicationFilePath());
        QCOMPARE(handOff.value(QStringLiteral("SETTINGS/AppFolder")).toString(), self.absolutePath() + QLatin1Char('/'));
        QCOMPARE(handOff.value(QStringLiteral("SETTINGS/AppFileName")).toString(), self.fileName());
        QCOMPARE(launched, QStringList{local});
        QVERIFY(shownAtHandOver);
        QVERIFY2(handOverAfterMs >= TForm_Splash::kHandOverMs, qPrintable(QString::number(handOverAfterMs)));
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

void TestStartUp::programEndLogsOut()
{
    // The whole entry sequence; the forced password change is given up, which
    // ends the program without closing the main window.
    const auto restoreFlag = forcePasswordChange(QStringLiteral("GUMRUK"));

    const auto restore = prepareWholeRun();
    loginWhenAsked(QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024"));
    QString token;
    // Handles the next modal dialog, the forced password change: the token is read first, then
    // Button_Close gives the change up.
    Dialogs::onNextModal([&](QDialog *change) {
        token = UserSession()->LoginInfo.Token;
        press(change, "Button_Close");
    });
    const int exitCode = StartUp::run(*qApp);

    // The session is checked after run returns; an empty token skips the call and leaves 0, which
    // fails the final comparison.
    const int tokenCheck = token.isEmpty() ? 0 : GetVelstorService()->CheckSession(token);

    QCOMPARE(exitCode, 0);
    QVERIFY(programEndRequested());
    QVERIFY(!token.isEmpty());
    QCOMPARE(tokenCheck, -1); // not left open on the server
}

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
