#pragma once

// A local service with demo data and the client's session logged in to it,
// for tests of windows and helpers that call the service.

#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "TUserSession.h"

#include <memory>

class LoggedInService
{
public:
    LoggedInService() = default;
    // Extra options of the service (say "--card-bank decline").
    explicit LoggedInService(QStringList serviceArgs) : service(std::move(serviceArgs)) {}

    // Starts the service, points the client at it and logs in; false with
    // *error when either fails.
    bool start(QString *error, const QString &user = QStringLiteral("ADMIN"),
               const QString &password = QStringLiteral("Admin#2024"))
    {
        if (!service.start(error))
            return false;
        protocolConfig().serviceUrl = service.baseUrl();
        session = std::make_unique<TUserSession>();
        if (session->Login(user, password))
            return true;
        *error = session->LoginInfo.StateMessage;
        return false;
    }

    ServiceProcess service;
    std::unique_ptr<TUserSession> session;
};
