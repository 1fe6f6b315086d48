#include "platform/keyring/secretsessioncipher.h"

#include <gcrypt.h>

namespace quillmere {

namespace {

// The 1024-bit MODP group of RFC 2409 (the "Second Oakley Group"), generator 2.
constexpr const char *groupPrime = "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD1"
                                   "29024E088A67CC74020BBEA63B139B22514A08798E3404DD"
                                   "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245"
                                   "E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
                                   "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381"
                                   "FFFFFFFFFFFFFFFF";
constexpr qsizetype groupBytes = 128;
constexpr qsizetype keyBytes = 16;
constexpr qsizetype blockBytes = 16;

bool libraryReady() {
    static const bool ready = [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            if (!gcry_check_version(GCRYPT_VERSION))
                return false;
            // Our secrets are wiped by hand; the library's locked pool needs privileges.
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    return ready;
}

struct Mpi {
    gcry_mpi_t value = nullptr;
    Mpi() = default;
    explicit Mpi(gcry_mpi_t v)
        : value(v) {}
    ~Mpi() { gcry_mpi_release(value); }
    Mpi(const Mpi &) = delete;
    Mpi &operator=(const Mpi &) = delete;
};

Mpi fromBytes(const QByteArray &bytes) {
    gcry_mpi_t value = nullptr;
    if (gcry_mpi_scan(&value, GCRYMPI_FMT_USG, bytes.constData(), size_t(bytes.size()), nullptr))
        return Mpi();
    return Mpi(value);
}

Mpi prime() {
    gcry_mpi_t value = nullptr;
    if (gcry_mpi_scan(&value, GCRYMPI_FMT_HEX, groupPrime, 0, nullptr))
        return Mpi();
    return Mpi(value);
}

// Big-endian, left-padded to `width` bytes.
QByteArray toBytes(gcry_mpi_t value, qsizetype width) {
    size_t length = 0;
    if (gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &length, value) || qsizetype(length) > width)
        return {};
    QByteArray bytes(width, '\0');
    if (gcry_mpi_print(GCRYMPI_FMT_USG,
                       reinterpret_cast<unsigned char *>(bytes.data()) +
                           (width - qsizetype(length)),
                       length, &length, value))
        return {};
    return bytes;
}

std::optional<QByteArray> hmacSha256(const QByteArray &key, const QByteArray &data) {
    gcry_md_hd_t md = nullptr;
    if (gcry_md_open(&md, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC))
        return std::nullopt;
    std::optional<QByteArray> out;
    if (!gcry_md_setkey(md, key.constData(), size_t(key.size()))) {
        gcry_md_write(md, data.constData(), size_t(data.size()));
        out = QByteArray(reinterpret_cast<const char *>(gcry_md_read(md, GCRY_MD_SHA256)), 32);
    }
    gcry_md_close(md);
    return out;
}

void wipe(QByteArray &bytes) {
    if (!bytes.isEmpty())
        bytes.fill('\0');
    bytes.clear();
}

} // namespace

std::unique_ptr<SecretSessionCipher> SecretSessionCipher::create() {
    if (!libraryReady())
        return nullptr;
    std::unique_ptr<SecretSessionCipher> cipher(new SecretSessionCipher);
    cipher->m_privateKey = QByteArray(groupBytes, '\0');
    gcry_randomize(cipher->m_privateKey.data(), size_t(groupBytes), GCRY_STRONG_RANDOM);
    const Mpi p = prime();
    const Mpi x = fromBytes(cipher->m_privateKey);
    if (!p.value || !x.value)
        return nullptr;
    const Mpi g(gcry_mpi_set_ui(nullptr, 2));
    const Mpi y(gcry_mpi_new(0));
    gcry_mpi_powm(y.value, g.value, x.value, p.value);
    cipher->m_publicKey = toBytes(y.value, groupBytes);
    if (cipher->m_publicKey.isEmpty())
        return nullptr;
    return cipher;
}

SecretSessionCipher::~SecretSessionCipher() {
    wipe(m_privateKey);
    wipe(m_key);
}

bool SecretSessionCipher::agree(const QByteArray &otherPublicKey) {
    const Mpi p = prime();
    const Mpi other = fromBytes(otherPublicKey);
    const Mpi x = fromBytes(m_privateKey);
    if (!p.value || !other.value || !x.value)
        return false;
    // 1 < other < p - 1, or the shared value is one an eavesdropper can guess.
    const Mpi upper(gcry_mpi_new(0));
    gcry_mpi_sub_ui(upper.value, p.value, 1);
    if (gcry_mpi_cmp_ui(other.value, 1) <= 0 || gcry_mpi_cmp(other.value, upper.value) >= 0)
        return false;
    const Mpi shared(gcry_mpi_new(0));
    gcry_mpi_powm(shared.value, other.value, x.value, p.value);
    QByteArray secret = toBytes(shared.value, groupBytes);
    if (secret.isEmpty())
        return false;
    // HKDF (RFC 5869) with SHA-256: no salt (a block of zeros), no info, one block out.
    std::optional<QByteArray> pseudoRandom = hmacSha256(QByteArray(32, '\0'), secret);
    wipe(secret);
    if (!pseudoRandom)
        return false;
    std::optional<QByteArray> okm = hmacSha256(*pseudoRandom, QByteArray(1, '\x01'));
    wipe(*pseudoRandom);
    if (!okm)
        return false;
    m_key = okm->left(keyBytes);
    wipe(*okm);
    return true;
}

std::optional<SecretSessionCipher::Sealed>
SecretSessionCipher::encrypt(const QByteArray &plain) const {
    if (m_key.isEmpty())
        return std::nullopt;
    gcry_cipher_hd_t aes = nullptr;
    if (gcry_cipher_open(&aes, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0))
        return std::nullopt;
    Sealed sealed{QByteArray(blockBytes, '\0'), {}};
    gcry_create_nonce(sealed.iv.data(), size_t(blockBytes));
    const int padding = int(blockBytes - plain.size() % blockBytes);
    sealed.value = plain + QByteArray(padding, char(padding));
    const bool ok =
        !gcry_cipher_setkey(aes, m_key.constData(), size_t(m_key.size())) &&
        !gcry_cipher_setiv(aes, sealed.iv.constData(), size_t(blockBytes)) &&
        !gcry_cipher_encrypt(aes, sealed.value.data(), size_t(sealed.value.size()), nullptr, 0);
    gcry_cipher_close(aes);
    if (!ok) {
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
    gcry_cipher_hd_t aes = nullptr;
    if (gcry_cipher_open(&aes, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0))
        return std::nullopt;
    QByteArray plain = value;
    const bool ok = !gcry_cipher_setkey(aes, m_key.constData(), size_t(m_key.size())) &&
                    !gcry_cipher_setiv(aes, iv.constData(), size_t(blockBytes)) &&
                    !gcry_cipher_decrypt(aes, plain.data(), size_t(plain.size()), nullptr, 0);
    gcry_cipher_close(aes);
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
