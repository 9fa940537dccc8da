#pragma once

#include <QByteArray>
#include <QString>

// Checks the detached Ed25519 signature of a downloaded updater.
//   publicKey: PEM text, the path of a PEM file, or the base64 of the raw
//              32-byte key (the updater-public-key setting).
//   signature: the 64 raw bytes, or their base64 text (a ".sig" file).
// Returns false, with a reason for the log of the test or the developer, when
// the key is missing or unreadable or the signature does not match.
bool verifyUpdateSignature(const QByteArray &data, const QByteArray &signature, const QString &publicKey,
                           QString *reason = nullptr);
