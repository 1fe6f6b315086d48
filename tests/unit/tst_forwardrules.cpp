#include "core/forward/alertforwarder.h"
#include "core/forward/forwardmessage.h"
#include "core/forward/forwardtarget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace quillmere;

Q_DECLARE_METATYPE(std::optional<quillmere::ForwardKind>)

namespace {

QJsonObject jsonOf(const OutgoingPost &post) {
    return QJsonDocument::fromJson(post.body).object();
}

const ForwardedAlert energy{QStringLiteral("Energy Full!"), QStringLiteral("Energy is at 150/150"),
                            NotificationType::energy,
                            QUrl(QStringLiteral("https://www.torn.com/gym.php"))};
const ForwardedAlert landed{QStringLiteral("Landed!"), QStringLiteral("You arrived in Mexico"),
                            NotificationType::landed, QUrl()};

} // namespace

class TestForwardRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addresses_data();
    void addresses();
    void ntfyGetsTitleBodyClickAndTags();
    void ntfyTokenIsABearerToken();
    void discordGetsBoldTitlesAndNoMentions();
    void discordMessagesStayWithinItsLimit();
    void modes();
};

void TestForwardRules::addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<ForwardKind>>("kind");
    const auto ntfy = std::optional(ForwardKind::ntfy);
    const auto discord = std::optional(ForwardKind::discord);
    const std::optional<ForwardKind> refused;
    QTest::newRow("public ntfy") << "https://ntfy.sh/my-alerts_42" << ntfy;
    QTest::newRow("self-hosted under a path") << "https://example.org/ntfy/alerts" << ntfy;
    QTest::newRow("spaces around") << "  https://ntfy.sh/alerts \n" << ntfy;
    QTest::newRow("loopback over http") << "http://127.0.0.1:8080/alerts" << ntfy;
    QTest::newRow("localhost over http") << "http://localhost/alerts" << ntfy;
    QTest::newRow("ipv6 loopback over http") << "http://[::1]:9/alerts" << ntfy;
    QTest::newRow("discord webhook")
        << "https://discord.com/api/webhooks/123456789012345678/abcDEF-_123" << discord;
    QTest::newRow("old discord host") << "https://discordapp.com/api/webhooks/1/token" << discord;
    QTest::newRow("http elsewhere") << "http://ntfy.sh/alerts" << refused;
    QTest::newRow("http on a lookalike") << "http://127.0.0.1.example.com/alerts" << refused;
    QTest::newRow("other scheme") << "ftp://ntfy.sh/alerts" << refused;
    QTest::newRow("no topic") << "https://example.org/" << refused;
    QTest::newRow("topic with a dot") << "https://ntfy.sh/a.b" << refused;
    QTest::newRow("password in the address") << "https://user:pw@ntfy.sh/alerts" << refused;
    QTest::newRow("query") << "https://ntfy.sh/alerts?auth=x" << refused;
    QTest::newRow("discord, not a webhook") << "https://discord.com/channels/1/2" << refused;
    QTest::newRow("empty") << "" << refused;
    QTest::newRow("words") << "my topic" << refused;
}

void TestForwardRules::addresses() {
    QFETCH(QString, address);
    QFETCH(std::optional<ForwardKind>, kind);
    const ForwardAddressCheck check = checkForwardAddress(address);
    QCOMPARE(check.target.has_value(), kind.has_value());
    QCOMPARE(check.error.isEmpty(), kind.has_value());
    if (kind)
        QCOMPARE(check.target->kind, *kind);
    // A refusal never repeats the address, which is a secret.
    if (!kind && !address.trimmed().isEmpty())
        QVERIFY(!check.error.contains(address.trimmed()));
}

void TestForwardRules::ntfyGetsTitleBodyClickAndTags() {
    const ForwardTarget target{ForwardKind::ntfy,
                               QUrl(QStringLiteral("https://example.org/ntfy/alerts"))};
    const OutgoingPost one = forwardPost(target, {energy});
    QCOMPARE(one.url, QUrl(QStringLiteral("https://example.org/ntfy/")));
    QJsonObject json = jsonOf(one);
    QCOMPARE(json.value(u"topic").toString(), QStringLiteral("alerts"));
    QCOMPARE(json.value(u"title").toString(), energy.title);
    QCOMPARE(json.value(u"message").toString(), energy.body);
    QCOMPARE(json.value(u"click").toString(), QStringLiteral("https://www.torn.com/gym.php"));
    QCOMPARE(json.value(u"tags").toArray(), QJsonArray{QStringLiteral("energy")});
    QVERIFY(!one.headers.contains({"Authorization", "Bearer "}));

    // Two alerts in one message: both lines, one tag each, the first page that exists.
    json = jsonOf(forwardPost(target, {landed, energy, energy}));
    QCOMPARE(json.value(u"title").toString(), QStringLiteral("3 Quillmere alerts"));
    QCOMPARE(json.value(u"message").toString(),
             QStringLiteral("Landed!: You arrived in Mexico\nEnergy Full!: Energy is at "
                            "150/150\nEnergy Full!: Energy is at 150/150"));
    QCOMPARE(json.value(u"tags").toArray().size(), 2);
    QCOMPARE(json.value(u"click").toString(), QStringLiteral("https://www.torn.com/gym.php"));

    QVERIFY(!jsonOf(forwardPost(target, {testAlert()})).contains(u"click"));
    QCOMPARE(jsonOf(forwardPost(target, {testAlert()})).value(u"title").toString(),
             QStringLiteral("Quillmere test alert"));
}

void TestForwardRules::ntfyTokenIsABearerToken() {
    const ForwardTarget target{ForwardKind::ntfy, QUrl(QStringLiteral("https://ntfy.sh/alerts"))};
    const OutgoingPost post = forwardPost(target, {energy}, QStringLiteral("tk_secret"));
    QVERIFY(post.headers.contains(
        qMakePair(QByteArray("Authorization"), QByteArray("Bearer tk_secret"))));
    QVERIFY(!post.body.contains("tk_secret"));
    QCOMPARE(post.url, QUrl(QStringLiteral("https://ntfy.sh/")));
}

void TestForwardRules::discordGetsBoldTitlesAndNoMentions() {
    const QUrl hook(QStringLiteral("https://discord.com/api/webhooks/1/tok"));
    const OutgoingPost post =
        forwardPost({ForwardKind::discord, hook}, {energy, landed}, QStringLiteral("ignored"));
    QCOMPARE(post.url, hook);
    const QJsonObject json = jsonOf(post);
    QCOMPARE(json.value(u"content").toString(),
             QStringLiteral("**Energy Full!**\nEnergy is at 150/150\n\n**Landed!**\nYou arrived "
                            "in Mexico"));
    QCOMPARE(json.value(u"allowed_mentions").toObject().value(u"parse").toArray(), QJsonArray());
    for (const auto &header : post.headers)
        QVERIFY(header.first != "Authorization");
}

void TestForwardRules::discordMessagesStayWithinItsLimit() {
    const ForwardedAlert longOne{QStringLiteral("Long"), QString(3000, QLatin1Char('x')),
                                 NotificationType::energy, QUrl()};
    const QJsonObject json = jsonOf(forwardPost(
        {ForwardKind::discord, QUrl(QStringLiteral("https://discord.com/api/webhooks/1/t"))},
        {longOne}));
    QCOMPARE(json.value(u"content").toString().size(), 2000);
}

void TestForwardRules::modes() {
    QVERIFY(!shouldForward(ForwardMode::whileLocked, false));
    QVERIFY(shouldForward(ForwardMode::whileLocked, true));
    QVERIFY(shouldForward(ForwardMode::always, false));
    for (const ForwardMode mode : {ForwardMode::whileLocked, ForwardMode::always})
        QVERIFY(forwardModeFromString(toString(mode)) == mode);
    QCOMPARE(toString(ForwardMode::whileLocked), QStringLiteral("While the screen is locked"));
    QVERIFY(!forwardModeFromString(QStringLiteral("Sometimes")));
}

QTEST_GUILESS_MAIN(TestForwardRules)
#include "tst_forwardrules.moc"
