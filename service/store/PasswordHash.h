#pragma once

// Salted slow password hashes: "pbkdf2$<iterations>$<salt base64>$<hash base64>"
// with PBKDF2-HMAC-SHA256. Passwords are never stored or sent back in clear.

#include <QString>

namespace PasswordHash {

constexpr int defaultIterations = 20000;

QString hash(const QString &password, int iterations = defaultIterations);
// Constant-time comparison; false for a malformed stored value.
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
