#pragma once

// Starts velstor-service as a child process on a fresh temporary database with
// demo data and a free loopback port; stops it when destroyed. The binary comes
// from QELT_SERVICE_BIN (set by ctest), else from the build that made the
// test. The service's request log is kept in logPath() so that tests can read it.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ServiceProcess
{
public:
    explicit ServiceProcess(QStringList extraArgs = {}) : m_extraArgs(std::move(extraArgs)) {}
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Starts the service and waits for its "listening on" line.
    bool start(QString *error = nullptr, int timeoutMs = 30000)
    {
        QString binary = qEnvironmentVariable("QELT_SERVICE_BIN");
#ifdef QELT_BUILT_SERVICE_BIN
        if (binary.isEmpty())
            binary = QStringLiteral(QELT_BUILT_SERVICE_BIN);
#endif
        if (binary.isEmpty() || !QFile::exists(binary))
            return failWith(error, QStringLiteral("QELT_SERVICE_BIN is not set or missing"));
        if (!m_dir.isValid())
            return failWith(error, QStringLiteral("no temporary folder"));
        QDir(m_dir.path()).mkpath(QStringLiteral("files"));
        QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                         databasePath(), QStringLiteral("--files"), filesDir(), QStringLiteral("--demo"),
                         // Test runs log in often; the recommended cost is checked by tst_store.
                         QStringLiteral("--password-cost"), QStringLiteral("minimal")};
        args += m_extraArgs;
        m_process.setStandardErrorFile(logPath());
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(binary, args);
        if (!m_process.waitForStarted(timeoutMs))
            return failWith(error, m_process.errorString());

        static const QRegularExpression line(QStringLiteral("listening on (https?)://([^:\\s]+|\\[[^\\]]+\\]):(\\d+)"));
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (m_process.state() != QProcess::Running)
                return failWith(error, QStringLiteral("service ended: ") + QString::fromUtf8(log()));
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            const auto match = line.match(QString::fromUtf8(out));
            if (match.hasMatch()) {
                m_baseUrl = match.captured(1) + QStringLiteral("://") + match.captured(2) + QLatin1Char(':')
                            + match.captured(3);
                m_port = match.captured(3).toUShort();
                return true;
            }
        }
        return failWith(error, QStringLiteral("no port line from the service"));
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Ends the service at once, as a crash or `kill -9` would; start() runs it
    // again on the same database.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    quint16 port() const { return m_port; }
    QString baseUrl() const { return m_baseUrl; } // scheme://host:port
    QString databasePath() const { return m_dir.filePath(QStringLiteral("velstor.db")); }
    QString filesDir() const { return m_dir.filePath(QStringLiteral("files")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("service.log")); }
    QByteArray log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static bool failWith(QString *error, const QString &message)
    {
        if (error)
            *error = message;
        return false;
    }

    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_baseUrl;
    quint16 m_port = 0;
};
