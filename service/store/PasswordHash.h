#pragma once

// Salted slow password hashes. New hashes are Argon2id in the usual encoded
// form ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"); older stores hold
// "pbkdf2$<iterations>$<salt base64>$<hash base64>" (PBKDF2-HMAC-SHA256), which
// still verify and are replaced at the user's next successful login.
// Passwords are never stored or sent back in clear.

#include <QString>
#include <cstddef>
#include <functional>

namespace PasswordHash {

// The work of one Argon2id hash: passes over memory, and memory in bytes.
struct Cost
{
    unsigned long long passes;
    std::size_t memoryBytes;
};
// libsodium's interactive level: about a fifth of a second and 64 MiB.
Cost recommendedCost();
// The cheapest hash libsodium allows; for test runs only (--password-cost).
Cost minimalCost();

// The cost of new hashes for the whole process; set once at start.
void setCost(Cost cost);

// Runs before each hash and check, on the thread doing it: tests look at the
// store from there while the slow work is due. Empty by default.
void setWorkHook(std::function<void()> hook);

QString hash(const QString &password);
// Constant-time comparison; false for a malformed stored value.
bool verify(const QString &password, const QString &stored);
// Whether a stored hash is of an older kind or cost than hash() makes now.
bool needsUpgrade(const QString &stored);

} // namespace PasswordHash
