#pragma once

// How service operations are registered. Each module of the service registers
// its SOAP operations (by operation name) and REST methods here; the dispatcher
// decodes the request, checks the session, calls the handler and encodes the
// answer. A handler reports a refusal by returning the operation's failure code
// or, for reads, by throwing ServiceFault.

#include "ServiceFault.h"
#include "VelstorCodes.h"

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
    // Rights of the group per menu ID, one bit per RightKind (rightBit).
    QList<quint8> rights;

    // Types 2 and 3 work for one company only.
    bool isCompanyBound() const { return userType == 2 || userType == 3; }
    // The company a bound caller works for; -1 for the others.
    int ownCompany() const { return isCompanyBound() ? customerId : -1; }
};

// The bit of a right in CallerInfo::rights.
constexpr quint8 rightBit(RightKind kind) { return quint8(1u << int(kind)); }
// Every right of a menu ID, as system administrators hold them.
constexpr quint8 kAllRights = quint8(rightBit(RightKind::Lookup) * 2 - 1);

class Store;
struct ServiceSettings;

struct RequestContext
{
    Store *store = nullptr;
    QSqlDatabase db;   // this thread's connection to the store
    CallerInfo caller; // empty for login/checkForUpdate
    const ServiceSettings *settings = nullptr;

    // Rights of the caller for a menu ID, from its group.
    bool hasRight(int menuId, RightKind kind) const;
    // The right a set… operation needs for its operation word.
    bool hasRightFor(int menuId, OperationWord word) const;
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
