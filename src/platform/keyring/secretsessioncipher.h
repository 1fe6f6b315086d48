#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

namespace quillmere {

// The "dh-ietf1024-sha256-aes128-cbc-pkcs7" algorithm of the Secret Service API, so a secret
// never crosses the session bus in clear: a Diffie-Hellman exchange in the 1024-bit group of
// RFC 2409 (generator 2), HKDF-SHA256 of the shared value (no salt, no info) to a 128-bit key,
// then AES-128 in CBC mode with PKCS#7 padding and a fresh IV for every secret (see
// secretcrypto.h).
class SecretSessionCipher final {
public:
    static constexpr const char *algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

    // A fresh private value and its public half; nothing when no random bytes can be had.
    static std::unique_ptr<SecretSessionCipher> create();
    ~SecretSessionCipher();
    SecretSessionCipher(const SecretSessionCipher &) = delete;
    SecretSessionCipher &operator=(const SecretSessionCipher &) = delete;

    // Our public value, big-endian, for OpenSession.
    QByteArray publicKey() const { return m_publicKey; }
    // Derives the session key from the other side's public value; false when it is unusable
    // (out of the group's range).
    bool agree(const QByteArray &otherPublicKey);
    bool isReady() const { return !m_key.isEmpty(); }

    struct Sealed {
        QByteArray iv;
        QByteArray value;
    };
    std::optional<Sealed> encrypt(const QByteArray &plain) const;
    // Nothing when the IV, the length or the padding is wrong.
    std::optional<QByteArray> decrypt(const QByteArray &iv, const QByteArray &value) const;

private:
    SecretSessionCipher() = default;

    QByteArray m_privateKey;
    QByteArray m_publicKey;
    QByteArray m_key;
};

} // namespace quillmere
