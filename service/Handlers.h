#pragma once

// How service operations are registered. Each module of the service registers
// its SOAP operations (by operation name) and REST methods here; the dispatcher
// decodes the request, checks the session, calls the handler and encodes the
// answer. A handler reports a refusal by returning the operation's failure code
// or, for reads, by throwing ServiceFault.

#include "ServiceFault.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <functional>

// The caller of an operation, resolved from the token.
struct CallerInfo
{
    QString token;
    QString userId;
    QString userName;
    int groupId = 0;
    int userType = 0;       // 1..6
    int customerId = -1;    // company of types 2, 3 (and others when set)
    int shopId = 0;         // shop of type 3
    int paymentAgencyId = 0;
    int paymentSafeId = 0;  // safe of type 6
    // Rights of the group per menu ID 0..81, one bit per kind (RightBit).
    QList<quint8> rights;

    // Types 2 and 3 work for one company only.
    bool isCompanyBound() const { return userType == 2 || userType == 3; }
};

enum RightBit : quint8 {
    RightVisible = 1,
    RightAppend = 2,
    RightUpdate = 4,
    RightDelete = 8,
    RightPrint = 16,
    RightLookup = 32,
};

constexpr int kMenuIdCount = 82;

class Store;
struct ServiceSettings;

struct RequestContext
{
    Store *store = nullptr;
    QSqlDatabase db;   // this thread's connection to the store
    CallerInfo caller; // empty for login/checkForUpdate
    const ServiceSettings *settings = nullptr;

    // Rights of the caller for a menu ID (0..81), from its group.
    bool hasRight(int menuId, char kind) const; // kind: 'V','A','U','D','P','L'
    // The right a set… operation needs for its Operation word ("S", "U", "D").
    bool hasRightFor(int menuId, const QString &operation) const;
};

using SoapHandler = std::function<QVariant(RequestContext &, const QVariantList &args)>;
// REST: args are the URL path segments after the method name (already
// percent-decoded) plus, for POST, the body JSON in `body`.
using RestHandler = std::function<QJsonValue(RequestContext &, const QStringList &args, const QJsonValue &body)>;

struct HandlerRegistry
{
    QHash<QString, SoapHandler> soap;          // by operation name
    QHash<QString, RestHandler> rest;          // by method name
    QSet<QString> anonymous = {QStringLiteral("login"), QStringLiteral("checkForUpdate")};
};
