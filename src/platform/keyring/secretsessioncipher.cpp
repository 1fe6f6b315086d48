#include "platform/keyring/secretsessioncipher.h"

#include "platform/keyring/secretcrypto.h"

namespace quillmere {

namespace {

constexpr qsizetype keyBytes = 16;
constexpr qsizetype blockBytes = SecretCrypto::aesBytes;

void wipe(QByteArray &bytes) {
    if (!bytes.isEmpty())
        SecretCrypto::wipe(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace

std::unique_ptr<SecretSessionCipher> SecretSessionCipher::create() {
    std::unique_ptr<SecretSessionCipher> cipher(new SecretSessionCipher);
    cipher->m_privateKey = QByteArray(SecretCrypto::groupBytes, '\0');
    if (!SecretCrypto::randomBytes(cipher->m_privateKey.data(), cipher->m_privateKey.size()))
        return nullptr;
    const std::optional<QByteArray> publicKey =
        SecretCrypto::groupPower(QByteArray(1, '\x02'), cipher->m_privateKey);
    if (!publicKey)
        return nullptr;
    cipher->m_publicKey = *publicKey;
    return cipher;
}

SecretSessionCipher::~SecretSessionCipher() {
    wipe(m_privateKey);
    wipe(m_key);
}

bool SecretSessionCipher::agree(const QByteArray &otherPublicKey) {
    // 1 < other < p - 1, or the shared value is one an eavesdropper can guess.
    if (!SecretCrypto::isUsablePublicValue(otherPublicKey))
        return false;
    std::optional<QByteArray> secret = SecretCrypto::groupPower(otherPublicKey, m_privateKey);
    if (!secret)
        return false;
    m_key = SecretCrypto::hkdfSha256(*secret, keyBytes);
    wipe(*secret);
    return m_key.size() == keyBytes;
}

std::optional<SecretSessionCipher::Sealed>
SecretSessionCipher::encrypt(const QByteArray &plain) const {
    if (m_key.isEmpty())
        return std::nullopt;
    Sealed sealed{QByteArray(blockBytes, '\0'), {}};
    if (!SecretCrypto::randomBytes(sealed.iv.data(), blockBytes))
        return std::nullopt;
    const int padding = int(blockBytes - plain.size() % blockBytes);
    sealed.value = plain + QByteArray(padding, char(padding));
    if (!SecretCrypto::aes128CbcEncrypt(m_key, sealed.iv, sealed.value)) {
        wipe(sealed.value);
        return std::nullopt;
    }
    return sealed;
}

std::optional<QByteArray> SecretSessionCipher::decrypt(const QByteArray &iv,
                                                       const QByteArray &value) const {
    if (m_key.isEmpty() || iv.size() != blockBytes || value.isEmpty() ||
        value.size() % blockBytes != 0)
        return std::nullopt;
    QByteArray plain = value;
    const bool ok = SecretCrypto::aes128CbcDecrypt(m_key, iv, plain);
    const int padding = plain.isEmpty() ? 0 : int(uchar(plain.back()));
    bool padded = ok && padding >= 1 && padding <= blockBytes;
    for (int i = 1; padded && i <= padding; ++i)
        padded = int(uchar(plain.at(plain.size() - i))) == padding;
    if (!padded) {
        wipe(plain);
        return std::nullopt;
    }
    plain.chop(padding);
    return plain;
}

} // namespace quillmere
