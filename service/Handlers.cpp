/*
 * Implements the rights check of RequestContext, the by-name argument reader of OperationArgs and
 * the HandlerRegistry that maps operation and method names to handlers. Registering a SOAP name
 * checks it against the operation table and refuses duplicates, so such mistakes surface as
 * std::logic_error while handlers are added. callSoap joins the two: it pairs the table entry with
 * the registered handler and wraps the wire-order values in OperationArgs before calling it.
 */
#include "Handlers.h"

#include <stdexcept>

bool RequestContext::hasRight(int menuId, RightKind kind) const
{
    // An ID outside the menu table is refused before the administrator shortcut, so even a system
    // administrator gets false for it.
    if (menuId < 0 || menuId >= kMenuIdCount)
        return false;
    if (caller.userType == UserType::SystemAdmin) // system administrators hold every right
        return true;
    // A rights list shorter than menuId + 1 grants nothing there; with a byte of 0b0101, only the
    // kinds whose rightBit is 1 or 4 pass.
    return menuId < caller.rights.size() && (caller.rights.at(menuId) & rightBit(kind)) != 0;
}

bool RequestContext::hasRightFor(int menuId, OperationWord word) const
{
    return hasRight(menuId, rightForOperation(word));
}

namespace {

[[noreturn]] void fail(const QString &message)
{
    // These are handler mistakes, not client errors, so they leave as std::logic_error rather than
    // ServiceFault.
    throw std::logic_error(message.toStdString());
}

} // namespace

OperationArgs::OperationArgs(const OperationInfo &operation, const QVariantList &values)
    : m_operation(&operation), m_values(values)
{
}

int OperationArgs::indexOf(const char *name, QMetaType type) const
{
    const QList<OperationArg> &args = m_operation->args;
    // The first argument with the name decides: a wrong type fails at once instead of searching
    // on.
    for (int i = 0; i < args.size(); ++i) {
        if (qstrcmp(args[i].name, name) != 0)
            continue;
        if (args[i].type != type)
            fail(QStringLiteral("%1: %2 is %3, not %4")
                     .arg(QLatin1String(m_operation->name), QLatin1String(name), QLatin1String(args[i].type.name()),
                          QLatin1String(type.name())));
        return i;
    }
    fail(QStringLiteral("%1 has no argument %2").arg(QLatin1String(m_operation->name), QLatin1String(name)));
}

void HandlerRegistry::addSoap(const char *operation, SoapHandler handler)
{
    const QString name = QString::fromLatin1(operation);
    if (!findOperation(name))
        fail(QStringLiteral("%1 is not an operation of the table").arg(name));
    // Without this check, QHash::insert would silently replace the earlier handler.
    if (m_soap.contains(name))
        fail(QStringLiteral("%1 is registered twice").arg(name));
    m_soap.insert(name, std::move(handler));
}

void HandlerRegistry::addRest(const QString &method, RestHandler handler)
{
    if (m_rest.contains(method))
        fail(QStringLiteral("REST %1 is registered twice").arg(method));
    m_rest.insert(method, std::move(handler));
}

void HandlerRegistry::allowAnonymous(const char *operation)
{
    const QString name = QString::fromLatin1(operation);
    if (!findOperation(name))
        fail(QStringLiteral("%1 is not an operation of the table").arg(name));
    m_anonymous.insert(name);
}

const SoapHandler *HandlerRegistry::soapHandler(const QString &operation) const
{
    const auto found = m_soap.constFind(operation);
    // The pointer aims into m_soap and stays valid only while no handler is added.
    return found == m_soap.cend() ? nullptr : &*found;
}

const RestHandler *HandlerRegistry::restHandler(const QString &method) const
{
    const auto found = m_rest.constFind(method);
    return found == m_rest.cend() ? nullptr : &*found;
}

QVariant HandlerRegistry::callSoap(const QString &operation, RequestContext &ctx, const QVariantList &args) const
{
    const OperationInfo *info = findOperation(operation);
    const SoapHandler *handler = soapHandler(operation);
    if (!info || !handler)
        fail(QStringLiteral("%1 has no handler").arg(operation));
    // Both the table entry and a handler are needed: the entry gives OperationArgs its names and
    // types.
    return (*handler)(ctx, OperationArgs(*info, args));
}
