/*
 * Holds the login token and the REST connection pointer in function-local statics that the session
 * module sets.
 */
#include "SessionAccess.h"

#include "RestClient.h"

namespace {

QString &tokenStorage()
{
    static QString token;
    return token;
}

DSRestConnection *&connectionPointer()
{
    static DSRestConnection *connection = nullptr;
    return connection;
}

} // namespace

namespace SessionAccess {

QString token() { return tokenStorage(); }
void setToken(const QString &token) { tokenStorage() = token; }

DSRestConnection *restConnection()
{
    if (DSRestConnection *connection = connectionPointer())
        return connection;
    static DSRestConnection fallback;
    // Refreshed from the default on every call while no connection is set, so pointers handed out
    // earlier also see the current default.
    fallback = defaultRestConnection();
    return &fallback;
}

void setRestConnection(DSRestConnection *connection) { connectionPointer() = connection; }

} // namespace SessionAccess
