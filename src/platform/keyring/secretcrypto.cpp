#include "platform/keyring/secretcrypto.h"

#include <QMessageAuthenticationCode>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <sys/random.h>

namespace quillmere::SecretCrypto {

namespace {

// ---- 1024-bit arithmetic modulo the group's prime, in Montgomery form ----

constexpr int limbCount = int(groupBytes / 8);
using Number = std::array<quint64, limbCount>; // least significant limb first
__extension__ typedef unsigned __int128 Wide;

constexpr std::array<quint8, groupBytes> primeBytes = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC9, 0x0F, 0xDA, 0xA2, 0x21, 0x68, 0xC2, 0x34,
    0xC4, 0xC6, 0x62, 0x8B, 0x80, 0xDC, 0x1C, 0xD1, 0x29, 0x02, 0x4E, 0x08, 0x8A, 0x67, 0xCC, 0x74,
    0x02, 0x0B, 0xBE, 0xA6, 0x3B, 0x13, 0x9B, 0x22, 0x51, 0x4A, 0x08, 0x79, 0x8E, 0x34, 0x04, 0xDD,
    0xEF, 0x95, 0x19, 0xB3, 0xCD, 0x3A, 0x43, 0x1B, 0x30, 0x2B, 0x0A, 0x6D, 0xF2, 0x5F, 0x14, 0x37,
    0x4F, 0xE1, 0x35, 0x6D, 0x6D, 0x51, 0xC2, 0x45, 0xE4, 0x85, 0xB5, 0x76, 0x62, 0x5E, 0x7E, 0xC6,
    0xF4, 0x4C, 0x42, 0xE9, 0xA6, 0x37, 0xED, 0x6B, 0x0B, 0xFF, 0x5C, 0xB6, 0xF4, 0x06, 0xB7, 0xED,
    0xEE, 0x38, 0x6B, 0xFB, 0x5A, 0x89, 0x9F, 0xA5, 0xAE, 0x9F, 0x24, 0x11, 0x7C, 0x4B, 0x1F, 0xE6,
    0x49, 0x28, 0x66, 0x51, 0xEC, 0xE6, 0x53, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr Number numberFrom(const std::array<quint8, groupBytes> &bytes) {
    Number n{};
    for (int i = 0; i < int(groupBytes); ++i)
        n[(groupBytes - 1 - i) / 8] |= quint64(bytes[i]) << (8 * ((groupBytes - 1 - i) % 8));
    return n;
}

constexpr Number prime = numberFrom(primeBytes);

// -prime^-1 modulo 2^64, by Newton's iteration (each step doubles the correct low bits).
constexpr quint64 montgomeryFactor() {
    quint64 inverse = prime[0];
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - prime[0] * inverse;
    return 0 - inverse;
}
constexpr quint64 factor = montgomeryFactor();

// Big-endian bytes of any length; nothing when the value needs more than 1024 bits.
std::optional<Number> readNumber(const QByteArray &bytes) {
    qsizetype start = 0;
    while (start < bytes.size() && bytes.at(start) == '\0')
        ++start;
    if (bytes.size() - start > groupBytes)
        return std::nullopt;
    Number n{};
    for (qsizetype i = bytes.size() - 1, shift = 0; i >= start; --i, ++shift)
        n[shift / 8] |= quint64(quint8(bytes.at(i))) << (8 * (shift % 8));
    return n;
}

QByteArray writeNumber(const Number &n) {
    QByteArray bytes(groupBytes, '\0');
    for (qsizetype i = 0; i < groupBytes; ++i)
        bytes[groupBytes - 1 - i] = char(quint8(n[i / 8] >> (8 * (i % 8))));
    return bytes;
}

// -1, 0 or 1.
int compare(const Number &a, const Number &b) {
    for (int i = limbCount - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// a - b, and the borrow out.
quint64 subtract(Number &out, const Number &a, const Number &b) {
    quint64 borrow = 0;
    for (int i = 0; i < limbCount; ++i) {
        const Wide d = Wide(a[i]) - b[i] - borrow;
        out[i] = quint64(d);
        borrow = quint64(d >> 64) & 1;
    }
    return borrow;
}

// out = value - prime when `high` (a bit above the top limb) is set or value >= prime, else
// value, chosen by a mask rather than a branch.
void reduceOnce(Number &value, quint64 high) {
    Number less;
    const quint64 borrow = subtract(less, value, prime);
    const quint64 keep = 0 - (borrow & (high ^ 1)); // all ones: value was below the prime
    for (int i = 0; i < limbCount; ++i)
        value[i] = (value[i] & keep) | (less[i] & ~keep);
}

// a * b / 2^1024 modulo the prime (coarsely integrated Montgomery multiplication).
Number multiply(const Number &a, const Number &b) {
    std::array<quint64, limbCount + 2> t{};
    for (int i = 0; i < limbCount; ++i) {
        quint64 carry = 0;
        for (int j = 0; j < limbCount; ++j) {
            const Wide s = Wide(a[j]) * b[i] + t[j] + carry;
            t[j] = quint64(s);
            carry = quint64(s >> 64);
        }
        Wide s = Wide(t[limbCount]) + carry;
        t[limbCount] = quint64(s);
        t[limbCount + 1] = quint64(s >> 64);

        const quint64 m = t[0] * factor;
        s = Wide(m) * prime[0] + t[0];
        carry = quint64(s >> 64);
        for (int j = 1; j < limbCount; ++j) {
            s = Wide(m) * prime[j] + t[j] + carry;
            t[j - 1] = quint64(s);
            carry = quint64(s >> 64);
        }
        s = Wide(t[limbCount]) + carry;
        t[limbCount - 1] = quint64(s);
        t[limbCount] = t[limbCount + 1] + quint64(s >> 64);
    }
    Number out;
    std::copy(t.begin(), t.begin() + limbCount, out.begin());
    reduceOnce(out, t[limbCount]);
    return out;
}

// 2^2048 modulo the prime, which takes a number into Montgomery form: 2^1024 mod p, doubled
// 1024 times.
Number montgomerySquare() {
    Number zero{};
    Number r;
    subtract(r, zero, prime); // 2^1024 - p, below p since p > 2^1023
    for (int i = 0; i < 1024; ++i) {
        const quint64 high = r[limbCount - 1] >> 63;
        for (int j = limbCount - 1; j > 0; --j)
            r[j] = (r[j] << 1) | (r[j - 1] >> 63);
        r[0] <<= 1;
        reduceOnce(r, high);
    }
    return r;
}

void swapIf(quint64 bit, Number &a, Number &b) {
    const quint64 mask = 0 - bit;
    for (int i = 0; i < limbCount; ++i) {
        const quint64 x = (a[i] ^ b[i]) & mask;
        a[i] ^= x;
        b[i] ^= x;
    }
}

// ---- AES-128 (FIPS-197) ----

constexpr quint8 times2(quint8 x) {
    return quint8((x << 1) ^ (0x1B & (0 - (x >> 7))));
}

// Products in GF(2^8) by a public constant.
constexpr quint8 times(quint8 x, quint8 by) {
    quint8 product = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (by & (1 << bit))
            product ^= x;
        x = times2(x);
    }
    return product;
}

constexpr quint8 rotateLeft(quint8 x, int n) {
    return quint8((x << n) | (x >> (8 - n)));
}

// The S-box from its definition: the multiplicative inverse (x^254) followed by the affine map.
constexpr std::array<quint8, 256> makeSubstitution() {
    std::array<quint8, 256> box{};
    for (int x = 0; x < 256; ++x) {
        quint8 inverse = 1;
        quint8 power = quint8(x);
        for (int e = 254; e > 0; e >>= 1) {
            if (e & 1)
                inverse = times(inverse, power);
            power = times(power, power);
        }
        if (x == 0)
            inverse = 0;
        box[size_t(x)] = quint8(inverse ^ rotateLeft(inverse, 1) ^ rotateLeft(inverse, 2) ^
                                rotateLeft(inverse, 3) ^ rotateLeft(inverse, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<quint8, 256> makeInverse(const std::array<quint8, 256> &box) {
    std::array<quint8, 256> inverse{};
    for (int x = 0; x < 256; ++x)
        inverse[box[size_t(x)]] = quint8(x);
    return inverse;
}

constexpr std::array<quint8, 256> substitution = makeSubstitution();
constexpr std::array<quint8, 256> inverseSubstitution = makeInverse(substitution);

using Block = std::array<quint8, 16>; // byte r + 4c is row r, column c
using RoundKeys = std::array<Block, 11>;

RoundKeys expandKey(const QByteArray &key) {
    std::array<std::array<quint8, 4>, 44> words{};
    for (int i = 0; i < 16; ++i)
        words[size_t(i / 4)][size_t(i % 4)] = quint8(key.at(i));
    quint8 roundConstant = 1;
    for (size_t i = 4; i < words.size(); ++i) {
        std::array<quint8, 4> t = words[i - 1];
        if (i % 4 == 0) {
            t = {quint8(substitution[t[1]] ^ roundConstant), substitution[t[2]], substitution[t[3]],
                 substitution[t[0]]};
            roundConstant = times2(roundConstant);
        }
        for (size_t b = 0; b < 4; ++b)
            words[i][b] = words[i - 4][b] ^ t[b];
    }
    RoundKeys keys{};
    for (size_t round = 0; round < keys.size(); ++round) {
        for (size_t i = 0; i < 16; ++i)
            keys[round][i] = words[round * 4 + i / 4][i % 4];
    }
    wipe(words.data(), qsizetype(sizeof(words)));
    return keys;
}

void addRoundKey(Block &state, const Block &key) {
    for (size_t i = 0; i < 16; ++i)
        state[i] ^= key[i];
}

void encryptBlock(Block &s, const RoundKeys &keys) {
    addRoundKey(s, keys[0]);
    for (size_t round = 1; round <= 10; ++round) {
        Block t;
        for (size_t c = 0; c < 4; ++c) {
            for (size_t r = 0; r < 4; ++r)
                t[r + 4 * c] = substitution[s[r + 4 * ((c + r) % 4)]];
        }
        if (round < 10) {
            for (size_t c = 0; c < 4; ++c) {
                const quint8 a0 = t[4 * c], a1 = t[4 * c + 1], a2 = t[4 * c + 2], a3 = t[4 * c + 3];
                t[4 * c] = quint8(times2(a0) ^ times2(a1) ^ a1 ^ a2 ^ a3);
                t[4 * c + 1] = quint8(a0 ^ times2(a1) ^ times2(a2) ^ a2 ^ a3);
                t[4 * c + 2] = quint8(a0 ^ a1 ^ times2(a2) ^ times2(a3) ^ a3);
                t[4 * c + 3] = quint8(times2(a0) ^ a0 ^ a1 ^ a2 ^ times2(a3));
            }
        }
        addRoundKey(t, keys[round]);
        s = t;
    }
}

void decryptBlock(Block &s, const RoundKeys &keys) {
    addRoundKey(s, keys[10]);
    for (size_t round = 10; round >= 1; --round) {
        Block t;
        for (size_t c = 0; c < 4; ++c) {
            for (size_t r = 0; r < 4; ++r)
                t[r + 4 * ((c + r) % 4)] = inverseSubstitution[s[r + 4 * c]];
        }
        addRoundKey(t, keys[round - 1]);
        if (round > 1) {
            for (size_t c = 0; c < 4; ++c) {
                const quint8 a0 = t[4 * c], a1 = t[4 * c + 1], a2 = t[4 * c + 2], a3 = t[4 * c + 3];
                t[4 * c] = quint8(times(a0, 14) ^ times(a1, 11) ^ times(a2, 13) ^ times(a3, 9));
                t[4 * c + 1] = quint8(times(a0, 9) ^ times(a1, 14) ^ times(a2, 11) ^ times(a3, 13));
                t[4 * c + 2] = quint8(times(a0, 13) ^ times(a1, 9) ^ times(a2, 14) ^ times(a3, 11));
                t[4 * c + 3] = quint8(times(a0, 11) ^ times(a1, 13) ^ times(a2, 9) ^ times(a3, 14));
            }
        }
        s = t;
    }
}

bool cbcSizesFit(const QByteArray &key, const QByteArray &iv, const QByteArray &blocks) {
    return key.size() == aesBytes && iv.size() == aesBytes && blocks.size() % aesBytes == 0;
}

Block blockAt(const QByteArray &bytes, qsizetype offset) {
    Block b;
    std::memcpy(b.data(), bytes.constData() + offset, b.size());
    return b;
}

} // namespace

QByteArray groupPrime() {
    return QByteArray(reinterpret_cast<const char *>(primeBytes.data()), groupBytes);
}

std::optional<QByteArray> groupPower(const QByteArray &base, const QByteArray &exponent) {
    const std::optional<Number> b = readNumber(base);
    std::optional<Number> e = readNumber(exponent);
    if (!b || !e || compare(*b, prime) >= 0)
        return std::nullopt;
    const Number toMontgomery = montgomerySquare();
    Number one{};
    one[0] = 1;
    // The ladder keeps low = x^k and high = x^(k+1) for the exponent's leading bits k.
    Number low = multiply(one, toMontgomery);
    Number high = multiply(*b, toMontgomery);
    for (int bit = limbCount * 64 - 1; bit >= 0; --bit) {
        const quint64 set = ((*e)[size_t(bit / 64)] >> (bit % 64)) & 1;
        swapIf(set, low, high);
        high = multiply(low, high);
        low = multiply(low, low);
        swapIf(set, low, high);
    }
    const QByteArray result = writeNumber(multiply(low, one));
    wipe(e->data(), qsizetype(sizeof(Number)));
    wipe(low.data(), qsizetype(sizeof(Number)));
    wipe(high.data(), qsizetype(sizeof(Number)));
    return result;
}

bool isUsablePublicValue(const QByteArray &value) {
    const std::optional<Number> n = readNumber(value);
    if (!n)
        return false;
    Number one{};
    one[0] = 1;
    Number upper;
    subtract(upper, prime, one);
    return compare(*n, one) > 0 && compare(*n, upper) < 0;
}

bool aes128CbcEncrypt(const QByteArray &key, const QByteArray &iv, QByteArray &blocks) {
    if (!cbcSizesFit(key, iv, blocks))
        return false;
    RoundKeys keys = expandKey(key);
    Block chain = blockAt(iv, 0);
    for (qsizetype offset = 0; offset < blocks.size(); offset += aesBytes) {
        Block b = blockAt(blocks, offset);
        for (size_t i = 0; i < 16; ++i)
            b[i] ^= chain[i];
        encryptBlock(b, keys);
        std::memcpy(blocks.data() + offset, b.data(), b.size());
        chain = b;
    }
    wipe(keys.data(), qsizetype(sizeof(keys)));
    return true;
}

bool aes128CbcDecrypt(const QByteArray &key, const QByteArray &iv, QByteArray &blocks) {
    if (!cbcSizesFit(key, iv, blocks))
        return false;
    RoundKeys keys = expandKey(key);
    Block chain = blockAt(iv, 0);
    for (qsizetype offset = 0; offset < blocks.size(); offset += aesBytes) {
        const Block sealed = blockAt(blocks, offset);
        Block b = sealed;
        decryptBlock(b, keys);
        for (size_t i = 0; i < 16; ++i)
            b[i] ^= chain[i];
        std::memcpy(blocks.data() + offset, b.data(), b.size());
        wipe(b.data(), qsizetype(b.size()));
        chain = sealed;
    }
    wipe(keys.data(), qsizetype(sizeof(keys)));
    return true;
}

QByteArray hkdfSha256(const QByteArray &inputKey, qsizetype length) {
    if (length < 0 || length > 32)
        return {};
    QByteArray pseudoRandom = QMessageAuthenticationCode::hash(inputKey, QByteArray(32, '\0'),
                                                               QCryptographicHash::Sha256);
    QByteArray block = QMessageAuthenticationCode::hash(QByteArray(1, '\x01'), pseudoRandom,
                                                        QCryptographicHash::Sha256);
    wipe(pseudoRandom.data(), pseudoRandom.size());
    QByteArray out = block.left(length);
    wipe(block.data(), block.size());
    return out;
}

bool randomBytes(char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t got = ::getrandom(data, size_t(size), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += got;
        size -= got;
    }
    return true;
}

void wipe(void *data, qsizetype size) {
    if (size > 0)
        ::explicit_bzero(data, size_t(size));
}

} // namespace quillmere::SecretCrypto
