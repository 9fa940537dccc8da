/*
 * Verifies a detached Ed25519 signature over a byte buffer with OpenSSL. loadPublicKey turns the
 * setting into a key, rawSignature turns the signature into 64 raw bytes, and
 * verifyUpdateSignature checks the key type and the length before a one-shot EVP_DigestVerify. The
 * unique_ptr deleters free each OpenSSL object on every return path.
 */
#include "UpdateSignature.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

struct PkeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// Parses a public-key PEM block from memory; a failed buffer or parse gives an empty Pkey.
Pkey keyFromPem(const QByteArray &pem)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    return Pkey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

Pkey loadPublicKey(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return {};
    // The order matters: PEM text first, then an existing file path, and base64 only last, so a
    // path is never decoded as a key.
    if (text.startsWith(QLatin1String("-----BEGIN")))
        return keyFromPem(text.toLatin1());
    if (QFileInfo(text).isFile()) {
        QFile file(text);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return keyFromPem(file.read(64 * 1024));
    }
    const QByteArray raw = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error or any length other than 32 bytes gives no key.
    if (raw.size() != 32)
        return {};
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(raw.constData()), 32));
}

QByteArray rawSignature(const QByteArray &signature)
{
    // Exactly 64 bytes are taken as raw; anything else is trimmed and base64-decoded, e.g. the 88
    // characters of a .sig file decode to 64 bytes.
    if (signature.size() == 64)
        return signature;
    return QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
}

} // namespace

bool verifyUpdateSignature(const QByteArray &data, const QByteArray &signature, const QString &publicKey,
                           QString *reason)
{
    const auto fail = [reason](const char *why) {
        if (reason)
            *reason = QString::fromLatin1(why);
        return false;
    };
    Pkey key = loadPublicKey(publicKey);
    if (!key)
        return fail("no usable updater public key");
    // A PEM key may be of any algorithm, so its type is checked here.
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return fail("updater public key is not an Ed25519 key");
    const QByteArray sig = rawSignature(signature);
    if (sig.size() != 64)
        return fail("signature missing or malformed");
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail("cannot set up the signature check");
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(sig.constData()),
                                    size_t(sig.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                    size_t(data.size()));
    // Only 1 means a match; 0 and negative errors both count as a mismatch.
    if (ok != 1)
        return fail("signature does not match");
    return true;
}
