#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

// The client's run-time settings. Each value comes from, in this order of
// precedence: the command line ("--service-url URL"), the environment
// ("QELT_SERVICE_URL"), the INI settings file (key "service-url"), the default.
// Defaults point at the local service on loopback.
//
// Secrets (database and ERP passwords) never come from the INI file or the
// command line: they are read from the environment or the system keychain.
class AppSettings
{
public:
    // Names shared by the option, the variable (upper case, "QELT_" prefix,
    // "-" → "_") and the INI key.
    static constexpr const char *ServiceUrl = "service-url";
    static constexpr const char *CaFile = "ca-file";
    static constexpr const char *UpdaterUrl = "updater-url";
    static constexpr const char *UpdaterPublicKey = "updater-public-key";
    static constexpr const char *WebSiteUrl = "web-site-url";
    static constexpr const char *Calculator = "calculator";
    static constexpr const char *SplashFast = "splash-fast";
    static constexpr const char *ScreenshotDir = "screenshot-dir";
    static constexpr const char *DbDriver = "db-driver";
    static constexpr const char *DbHost = "db-host";
    static constexpr const char *DbPort = "db-port";
    static constexpr const char *DbName = "db-name";
    static constexpr const char *DbUser = "db-user";
    static constexpr const char *CardRefundPoint = "card-refund-point";
    static constexpr const char *ErpDatabase = "erp-db";
    static constexpr const char *ErpRefuseLogin = "erp-refuse-login";
    static constexpr const char *ErpRefusePost = "erp-refuse-post";

    static constexpr const char *DbPasswordSecret = "db-password";
    static constexpr const char *ErpPasswordSecret = "erp-password";

    // Reads the command line (QCoreApplication::arguments() form, program name
    // first) and the settings file it names with "--settings FILE" (else
    // QELT_SETTINGS, else the per-user default location). Unknown options are
    // collected in *unknown when given.
    void load(const QStringList &arguments, QStringList *unknown = nullptr);

    QString value(const char *name) const;
    bool flag(const char *name) const;

    QString serviceUrl() const;
    QString caFile() const { return value(CaFile); }
    QString updaterUrl() const;     // default: "ClientUpdater.exe" at the root of the service host
    QString updaterSignatureUrl() const { return updaterUrl() + QStringLiteral(".sig"); }
    QString updaterPublicKey() const { return value(UpdaterPublicKey); }
    QString webSiteUrl() const;
    QString calculator() const { return value(Calculator); }
    bool splashFast() const { return flag(SplashFast); }
    QString screenshotDir() const { return value(ScreenshotDir); }
    // The refund point (safe) whose payments the card refund window offers.
    QString cardRefundPoint() const { return value(CardRefundPoint).trimmed(); }
    QString settingsFile() const { return m_settingsFile; }

    // Secret by name (db-password, erp-password): the environment variable
    // (QELT_DB_PASSWORD, ...) when set, else the keychain; empty when neither
    // has it. Never cached on disk, never logged.
    QString secret(const char *name) const;
    // Stores a secret in the keychain; false with *error when the keychain is
    // not reachable (for example without a D-Bus session).
    static bool storeSecret(const char *name, const QString &value, QString *error = nullptr);

    // Per-printer shift of printed pages in millimetres (x right, y down):
    // stationery fed slightly off is corrected here, not in the layouts.
    // Kept in the settings file; (0, 0) for a printer without one.
    QPointF printerOffset(const QString &printerName) const;
    // Each value is kept within ±MaxPrinterOffsetMm; false when the file cannot be written.
    bool setPrinterOffset(const QString &printerName, QPointF offsetMm);
    static constexpr double MaxPrinterOffsetMm = 50.0;

    static QString environmentName(const char *name);
    static QString defaultSettingsFile();
    static QStringList knownNames();
    static QString usageText();

private:
    QString m_settingsFile;
    QHash<QString, QString> m_commandLine;
    QHash<QString, QString> m_file;
};

// The settings of this run; filled once at start-up.
AppSettings &appSettings();
