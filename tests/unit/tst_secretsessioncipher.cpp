// The encrypted Secret Service session: both ends of the exchange agree on one key, every secret
// is sealed afresh, and a public value an attacker could choose to force the key is refused.
#include "platform/keyring/secretsessioncipher.h"

#include <QTest>

using namespace quillmere;

namespace {

const QByteArray groupPrime = QByteArray::fromHex(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
    "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B"
    "0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF");

} // namespace

class TestSecretSessionCipher final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothEndsAgreeAndSealAfresh_data() {
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("an API key") << QByteArray("TESTKEY0123456789");
        QTest::newRow("a whole block") << QByteArray(16, 'k');
        QTest::newRow("long") << QByteArray(1000, 'x');
    }

    void bothEndsAgreeAndSealAfresh() {
        QFETCH(QByteArray, secret);
        const auto ours = SecretSessionCipher::create();
        const auto theirs = SecretSessionCipher::create();
        QVERIFY(ours && theirs);
        QCOMPARE(ours->publicKey().size(), 128);
        QVERIFY(ours->publicKey() != theirs->publicKey());
        QVERIFY(ours->agree(theirs->publicKey()));
        QVERIFY(theirs->agree(ours->publicKey()));

        const auto first = ours->encrypt(secret);
        const auto second = ours->encrypt(secret);
        QVERIFY(first && second);
        QCOMPARE(first->iv.size(), 16);
        QCOMPARE(first->value.size() % 16, 0);
        QVERIFY(first->value.size() > secret.size());
        QVERIFY(first->iv != second->iv && first->value != second->value);
        if (!secret.isEmpty())
            QVERIFY(!first->value.contains(secret.left(8)));
        QCOMPARE(theirs->decrypt(first->iv, first->value), std::optional(secret));
        QCOMPARE(theirs->decrypt(second->iv, second->value), std::optional(secret));
    }

    void unusablePublicValuesAreRefused_data() {
        QTest::addColumn<QByteArray>("value");
        QByteArray pMinusOne = groupPrime;
        pMinusOne[pMinusOne.size() - 1] = char(0xFE);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zero") << QByteArray(128, '\0');
        QTest::newRow("one") << QByteArray(1, '\x01');
        QTest::newRow("p - 1") << pMinusOne;
        QTest::newRow("p") << groupPrime;
        QTest::newRow("beyond p") << QByteArray(129, '\xFF');
    }

    void unusablePublicValuesAreRefused() {
        QFETCH(QByteArray, value);
        const auto ours = SecretSessionCipher::create();
        QVERIFY(ours);
        QVERIFY(!ours->agree(value));
        QVERIFY(!ours->isReady());
        QVERIFY(!ours->encrypt("secret"));
    }

    void malformedSealsAreRefused() {
        const auto ours = SecretSessionCipher::create();
        const auto theirs = SecretSessionCipher::create();
        QVERIFY(ours->agree(theirs->publicKey()) && theirs->agree(ours->publicKey()));
        const auto sealed = ours->encrypt("TESTKEY0123456789");
        QVERIFY(sealed);
        QVERIFY(!theirs->decrypt(sealed->iv.left(8), sealed->value));
        QVERIFY(!theirs->decrypt(sealed->iv, sealed->value.left(sealed->value.size() - 1)));
        QVERIFY(!theirs->decrypt(sealed->iv, QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TestSecretSessionCipher)
#include "tst_secretsessioncipher.moc"
