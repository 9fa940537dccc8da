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
    qint64 maxBodyBytes = 16ll * 1024 * 1024;
    qint64 maxFileBytes = 4ll * 1024 * 1024; // setFile pictures
};
