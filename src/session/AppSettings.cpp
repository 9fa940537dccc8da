/*
 * Resolves the client's named options by layering command-line values, environment variables, an
 * INI file and built-in defaults, all keyed by the names in one option table. load() must run
 * first. It parses the arguments into one hash, picks the settings file and copies the table's
 * keys from that file into a second hash. value() then consults the command line, the environment,
 * the file and the defaults, in that order. Printer offsets are read and written straight to the
 * settings file on each call. Secrets skip these layers and come from the environment or, when
 * built with keychain support, from the system keychain through a blocking wait on a job.
 */
#include "AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QtNumeric>

#ifdef QELT_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

// Keychain service under which secrets are read and stored; it is also named in the usage text.
const char *const kKeychainService = "qelt-studio";

// One row of the option table: an isFlag option takes no value on the command line and becomes "1"
// when given bare.
struct Option
{
    const char *name;
    bool isFlag;
    const char *help;
};

// The one list of accepted options. Its order sets the order of knownNames() and of the usage
// text, and only these keys are read from the INI file.
const Option kOptions[] = {
    {AppSettings::ServiceUrl, false, "address of the service host (scheme://host[:port])"},
    {AppSettings::CaFile, false, "extra CA certificate (PEM) for a private server"},
    {AppSettings::UpdaterUrl, false, "address of the updater program"},
    {AppSettings::UpdaterPublicKey, false, "Ed25519 public key (PEM text, PEM file or base64) of the updater's signature"},
    {AppSettings::WebSiteUrl, false, "address opened by the web-site menu item"},
    {AppSettings::Calculator, false, "calculator program"},
    {AppSettings::SplashFast, true, "skip the splash animation's waits"},
    {AppSettings::ScreenshotDir, false, "save pictures of the splash, the login and the main window here"},
    {AppSettings::DbDriver, false, "Qt SQL driver of the service database"},
    {AppSettings::DbHost, false, "host of the service database"},
    {AppSettings::DbPort, false, "port of the service database"},
    {AppSettings::DbName, false, "name (or file) of the service database"},
    {AppSettings::DbUser, false, "user of the service database"},
    {AppSettings::CardRefundPoint, false, "refund point id whose payments the card refund offers (default 33709)"},
    {AppSettings::ErpDatabase, false, "file of the stand-in ERP's posted documents (created on first use)"},
    {AppSettings::ErpRefuseLogin, true, "the stand-in ERP refuses every login (demos and tests)"},
    {AppSettings::ErpRefusePost, true, "the stand-in ERP refuses every posting (demos and tests)"},
};

// Linear search by exact, case-sensitive name; nullptr for anything not in the table, including
// "settings".
const Option *findOption(const QString &name)
{
    for (const Option &option : kOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// Built-in fallback for the last layer of value(); every name not listed here falls back to an
// empty string.
QString defaultFor(const QString &name)
{
    if (name == QLatin1String(AppSettings::ServiceUrl))
        return QStringLiteral("http://127.0.0.1:8470");
    if (name == QLatin1String(AppSettings::WebSiteUrl))
        return QStringLiteral("https://www.qelt.com.tr");
    if (name == QLatin1String(AppSettings::DbDriver))
        return QStringLiteral("QSQLITE");
    if (name == QLatin1String(AppSettings::CardRefundPoint))
        return QStringLiteral("33709");
    // Resolved on each call from the application's data directory; nothing is created here.
    if (name == QLatin1String(AppSettings::ErpDatabase))
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/erp-standin.db");
    return {};
}

// Case and surrounding spaces are ignored; anything but 1, true, yes or on, including an empty
// value, reads as false.
bool isTrue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")
           || t == QLatin1String("on");
}

} // namespace

AppSettings &appSettings()
{
    static AppSettings settings;
    return settings;
}

// Upper-cases the name and turns dashes into underscores, e.g. "db-host" becomes "QELT_DB_HOST".
QString AppSettings::environmentName(const char *name)
{
    return QStringLiteral("QELT_") + QString::fromLatin1(name).toUpper().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// Used when neither --settings nor QELT_SETTINGS names a file, and for printer offsets before
// load() has run.
QString AppSettings::defaultSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/qelt-studio.ini");
}

QStringList AppSettings::knownNames()
{
    QStringList names;
    for (const Option &option : kOptions)
        names << QString::fromLatin1(option.name);
    return names;
}

QString AppSettings::usageText()
{
    // Flags print without " VALUE", and each line ends with its variable, e.g. "--db-port VALUE\t…
    // (QELT_DB_PORT)".
    QString text = QStringLiteral("Kullanım: qelt-studio [seçenekler]\n  --settings FILE\n");
    for (const Option &option : kOptions) {
        text += QStringLiteral("  --%1%2\t%3 (%4)\n")
                    .arg(QLatin1String(option.name), option.isFlag ? QString() : QStringLiteral(" VALUE"),
                         QLatin1String(option.help), environmentName(option.name));
    }
    text += QStringLiteral("Secrets: %1, %2 or the system keychain (service \"%3\").\n")
                .arg(environmentName(DbPasswordSecret), environmentName(ErpPasswordSecret),
                     QLatin1String(kKeychainService));
    return text;
}

void AppSettings::load(const QStringList &arguments, QStringList *unknown)
{
    // Clearing both hashes lets load() run again without values from an earlier call surviving.
    m_commandLine.clear();
    m_file.clear();
    QString settingsFile;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        // Bare words are not options; they are reported as unknown and otherwise ignored.
        if (!arg.startsWith(QLatin1String("--"))) {
            if (unknown)
                unknown->append(arg);
            continue;
        }
        arg = arg.mid(2);
        QString value;
        bool hasValue = false;
        // Both "--name=value" and "--name value" are accepted; only the first '=' splits, so
        // "--db-name=a=b" gives the value "a=b".
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        if (arg == QLatin1String("settings")) {
            // Without '=' the next argument is taken as the file even if it starts with "--". A
            // trailing "--settings" leaves the value empty, and a later --settings overrides an
            // earlier one.
            if (!hasValue && i + 1 < arguments.size())
                value = arguments.at(++i);
            settingsFile = value;
            continue;
        }
        const Option *option = findOption(arg);
        if (!option) {
            if (unknown)
                unknown->append(arguments.at(i));
            continue;
        }
        // A flag given as "--splash-fast" becomes "1". A non-flag option at the very end is stored
        // with an empty value, which still wins over every later layer.
        if (!hasValue) {
            if (option->isFlag)
                value = QStringLiteral("1");
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
        }
        // A repeated option keeps the last value given.
        m_commandLine.insert(arg, value);
    }

    if (settingsFile.isEmpty())
        settingsFile = qEnvironmentVariable("QELT_SETTINGS");
    if (settingsFile.isEmpty())
        settingsFile = defaultSettingsFile();
    // Remembered even when the file does not exist, so that setPrinterOffset() can create it
    // there.
    m_settingsFile = settingsFile;
    if (QFileInfo::exists(settingsFile)) {
        QSettings ini(settingsFile, QSettings::IniFormat);
        for (const Option &option : kOptions) {
            const QString key = QString::fromLatin1(option.name);
            // Only table keys are copied; printer offsets and other keys stay in the file and are
            // read on demand.
            if (ini.contains(key))
                m_file.insert(key, ini.value(key).toString());
        }
    }
}

QString AppSettings::value(const char *name) const
{
    const QString key = QString::fromLatin1(name);
    // The command line wins. A set but empty environment variable still counts and yields an empty
    // value, hiding the file and the default.
    if (m_commandLine.contains(key))
        return m_commandLine.value(key);
    const QString env = environmentName(name);
    if (qEnvironmentVariableIsSet(env.toLatin1().constData()))
        return qEnvironmentVariable(env.toLatin1().constData());
    if (m_file.contains(key))
        return m_file.value(key);
    return defaultFor(key);
}

bool AppSettings::flag(const char *name) const
{
    return isTrue(value(name));
}

QString AppSettings::serviceUrl() const
{
    QString url = value(ServiceUrl).trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString AppSettings::updaterUrl() const
{
    const QString configured = value(UpdaterUrl).trimmed();
    if (!configured.isEmpty())
        return configured;
    QUrl root(serviceUrl());
    root.setPath(QStringLiteral("/ClientUpdater.exe"));
    return root.toString();
}

QString AppSettings::webSiteUrl() const
{
    return value(WebSiteUrl).trimmed();
}

namespace {

// Printer names may hold any character; the key must not make groups.
QString printerOffsetKey(const QString &printerName)
{
    // Percent-encoding turns '/' into "%2F", so a name like "HP/Office" stays a single key under
    // "printer-offsets".
    return QStringLiteral("printer-offsets/") + QString::fromLatin1(QUrl::toPercentEncoding(printerName));
}

QString writableSettingsFile(const QString &loaded)
{
    // Empty only before load() has run; the default file is used then.
    return loaded.isEmpty() ? AppSettings::defaultSettingsFile() : loaded;
}

} // namespace

QPointF AppSettings::printerOffset(const QString &printerName) const
{
    const QSettings ini(writableSettingsFile(m_settingsFile), QSettings::IniFormat);
    // Stored as "x;y", e.g. "1.5;-0.5". A missing key splits into one empty part, so the size
    // check gives (0, 0).
    const QStringList values = ini.value(printerOffsetKey(printerName)).toString().split(QLatin1Char(';'));
    if (values.size() != 2)
        return {};
    bool okX = false, okY = false;
    const double x = values.at(0).toDouble(&okX);
    const double y = values.at(1).toDouble(&okY);
    // Unparsable or non-finite parts give (0, 0); finite ones are clamped, so a hand-edited "80;3"
    // reads as (50, 3).
    if (!okX || !okY || !qIsFinite(x) || !qIsFinite(y))
        return {};
    return {qBound(-MaxPrinterOffsetMm, x, MaxPrinterOffsetMm), qBound(-MaxPrinterOffsetMm, y, MaxPrinterOffsetMm)};
}

bool AppSettings::setPrinterOffset(const QString &printerName, QPointF offsetMm)
{
    const QString file = writableSettingsFile(m_settingsFile);
    // Creates the file's folder first so that the very first write has somewhere to go.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    // Non-finite input is stored as 0 and values are clamped to ±50 mm; (72.34, NaN) is written as
    // "50.0;0.0".
    const double x = qBound(-MaxPrinterOffsetMm, qIsFinite(offsetMm.x()) ? offsetMm.x() : 0.0, MaxPrinterOffsetMm);
    const double y = qBound(-MaxPrinterOffsetMm, qIsFinite(offsetMm.y()) ? offsetMm.y() : 0.0, MaxPrinterOffsetMm);
    ini.setValue(printerOffsetKey(printerName), QStringLiteral("%1;%2").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1));
    // sync() writes now, so status() reports the outcome of this write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString AppSettings::secret(const char *name) const
{
    // The environment wins over the keychain; a set but empty variable returns empty without
    // asking the keychain.
    const QByteArray env = environmentName(name).toLatin1();
    if (qEnvironmentVariableIsSet(env.constData()))
        return qEnvironmentVariable(env.constData());
#ifdef QELT_HAVE_KEYCHAIN
    // Without a D-Bus session the job fails at once; the wait is short.
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kKeychainService));
    // Auto-delete is off because the job lives on the stack.
    job.setAutoDelete(false);
    job.setKey(QString::fromLatin1(name));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Waits in a local loop that holds back user input while timers and other events keep running.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Any keychain error, a missing entry included, ends in an empty string.
    if (job.error() == QKeychain::NoError)
        return job.textData();
#endif
    return {};
}

bool AppSettings::storeSecret(const char *name, const QString &value, QString *error)
{
#ifdef QELT_HAVE_KEYCHAIN
    // Same blocking pattern as secret(): a stack job without auto-delete, waited on in a local
    // loop.
    QKeychain::WritePasswordJob job(QString::fromLatin1(kKeychainService));
    job.setAutoDelete(false);
    job.setKey(QString::fromLatin1(name));
    job.setTextData(value);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
#else
    // Built without keychain support, every call fails and reports a fixed message.
    Q_UNUSED(name);
    Q_UNUSED(value);
    if (error)
        *error = QStringLiteral("Anahtar zinciri desteği yok");
    return false;
#endif
}
