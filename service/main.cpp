// velstor-service: the local SOAP + REST service over SQLite.

#include "AllHandlers.h"
#include "ServiceServer.h"
#include "demo/DemoData.h"
#include "demo/DemoVolume.h"
#include "store/PasswordHash.h"
#include "store/Store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Splits the text at its last colon, so the colons of an IPv6 address stay with the host, and
// strips the brackets around such a host. For example, "[::1]:0" gives address ::1 and port 0. On
// any refusal *port is left unchanged.
bool parseListen(const QString &text, QHostAddress *address, quint16 *port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // A colon at index 0 means the host is empty (":8470"), and -1 means there is no colon at all;
    // both are refused.
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    // setAddress takes only literal addresses and resolves no names. "localhost" is the one name
    // accepted, mapped to IPv4 loopback so that the loopback check in main passes for it.
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    if (!address->setAddress(host))
        return false;
    *port = quint16(value);
    return true;
}

// Returns 1 so callers can write `return fail(...)` and hand the exit status straight back from
// main.
int fail(const QString &message)
{
    std::fprintf(stderr, "velstor-service: %s\n", qPrintable(message));
    return 1;
}

// The printed total comes from DemoVolume::count after the fill, so it includes invoices from
// earlier runs. A repeat with the same N reports the full total with 0 added.
bool fillDemoVolume(QSqlDatabase db, qint64 target, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    qint64 added = 0;
    if (!DemoVolume::fill(db, target, error, &added))
        return false;
    // nsecsElapsed is in nanoseconds; dividing by 1e9 gives seconds with one decimal, for example
    // 2350000000 ns prints as 2.4 s.
    std::printf("demo volume: %lld VAT-off invoices, %lld added in %.1f s\n", static_cast<long long>(DemoVolume::count(db)),
                static_cast<long long>(added), timer.nsecsElapsed() / 1e9);
    // Flushed at once because stdout is block-buffered when it is not a terminal, and the process
    // then stays in its event loop without flushing again.
    std::fflush(stdout);
    return true;
}

} // namespace

// Every option is checked before the store is opened, so a bad value exits with status 1 without
// touching the database file. After that the order is fixed: open the store, fill demo data, fill
// the volume, create the files folder, place demo files, then start listening.
int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Every answer builds buffers of a few hundred kilobytes on a pool
    // thread. With glibc's defaults each one is mapped fresh or trimmed back
    // after use, and the next request pays the page faults again (a third of
    // the service's time on long list exports); keep up to 64 MB for reuse.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velstor-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local Velstor SOAP and REST service"));
    parser.addHelpOption();
    // With port 0 the system picks a free port; the port actually bound is the one printed at the
    // end.
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("Address and port (port 0: any free one)."),
                                       QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:8470"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("SQLite database file."), QStringLiteral("PATH"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Fill a newly created database with demo data."));
    const QCommandLineOption volumeOpt(QStringLiteral("demo-volume"),
                                       QStringLiteral("Add demo VAT-off invoices until N of them are in the database "
                                                      "(implies --demo; asking again adds none)."),
                                       QStringLiteral("N"));
    const QCommandLineOption filesOpt(QStringLiteral("files"), QStringLiteral("Folder of the files served at the root."),
                                      QStringLiteral("DIR"));
    const QCommandLineOption certOpt(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate for HTTPS."), QStringLiteral("FILE"));
    const QCommandLineOption keyOpt(QStringLiteral("tls-key"), QStringLiteral("PEM private key for HTTPS."), QStringLiteral("FILE"));
    const QCommandLineOption checkOpt(QStringLiteral("session-check-seconds"),
                                      QStringLiteral("Interval CheckSession hands out."), QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption timeoutOpt(QStringLiteral("session-timeout-minutes"),
                                        QStringLiteral("Idle minutes after which a session ends (0: never)."),
                                        QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption versionOpt(QStringLiteral("client-version"),
                                        QStringLiteral("Current client version; older clients are told to update."),
                                        QStringLiteral("VERSION"), QStringLiteral(QELT_VERSION));
    const QCommandLineOption lockOpt(QStringLiteral("lock-minutes"),
                                     QStringLiteral("How long too many wrong passwords lock an account."),
                                     QStringLiteral("N"), QStringLiteral("15"));
    const QCommandLineOption costOpt(QStringLiteral("password-cost"),
                                     QStringLiteral("Cost of new password hashes: recommended, or minimal for test runs only."),
                                     QStringLiteral("LEVEL"), QStringLiteral("recommended"));
    const QCommandLineOption requestOpt(QStringLiteral("request-seconds"),
                                        QStringLiteral("Time a client has to send one request."), QStringLiteral("N"),
                                        QStringLiteral("30"));
    const QCommandLineOption idleOpt(QStringLiteral("idle-seconds"),
                                     QStringLiteral("Idle time after which a connection is closed."), QStringLiteral("N"),
                                     QStringLiteral("60"));
    const QCommandLineOption workOpt(QStringLiteral("work-seconds"),
                                     QStringLiteral("Time budget of one request, waiting included."), QStringLiteral("N"),
                                     QStringLiteral("30"));
    const QCommandLineOption connectionsOpt(QStringLiteral("max-connections"),
                                            QStringLiteral("Open connections at most, a quarter of them per client address."),
                                            QStringLiteral("N"), QStringLiteral("256"));
    const QCommandLineOption receiptOpt(QStringLiteral("receipt-web-address"),
                                        QStringLiteral("Web address printed on tax-free refund receipts."), QStringLiteral("URL"),
                                        QStringLiteral("https://www.qelt.example/taxfree"));
    const QCommandLineOption bankOpt(QStringLiteral("card-bank"),
                                     QStringLiteral("Simulated bank of card refunds: online, decline or offline."),
                                     QStringLiteral("MODE"), QStringLiteral("online"));
    parser.addOptions({listenOpt, dbOpt, demoOpt, volumeOpt, filesOpt, certOpt, keyOpt, checkOpt, timeoutOpt, versionOpt, lockOpt,
                       costOpt, requestOpt, idleOpt, workOpt, connectionsOpt, receiptOpt, bankOpt});
    // Exits the process itself on --help or on an unknown option.
    parser.process(app);

    if (!parser.isSet(dbOpt))
        return fail(QStringLiteral("--db PATH is required"));
    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(listenOpt), &address, &port))
        return fail(QStringLiteral("--listen expects ADDRESS:PORT"));
    // TLS counts as requested when either file is given; a missing partner file is left to
    // server.start to report.
    const bool tls = parser.isSet(certOpt) || parser.isSet(keyOpt);
    if (!address.isLoopback() && !tls)
        return fail(QStringLiteral("plain HTTP is only offered on loopback; give --tls-cert and --tls-key"));

    ServiceSettings settings;
    // Made absolute so the default files folder sits beside the database. For example, --db
    // data/v.db gives <cwd>/data/v.db and <cwd>/data/files.
    settings.databasePath = QFileInfo(parser.value(dbOpt)).absoluteFilePath();
    settings.filesDir = parser.isSet(filesOpt)
                            ? QFileInfo(parser.value(filesOpt)).absoluteFilePath()
                            : QFileInfo(settings.databasePath).absolutePath() + QStringLiteral("/files");
    settings.clientVersion = parser.value(versionOpt);
    bool ok = false;
    settings.sessionCheckSeconds = parser.value(checkOpt).toInt(&ok);
    // 0 would have every client ask again at once, in a busy loop.
    if (!ok || settings.sessionCheckSeconds < 1)
        return fail(QStringLiteral("--session-check-seconds expects a whole number of at least 1"));
    // Fractions such as 0.5 are accepted; 0 is allowed and means sessions never end.
    settings.sessionTimeoutMinutes = parser.value(timeoutOpt).toDouble(&ok);
    if (!ok || settings.sessionTimeoutMinutes < 0)
        return fail(QStringLiteral("--session-timeout-minutes expects a number"));

    settings.lockMinutes = parser.value(lockOpt).toDouble(&ok);
    if (!ok || settings.lockMinutes <= 0)
        return fail(QStringLiteral("--lock-minutes expects a number above 0"));
    // Each pair couples an option with the settings field it fills. All four fields must share one
    // type for the braced list to deduce, so a field of another type here will not compile. The
    // error names the option by its first name, for example "--idle-seconds expects...".
    for (const auto &[option, target] : {std::pair{&requestOpt, &settings.requestSeconds}, std::pair{&idleOpt, &settings.idleSeconds},
                                         std::pair{&workOpt, &settings.workSeconds},
                                         std::pair{&connectionsOpt, &settings.maxConnections}}) {
        *target = parser.value(*option).toInt(&ok);
        if (!ok || *target < 1)
            return fail(QStringLiteral("--%1 expects a whole number of at least 1").arg(option->names().constFirst()));
    }
    // A quarter of the total, but never 0: 256 gives 64 per address, and 3 gives 3/4 = 0, raised
    // to 1.
    settings.maxConnectionsPerPeer = qMax(1, settings.maxConnections / 4);
    settings.receiptWebAddress = parser.value(receiptOpt);
    settings.cardBank = parser.value(bankOpt);
    if (!QStringList{QStringLiteral("online"), QStringLiteral("decline"), QStringLiteral("offline")}.contains(settings.cardBank))
        return fail(QStringLiteral("--card-bank expects online, decline or offline"));
    const QString cost = parser.value(costOpt);
    // The minimal cost is set process-wide before any hash is made; "recommended" leaves the
    // library default untouched.
    if (cost == QLatin1String("minimal"))
        PasswordHash::setCost(PasswordHash::minimalCost());
    else if (cost != QLatin1String("recommended"))
        return fail(QStringLiteral("--password-cost expects recommended or minimal"));

    qint64 volume = 0;
    if (parser.isSet(volumeOpt)) {
        // A value of 0 passes this check. No volume is filled then, but the option being set still
        // turns on the demo data below.
        volume = parser.value(volumeOpt).toLongLong(&ok);
        if (!ok || volume < 0)
            return fail(QStringLiteral("--demo-volume expects a whole number"));
    }

    Store store(settings.databasePath);
    QString error;
    if (!store.open(&error))
        return fail(QStringLiteral("cannot open the database: ") + error);
    // Setting --demo-volume alone is enough to turn on the demo data, which must come first
    // because the volume fill needs its master data.
    const bool demo = parser.isSet(demoOpt) || parser.isSet(volumeOpt);
    // Demo data goes only into an empty store, so a restart with --demo keeps what was entered.
    if (demo && !DemoData::fill(store.connection(), &error))
        return fail(QStringLiteral("cannot fill the demo data: ") + error);
    // Runs only after DemoData::fill succeeded, since DemoVolume::fill refuses a store without the
    // demo master data.
    if (volume > 0 && !fillDemoVolume(store.connection(), volume, &error))
        return fail(QStringLiteral("cannot fill the demo volume: ") + error);
    // The files folder is created whether or not demo mode is on, and before the demo files are
    // placed into it.
    QDir().mkpath(settings.filesDir);
    if (demo && !DemoData::placeFiles(settings.filesDir, &error))
        return fail(QStringLiteral("cannot place the demo files: ") + error);

    // The registry is filled here and then moved into the server, so it must not be used after the
    // next step.
    HandlerRegistry registry;
    registerAllHandlers(registry);

    ServiceServer server(&store, std::move(registry), settings);
    // Returns the port actually bound, which differs from the one asked for when port 0 was given.
    // A return of 0 means the server failed and the reason is in error.
    const quint16 bound = server.start(address, port, parser.value(certOpt), parser.value(keyOpt), &error);
    if (bound == 0)
        return fail(QStringLiteral("cannot listen: ") + error);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    std::printf("listening on %s://%s:%u\n", tls ? "https" : "http", qPrintable(host), unsigned(bound));
    std::fflush(stdout);
    // Runs the event loop, which serves requests until the application quits; its result becomes
    // the exit status.
    return app.exec();
}
