#pragma once

#include <QString>

struct DSRestConnection;

// What the shared operations need of the session module: the token of the
// current login and the one REST connection. The session module sets both;
// before that the token is empty and the connection points at the configured
// service.
namespace SessionAccess {

QString token();
void setToken(const QString &token);

DSRestConnection *restConnection();
void setRestConnection(DSRestConnection *connection); // nullptr: back to the default

} // namespace SessionAccess
