#pragma once

#include <QString>
#include <functional>

// Run-time settings of the protocol layer. The application fills them once at
// start-up, before any network object exists; the defaults point at the local
// service on loopback.
struct ProtocolConfig
{
    QString serviceUrl = QStringLiteral("http://127.0.0.1:8470"); // scheme://host[:port]
    QString caFile;                                               // extra CA for a private server
    qint64 maxAnswerBytes = 64ll * 1024 * 1024;
    int maxXmlDepth = 64;
    int timeoutMs = 120000; // a call not answered within this from its start → transport error

    // Called around every synchronous call (wait cursor); set by the GUI.
    std::function<void()> busyBegin;
    std::function<void()> busyEnd;
};

ProtocolConfig &protocolConfig();

// Builds the TLS configuration (system CAs plus the optional CA file) and makes
// it the default. Call once, before the first network object is created.
// Returns false with a message when the CA file cannot be read.
bool installTlsConfiguration(const QString &caFile, QString *error = nullptr);
