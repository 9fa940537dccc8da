#pragma once

// How service operations are registered. Each family of records registers its
// SOAP operations (by the names of the operation table) and REST methods here;
// the dispatcher decodes the request, checks the session, calls the handler
// with the arguments by name and encodes the answer. A handler reports a
// refusal by returning the operation's failure code or, for reads, by
// throwing ServiceFault.

#include "Flags.h"
#include "ServiceFault.h"
#include "VelstorCodes.h"
#include "VelstorOperations.h"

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
    bool isCompanyBound() const { return userType == UserType::CompanyAdmin || userType == UserType::CompanyUser; }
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

// The arguments of one SOAP call, read by the names the operation table gives
// them. A name the operation lacks, or a type other than the table's, is a
// mistake in the handler: it throws std::logic_error (an internal error).
class OperationArgs
{
public:
    // values: in wire order, typed per operation.args (as the decoder gives them).
    OperationArgs(const OperationInfo &operation, const QVariantList &values);

    template <typename T> T get(const char *name) const
    {
        return m_values.value(indexOf(name, QMetaType::fromType<T>())).template value<T>();
    }
    // The argument at a wire position; the typed registration
    // (SoapHandlerTypes.h) reads them so, its types fixed by the contract.
    template <typename T> T at(int index) const { return m_values.value(index).template value<T>(); }

private:
    int indexOf(const char *name, QMetaType type) const;

    const OperationInfo *m_operation;
    QVariantList m_values;
};

using SoapHandler = std::function<QVariant(RequestContext &, const OperationArgs &args)>;
// REST: args are the URL path segments after the method name (already
// percent-decoded) plus, for POST, the body JSON in `body`.
using RestHandler = std::function<QJsonValue(RequestContext &, const QStringList &args, const QJsonValue &body)>;

// The handlers of the service: SOAP ones under the names of the operation
// table, REST ones under their method names. Registering an operation the
// table lacks, or one twice, throws std::logic_error before the service starts.
class HandlerRegistry
{
public:
    void addSoap(const char *operation, SoapHandler handler);
    void addRest(const QString &method, RestHandler handler);
    // Operations answered without a live session.
    void allowAnonymous(const char *operation);

    // nullptr when nothing is registered under the name.
    const SoapHandler *soapHandler(const QString &operation) const;
    const RestHandler *restHandler(const QString &method) const;
    bool isAnonymous(const QString &operation) const { return m_anonymous.contains(operation); }

    // Runs an operation with its arguments in wire order, as the dispatcher
    // does; throws std::logic_error when it has no handler.
    QVariant callSoap(const QString &operation, RequestContext &ctx, const QVariantList &args) const;

private:
    QHash<QString, SoapHandler> m_soap;
    QHash<QString, RestHandler> m_rest;
    QSet<QString> m_anonymous = {QStringLiteral("login"), QStringLiteral("checkForUpdate")};
};
