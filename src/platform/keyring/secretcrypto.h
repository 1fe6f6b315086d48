#pragma once

#include <QByteArray>

#include <optional>

// The primitives of the Secret Service's encrypted session, written here rather than taken from
// a crypto library: the first call into libgcrypt runs its global set-up, which alone keeps about
// 430 KB of its code mapped all day, for an exchange that happens once a run. Each is checked
// against published test vectors and an independent implementation in the tests.
namespace quillmere::SecretCrypto {

constexpr qsizetype groupBytes = 128;
constexpr qsizetype aesBytes = 16;

// The prime of the 1024-bit MODP group of RFC 2409 (the "Second Oakley Group"), big-endian.
QByteArray groupPrime();
// `base` to the power `exponent` modulo the group's prime, both big-endian (leading zeros
// allowed), as 128 big-endian bytes; nothing when `base` is not below the prime. The same
// sequence of operations whatever the exponent's bits.
std::optional<QByteArray> groupPower(const QByteArray &base, const QByteArray &exponent);
// Whether 1 < value < prime - 1, the range a peer's public value must lie in.
bool isUsablePublicValue(const QByteArray &value);

// AES-128 in CBC mode over whole blocks, in place; `key` and `iv` are 16 bytes and `blocks`
// a multiple of 16. False (and `blocks` untouched) when a size is wrong.
bool aes128CbcEncrypt(const QByteArray &key, const QByteArray &iv, QByteArray &blocks);
bool aes128CbcDecrypt(const QByteArray &key, const QByteArray &iv, QByteArray &blocks);

// HKDF (RFC 5869) with SHA-256, no salt and no info; `length` bytes, at most 32.
QByteArray hkdfSha256(const QByteArray &inputKey, qsizetype length);

// Fills `size` bytes from the kernel's random source; false when it cannot.
bool randomBytes(char *data, qsizetype size);

// Overwrites the bytes, in a way the compiler keeps.
void wipe(void *data, qsizetype size);

} // namespace quillmere::SecretCrypto
