#pragma once

#include <QString>

// Run-time settings of the service, from the command line.
struct ServiceSettings
{
    QString databasePath;
    QString filesDir;             // static files (updater, its signature, GeneralForm.xsl)
    QString clientVersion = QStringLiteral("1.0.0.0"); // clients older than this are told to update
    int sessionCheckSeconds = 30; // interval CheckSession hands out
    double sessionTimeoutMinutes = 60; // idle time after which a token is dead
    double lockMinutes = 15; // how long too many wrong passwords lock an account
    qint64 maxBodyBytes = 16ll * 1024 * 1024; // no request body is larger, whatever it carries
    qint64 maxFileBytes = 4ll * 1024 * 1024; // setFile pictures
    // What one client may hold of the service.
    int requestSeconds = 30;       // to send one request, head and body
    int idleSeconds = 60;          // an open connection with nothing to do
    int workSeconds = 30;          // one request's work, waiting included
    int maxConnections = 256;
    int maxConnectionsPerPeer = 64;
    qint64 maxPendingBytes = 128ll * 1024 * 1024; // bodies being received, all connections together
    // Tax-free refunds: the web address printed on refund receipts, and the
    // simulated bank of card refunds: "online" approves (but declines card
    // numbers ending in 7 and does not answer for those ending in 9),
    // "decline" declines every card, "offline" never answers.
    QString receiptWebAddress = QStringLiteral("https://www.qelt.example/taxfree");
    QString cardBank = QStringLiteral("online");
};
