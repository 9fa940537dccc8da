/*
 * Hashes passwords with libsodium's Argon2id and checks them against either Argon2id strings or
 * the older PBKDF2 form, which OpenSSL recomputes. The Argon2id cost is held in two process-wide
 * atomics that setCost writes and that hash and needsUpgrade read. A stored hash made under
 * another cost therefore reports as needing an upgrade. libsodium is started lazily before any
 * call into it, and an optional hook runs before each hash and verify.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>

namespace {

constexpr int legacyHashBytes = 32;
// Refuse legacy values that would make a login hang or do no work at all.
constexpr int minIterations = 1000;
constexpr int maxIterations = 10'000'000;

// Starting at the interactive cost lets hashing work before setCost is called.
std::atomic<unsigned long long> g_passes{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> g_memory{crypto_pwhash_MEMLIMIT_INTERACTIVE};

std::function<void()> &workHook()
{
    static std::function<void()> hook;
    return hook;
}

void ensureSodium()
{
    // The static runs sodium_init once per process; a failure ends the process, since no hash
    // could then be made or checked.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        qFatal("PasswordHash: libsodium cannot start");
}

bool verifyPbkdf2(const QByteArray &password, const QString &stored)
{
    // Example: "pbkdf2$100000$<salt>$<hash>" splits into four parts; any other count or prefix is
    // rejected before anything is decoded.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < minIterations || iterations > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The decoded hash must be exactly 32 bytes, the length PBKDF2 is asked to produce below, so
    // the comparison always covers equal lengths.
    if (salt.isEmpty() || expected.size() != legacyHashBytes)
        return false;
    QByteArray actual(legacyHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(actual.size()), reinterpret_cast<unsigned char *>(actual.data()))
        != 1)
        return false;
    // CRYPTO_memcmp takes the same time whichever bytes differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}

bool isArgon2id(const QString &stored)
{
    // The length limit keeps the string within the size libsodium's verify and rehash calls work
    // with.
    return stored.startsWith(QLatin1String("$argon2id$")) && stored.size() < crypto_pwhash_STRBYTES;
}

} // namespace

PasswordHash::Cost PasswordHash::recommendedCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHash::Cost PasswordHash::minimalCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void PasswordHash::setCost(Cost cost)
{
    g_passes = cost.passes;
    g_memory = cost.memoryBytes;
}

QString PasswordHash::hash(const QString &password)
{
    if (workHook())
        workHook()();
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // A nonzero result ends the process rather than returning an unusable hash.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), g_passes, g_memory) != 0)
        qFatal("PasswordHash: out of memory while hashing");
    return QString::fromLatin1(out);
}

void PasswordHash::setWorkHook(std::function<void()> hook)
{
    workHook() = std::move(hook);
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    if (workHook())
        workHook()();
    const QByteArray utf8 = password.toUtf8();
    if (isArgon2id(stored)) {
        ensureSodium();
        const QByteArray encoded = stored.toLatin1();
        return crypto_pwhash_str_verify(encoded.constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size()))
            == 0;
    }
    return verifyPbkdf2(utf8, stored);
}

bool PasswordHash::needsUpgrade(const QString &stored)
{
    if (!isArgon2id(stored))
        return true;
    ensureSodium();
    // Any nonzero result, whether a cost mismatch or an unparsable string, counts as needing a new
    // hash.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), g_passes, g_memory) != 0;
}
