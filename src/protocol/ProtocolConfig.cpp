/*
 * Holds the single process-wide set of protocol settings and installs the default TLS
 * configuration that sockets created afterwards start from.
 */
#include "ProtocolConfig.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

ProtocolConfig &protocolConfig()
{
    // Function-local static: built on first use and shared by every caller.
    static ProtocolConfig config;
    return config;
}

bool installTlsConfiguration(const QString &caFile, QString *error)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Certificates are always verified; a private server may add its own CA.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        // An unreadable or non-PEM file yields no certificates; the default configuration stays
        // unchanged and caFile is not recorded.
        if (extra.isEmpty()) {
            if (error)
                *error = QStringLiteral("CA dosyası okunamadı: %1").arg(caFile);
            return false;
        }
        tls.addCaCertificates(extra);
    }
    QSslConfiguration::setDefaultConfiguration(tls);
    protocolConfig().caFile = caFile;
    return true;
}
