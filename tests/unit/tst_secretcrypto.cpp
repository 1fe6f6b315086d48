// The encrypted keyring session's primitives against published test vectors, and the group
// arithmetic against libgcrypt's on random values.
#include "platform/keyring/secretcrypto.h"

#include <QTest>

#include <gcrypt.h>

using namespace quillmere;

namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

// libgcrypt's answer for base^exponent mod the group's prime, 128 big-endian bytes.
QByteArray referencePower(const QByteArray &base, const QByteArray &exponent) {
    gcry_mpi_t b = nullptr;
    gcry_mpi_t e = nullptr;
    gcry_mpi_t p = nullptr;
    const QByteArray prime = SecretCrypto::groupPrime();
    gcry_mpi_scan(&b, GCRYMPI_FMT_USG, base.constData(), size_t(base.size()), nullptr);
    gcry_mpi_scan(&e, GCRYMPI_FMT_USG, exponent.constData(), size_t(exponent.size()), nullptr);
    gcry_mpi_scan(&p, GCRYMPI_FMT_USG, prime.constData(), size_t(prime.size()), nullptr);
    gcry_mpi_t r = gcry_mpi_new(0);
    gcry_mpi_powm(r, b, e, p);
    size_t length = 0;
    gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &length, r);
    QByteArray out(128, '\0');
    gcry_mpi_print(GCRYMPI_FMT_USG, reinterpret_cast<unsigned char *>(out.data()) + 128 - length,
                   length, &length, r);
    for (gcry_mpi_t value : {b, e, p, r})
        gcry_mpi_release(value);
    return out;
}

QByteArray randomValue(qsizetype size) {
    QByteArray value(size, '\0');
    gcry_randomize(value.data(), size_t(size), GCRY_WEAK_RANDOM);
    return value;
}

} // namespace

class TestSecretCrypto final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(gcry_check_version(nullptr)); }

    // FIPS-197 appendix C.1, and the CBC-AES128 example of NIST SP 800-38A (F.2.1, F.2.2).
    void aesVectors_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("sealed");
        QTest::newRow("FIPS-197 C.1")
            << hex("000102030405060708090a0b0c0d0e0f") << QByteArray(16, 0)
            << hex("00112233445566778899aabbccddeeff") << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("SP 800-38A CBC")
            << hex("2b7e151628aed2a6abf7158809cf4f3c") << hex("000102030405060708090a0b0c0d0e0f")
            << hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                   "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710")
            << hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                   "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    }

    void aesVectors() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, sealed);
        QByteArray blocks = plain;
        QVERIFY(SecretCrypto::aes128CbcEncrypt(key, iv, blocks));
        QCOMPARE(blocks.toHex(), sealed.toHex());
        QVERIFY(SecretCrypto::aes128CbcDecrypt(key, iv, blocks));
        QCOMPARE(blocks.toHex(), plain.toHex());
    }

    void aesRefusesWrongSizes_data() {
        QTest::addColumn<int>("keySize");
        QTest::addColumn<int>("ivSize");
        QTest::addColumn<int>("dataSize");
        QTest::newRow("short key") << 15 << 16 << 16;
        QTest::newRow("long key") << 32 << 16 << 16;
        QTest::newRow("short iv") << 16 << 8 << 16;
        QTest::newRow("part of a block") << 16 << 16 << 17;
    }

    void aesRefusesWrongSizes() {
        QFETCH(int, keySize);
        QFETCH(int, ivSize);
        QFETCH(int, dataSize);
        const QByteArray original(dataSize, 'x');
        QByteArray blocks = original;
        QVERIFY(!SecretCrypto::aes128CbcEncrypt(QByteArray(keySize, 'k'), QByteArray(ivSize, 'i'),
                                                blocks));
        QVERIFY(!SecretCrypto::aes128CbcDecrypt(QByteArray(keySize, 'k'), QByteArray(ivSize, 'i'),
                                                blocks));
        QCOMPARE(blocks, original);
    }

    // RFC 5869 test case 3: no salt, no info.
    void hkdfVector() {
        QCOMPARE(SecretCrypto::hkdfSha256(QByteArray(22, '\x0b'), 32).toHex(),
                 QByteArray("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"));
        QCOMPARE(SecretCrypto::hkdfSha256(QByteArray(22, '\x0b'), 16).toHex(),
                 QByteArray("8da4e775a563c18f715f802a063c5a31"));
    }

    void groupPowerMatchesLibgcrypt_data() {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("exponent");
        QByteArray pMinusOne = SecretCrypto::groupPrime();
        pMinusOne[127] = char(0xFE);
        QTest::newRow("2^0") << hex("02") << QByteArray();
        QTest::newRow("2^1") << hex("02") << hex("01");
        QTest::newRow("2^1023") << hex("02") << (hex("80") + QByteArray(127, '\0'));
        QTest::newRow("2^(2^1024 - 1)") << hex("02") << QByteArray(128, '\xff');
        QTest::newRow("0^x") << QByteArray(128, '\0') << hex("05");
        QTest::newRow("(p-1)^3") << pMinusOne << hex("03");
        QTest::newRow("leading zeros") << (QByteArray(40, '\0') + hex("03")) << hex("0007");
        for (int i = 0; i < 24; ++i) {
            QTest::addRow("random %d", i)
                << (i % 2 ? hex("02") : hex("00") + randomValue(127)) << randomValue(128);
        }
    }

    void groupPowerMatchesLibgcrypt() {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, exponent);
        const std::optional<QByteArray> power = SecretCrypto::groupPower(base, exponent);
        QVERIFY(power);
        QCOMPARE(power->toHex(), referencePower(base, exponent).toHex());
    }

    void groupPowerRefusesBasesOutsideTheGroup_data() {
        QTest::addColumn<QByteArray>("base");
        QTest::newRow("p") << SecretCrypto::groupPrime();
        QTest::newRow("2^1024 - 1") << QByteArray(128, '\xff');
        QTest::newRow("beyond 1024 bits") << (hex("01") + QByteArray(128, '\0'));
    }

    void groupPowerRefusesBasesOutsideTheGroup() {
        QFETCH(QByteArray, base);
        QVERIFY(!SecretCrypto::groupPower(base, hex("03")));
        QVERIFY(!SecretCrypto::groupPower(hex("02"), hex("01") + QByteArray(128, '\0')));
    }

    void usablePublicValues_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("usable");
        QByteArray pMinusOne = SecretCrypto::groupPrime();
        pMinusOne[127] = char(0xFE);
        QByteArray pMinusTwo = SecretCrypto::groupPrime();
        pMinusTwo[127] = char(0xFD);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("zero") << QByteArray(128, '\0') << false;
        QTest::newRow("one") << hex("01") << false;
        QTest::newRow("two") << hex("02") << true;
        QTest::newRow("two, padded") << (QByteArray(127, '\0') + hex("02")) << true;
        QTest::newRow("p - 2") << pMinusTwo << true;
        QTest::newRow("p - 1") << pMinusOne << false;
        QTest::newRow("p") << SecretCrypto::groupPrime() << false;
        QTest::newRow("beyond p") << QByteArray(129, '\xff') << false;
    }

    void usablePublicValues() {
        QFETCH(QByteArray, value);
        QFETCH(bool, usable);
        QCOMPARE(SecretCrypto::isUsablePublicValue(value), usable);
    }

    void randomBytesDiffer() {
        QByteArray first(32, '\0');
        QByteArray second(32, '\0');
        QVERIFY(SecretCrypto::randomBytes(first.data(), first.size()));
        QVERIFY(SecretCrypto::randomBytes(second.data(), second.size()));
        QVERIFY(first != QByteArray(32, '\0'));
        QVERIFY(first != second);
    }
};

QTEST_GUILESS_MAIN(TestSecretCrypto)
#include "tst_secretcrypto.moc"
