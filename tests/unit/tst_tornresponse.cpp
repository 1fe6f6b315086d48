#include "core/model/tornresponse.h"

#include "core/model/jsonread.h"
#include "core/state/replyprocessor.h"
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 T = 1'700'000'000; // a fixed "now" in Unix seconds

QDateTime atMs(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QDateTime at(qint64 secs) {
    return atMs(secs * 1000);
}

// The kinds of member the user reply holds, for generating wrong-typed variants.
enum class Kind { integer, number, text, record, map, entry };

struct Field {
    QString key;
    Kind kind;
    bool required;
    QJsonValue valid;
};

// A place in the reply holding members: the path to the object and a document that decodes.
struct Site {
    QStringList path;
    QJsonObject base;
    QList<Field> fields;
};

QJsonObject withMember(QJsonObject object, QStringList path, const QString &key,
                       const QJsonValue &value) {
    if (path.isEmpty()) {
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return object;
    }
    const QString head = path.takeFirst();
    object.insert(head, withMember(object.value(head).toObject(), path, key, value));
    return object;
}

QList<Site> sites() {
    const QJsonObject bar{{u"current"_s, 1}, {u"maximum"_s, 2}};
    const QJsonObject cooldowns{{u"drug"_s, 0}, {u"medical"_s, 0}, {u"booster"_s, 0}};
    const QJsonObject event{{u"timestamp"_s, 1}, {u"event"_s, u"x"_s}};
    const QJsonObject events{{u"k"_s, event}};
    const QJsonObject messages{{u"k"_s, QJsonObject()}};
    const QJsonObject error{{u"code"_s, 2}, {u"error"_s, u"x"_s}};
    const QJsonValue anInt(7);
    const QJsonValue aText(u"t"_s);

    const QList<Field> barFields{
        {u"current"_s, Kind::integer, true, anInt},   {u"maximum"_s, Kind::integer, true, anInt},
        {u"increment"_s, Kind::number, false, 2.5},   {u"interval"_s, Kind::integer, false, anInt},
        {u"ticktime"_s, Kind::integer, false, anInt}, {u"fulltime"_s, Kind::integer, false, anInt}};

    QList<Site> list;
    list.append({{},
                 {},
                 {{u"name"_s, Kind::text, false, aText},
                  {u"player_id"_s, Kind::integer, false, anInt},
                  {u"energy"_s, Kind::record, false, bar},
                  {u"nerve"_s, Kind::record, false, bar},
                  {u"life"_s, Kind::record, false, bar},
                  {u"happy"_s, Kind::record, false, bar},
                  {u"cooldowns"_s, Kind::record, false, cooldowns},
                  {u"travel"_s, Kind::record, false, QJsonObject{{u"time_left"_s, 5}}},
                  {u"status"_s, Kind::record, false, QJsonObject{{u"state"_s, u"Okay"_s}}},
                  {u"chain"_s, Kind::record, false, QJsonObject{{u"current"_s, 3}}},
                  {u"events"_s, Kind::map, false, events},
                  {u"messages"_s, Kind::map, false, messages},
                  {u"error"_s, Kind::record, false, error}}});
    for (const QString &name : {u"energy"_s, u"nerve"_s, u"life"_s, u"happy"_s})
        list.append({{name}, {{name, bar}}, barFields});
    list.append({{u"cooldowns"_s},
                 {{u"cooldowns"_s, cooldowns}},
                 {{u"drug"_s, Kind::integer, true, anInt},
                  {u"medical"_s, Kind::integer, true, anInt},
                  {u"booster"_s, Kind::integer, true, anInt}}});
    list.append({{u"travel"_s},
                 {{u"travel"_s, QJsonObject()}},
                 {{u"destination"_s, Kind::text, false, aText},
                  {u"timestamp"_s, Kind::integer, false, anInt},
                  {u"departed"_s, Kind::integer, false, anInt},
                  {u"time_left"_s, Kind::integer, false, anInt}}});
    list.append({{u"status"_s},
                 {{u"status"_s, QJsonObject()}},
                 {{u"description"_s, Kind::text, false, aText},
                  {u"details"_s, Kind::text, false, aText},
                  {u"state"_s, Kind::text, false, aText},
                  {u"until"_s, Kind::integer, false, anInt}}});
    list.append({{u"chain"_s},
                 {{u"chain"_s, QJsonObject()}},
                 {{u"current"_s, Kind::integer, false, anInt},
                  {u"maximum"_s, Kind::integer, false, anInt},
                  {u"timeout"_s, Kind::integer, false, anInt},
                  {u"cooldown"_s, Kind::integer, false, anInt}}});
    list.append(
        {{u"events"_s}, {{u"events"_s, QJsonObject()}}, {{u"k"_s, Kind::entry, true, event}}});
    list.append({{u"events"_s, u"k"_s},
                 {{u"events"_s, events}},
                 {{u"timestamp"_s, Kind::integer, true, anInt},
                  {u"event"_s, Kind::text, true, aText},
                  {u"seen"_s, Kind::integer, false, anInt}}});
    list.append({{u"messages"_s},
                 {{u"messages"_s, QJsonObject()}},
                 {{u"k"_s, Kind::entry, true, QJsonObject()}}});
    list.append({{u"messages"_s, u"k"_s},
                 {{u"messages"_s, messages}},
                 {{u"name"_s, Kind::text, false, aText},
                  {u"type"_s, Kind::text, false, aText},
                  {u"title"_s, Kind::text, false, aText},
                  {u"timestamp"_s, Kind::integer, false, anInt},
                  {u"read"_s, Kind::integer, false, anInt}}});
    list.append({{u"error"_s},
                 {{u"error"_s, error}},
                 {{u"code"_s, Kind::integer, true, anInt}, {u"error"_s, Kind::text, true, aText}}});
    return list;
}

QList<std::pair<const char *, QJsonValue>> wrongValues(Kind kind) {
    const QJsonValue digits(u"5"_s);
    const QJsonValue number(5);
    const QJsonValue flag(true);
    const QJsonValue object{QJsonObject()};
    const QJsonValue emptyArray{QJsonArray()};
    const QJsonValue array{QJsonArray{1}};
    switch (kind) {
    case Kind::integer:
        return {{"digits in a string", digits},
                {"fraction", 1.5},
                {"beyond int64", 1e19},
                {"bool", flag},
                {"object", object},
                {"array", emptyArray}};
    case Kind::number:
        return {{"digits in a string", digits},
                {"bool", flag},
                {"object", object},
                {"array", emptyArray}};
    case Kind::text:
        return {{"number", number}, {"bool", flag}, {"object", object}, {"array", emptyArray}};
    case Kind::record:
        return {{"text", u"x"_s},
                {"number", number},
                {"bool", flag},
                {"empty array", emptyArray},
                {"array", array}};
    case Kind::map:
        return {{"text", u"x"_s},
                {"number", number},
                {"bool", flag},
                {"non-empty array", QJsonArray{QJsonObject()}}};
    case Kind::entry:
        return {{"text", u"x"_s},
                {"number", number},
                {"bool", flag},
                {"null", QJsonValue()},
                {"array", emptyArray}};
    }
    return {};
}

QString pathOf(const Site &site, const Field &field) {
    return (QStringList(site.path) << field.key).join(QLatin1Char('.'));
}

std::optional<TornResponse> decode(const QByteArray &json) {
    return decodeTornResponse(json);
}

// The reply {"<key>": <json>}, which must decode.
std::optional<TornResponse> decodeMember(const char *key, const QByteArray &json) {
    return decode("{\"" + QByteArray(key) + "\":" + json + '}');
}

} // namespace

class TestTornResponse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodyMustBeAnObject_data();
    void bodyMustBeAnObject();
    void emptyObjectHasEverythingAbsent();
    void validMembersDecode_data();
    void validMembersDecode();
    void wrongTypeFailsWholeDecode_data();
    void wrongTypeFailsWholeDecode();
    void nullIsAbsent_data();
    void nullIsAbsent();
    void missingRequiredFails_data();
    void missingRequiredFails();
    void integerReading_data();
    void integerReading();
    void timesOutOfBoundsReadAsAbsent_data();
    void timesOutOfBoundsReadAsAbsent();
    void emptyArrayMeansNoEntries_data();
    void emptyArrayMeansNoEntries();
    void errorOnlyReply();

    void barPercentage_data();
    void barPercentage();
    void barsNeedAllFour_data();
    void barsNeedAllFour();
    void unreadMessagesCount_data();
    void unreadMessagesCount();
    void recentEventsNewestFirst();
    void keepNewestEvents_data();
    void keepNewestEvents();
    void processedReplyKeepsTheNewestEvents();
    void processedReplyKeepsOnlyUnreadMessages();
    void travelFlags_data();
    void travelFlags();
    void remainingSeconds_data();
    void remainingSeconds();
    void statusFlags_data();
    void statusFlags();
    void statusTimeRemaining_data();
    void statusTimeRemaining();
    void chainFlags_data();
    void chainFlags();
    void chainTimeoutRemaining_data();
    void chainTimeoutRemaining();
    void chainTimeoutRemainingOfRecord_data();
    void chainTimeoutRemainingOfRecord();
    void cleanEvent_data();
    void cleanEvent();

    void combinedReply();
    void travelInFlight();
    void barsFixture();
    void eventsFixture();
    void messagesFixture();
    void profileFixture();
    void fixturesWithoutTypedMembers_data();
    void fixturesWithoutTypedMembers();
};

void TestTornResponse::bodyMustBeAnObject_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("object with spaces") << QByteArray(" \n{ } ") << true;
    QTest::newRow("empty body") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << false;
    QTest::newRow("truncated") << QByteArray(R"({"name":"x")") << false;
    QTest::newRow("array") << QByteArray("[]") << false;
    QTest::newRow("number") << QByteArray("5") << false;
    QTest::newRow("null") << QByteArray("null") << false;
}

void TestTornResponse::bodyMustBeAnObject() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QString error;
    const std::optional<TornResponse> response = decodeTornResponse(body, &error);
    QCOMPARE(response.has_value(), decodes);
    QCOMPARE(error.isEmpty(), decodes);
}

void TestTornResponse::emptyObjectHasEverythingAbsent() {
    const std::optional<TornResponse> response = decode("{}");
    QVERIFY(response);
    QCOMPARE(*response, TornResponse());
    QVERIFY(!response->name && !response->playerId && !response->energy && !response->travel &&
            !response->events && !response->messages && !response->error);
    QVERIFY(!response->bars());
    QCOMPARE(response->unreadMessagesCount(), 0);
    QVERIFY(response->recentEvents().isEmpty());
}

void TestTornResponse::validMembersDecode_data() {
    QTest::addColumn<QJsonObject>("withValue");
    QTest::addColumn<QJsonObject>("withoutValue");
    QTest::addColumn<bool>("required");
    for (const Site &site : sites()) {
        for (const Field &field : site.fields) {
            QTest::addRow("%s", qPrintable(pathOf(site, field)))
                << withMember(site.base, site.path, field.key, field.valid)
                << withMember(site.base, site.path, field.key, QJsonValue::Undefined)
                << field.required;
        }
    }
}

// The control for the failure tables below: each site decodes with a good value in the member,
// and the value is actually read.
void TestTornResponse::validMembersDecode() {
    QFETCH(QJsonObject, withValue);
    QFETCH(QJsonObject, withoutValue);
    QFETCH(bool, required);
    QString error;
    const std::optional<TornResponse> present = decodeTornResponse(withValue, &error);
    QVERIFY2(present, qPrintable(error));
    if (!required) {
        const std::optional<TornResponse> absent = decodeTornResponse(withoutValue);
        QVERIFY(absent);
        QVERIFY(*present != *absent);
    }
}

void TestTornResponse::wrongTypeFailsWholeDecode_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("path");
    for (const Site &site : sites()) {
        for (const Field &field : site.fields) {
            for (const auto &[label, value] : wrongValues(field.kind)) {
                QTest::addRow("%s: %s", qPrintable(pathOf(site, field)), label)
                    << withMember(site.base, site.path, field.key, value) << pathOf(site, field);
            }
        }
    }
}

void TestTornResponse::wrongTypeFailsWholeDecode() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, path);
    QString error;
    QVERIFY(!decodeTornResponse(reply, &error));
    // The reason names the member, for the log.
    QVERIFY2(error.startsWith(path + u": "_s), qPrintable(error));
}

void TestTornResponse::nullIsAbsent_data() {
    QTest::addColumn<QJsonObject>("withNull");
    QTest::addColumn<QJsonObject>("withoutMember");
    for (const Site &site : sites()) {
        for (const Field &field : site.fields) {
            if (field.required)
                continue;
            QTest::addRow("%s", qPrintable(pathOf(site, field)))
                << withMember(site.base, site.path, field.key, QJsonValue::Null)
                << withMember(site.base, site.path, field.key, QJsonValue::Undefined);
        }
    }
}

void TestTornResponse::nullIsAbsent() {
    QFETCH(QJsonObject, withNull);
    QFETCH(QJsonObject, withoutMember);
    const std::optional<TornResponse> nulled = decodeTornResponse(withNull);
    const std::optional<TornResponse> missing = decodeTornResponse(withoutMember);
    QVERIFY(nulled);
    QVERIFY(missing);
    QCOMPARE(*nulled, *missing);
}

void TestTornResponse::missingRequiredFails_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("path");
    for (const Site &site : sites()) {
        for (const Field &field : site.fields) {
            if (!field.required || field.kind == Kind::entry)
                continue;
            const QString path = pathOf(site, field);
            QTest::addRow("%s missing", qPrintable(path))
                << withMember(site.base, site.path, field.key, QJsonValue::Undefined) << path;
            QTest::addRow("%s null", qPrintable(path))
                << withMember(site.base, site.path, field.key, QJsonValue::Null) << path;
        }
    }
    QTest::newRow("cooldowns without booster")
        << QJsonDocument::fromJson(R"({"cooldowns":{"drug":1,"medical":2}})").object()
        << u"cooldowns.booster"_s;
}

void TestTornResponse::missingRequiredFails() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, path);
    QString error;
    QVERIFY(!decodeTornResponse(reply, &error));
    QVERIFY2(error.startsWith(path + u": "_s), qPrintable(error));
}

// A hostile number of seconds must never reach a sum with a clock: out of bounds it reads as
// absent, and only what it belongs to is lost.
void TestTornResponse::timesOutOfBoundsReadAsAbsent_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray tenYears = QByteArray::number(jsonread::longestDuration);
    const QByteArray overTenYears = QByteArray::number(jsonread::longestDuration + 1);
    QTest::newRow("cooldown at the int64 minimum")
        << QByteArray(R"({"name":"x","cooldowns":{"drug":-9223372036854775808,"medical":0,)"
                      R"("booster":0}})")
        << QByteArray(R"({"name":"x"})");
    QTest::newRow("negative cooldown")
        << QByteArray(R"({"cooldowns":{"drug":0,"medical":-1,"booster":0}})") << QByteArray("{}");
    QTest::newRow("cooldown of ten years stays")
        << QByteArray(R"({"cooldowns":{"drug":)" + tenYears + R"(,"medical":0,"booster":0}})")
        << QByteArray(R"({"cooldowns":{"drug":)" + tenYears + R"(,"medical":0,"booster":0}})");
    QTest::newRow("cooldown over ten years")
        << QByteArray(R"({"cooldowns":{"drug":)" + overTenYears + R"(,"medical":0,"booster":0}})")
        << QByteArray("{}");
    QTest::newRow("bar full time near 4.6e18")
        << QByteArray(R"({"energy":{"current":1,"maximum":5,"fulltime":4611686018427387904,)"
                      R"("ticktime":-5,"interval":300}})")
        << QByteArray(R"({"energy":{"current":1,"maximum":5,"interval":300}})");
    QTest::newRow("travel time left and landing")
        << QByteArray(R"({"travel":{"destination":"Mexico","time_left":9223372036854775807,)"
                      R"("timestamp":-1,"departed":1700000000}})")
        << QByteArray(R"({"travel":{"destination":"Mexico","departed":1700000000}})");
    QTest::newRow("release after the year 9999")
        << QByteArray(R"({"status":{"state":"Hospital","until":253402300800}})")
        << QByteArray(R"({"status":{"state":"Hospital"}})");
    QTest::newRow("chain timeout in seconds")
        << QByteArray(R"({"chain":{"current":10,"timeout":180,"cooldown":-3}})")
        << QByteArray(R"({"chain":{"current":10,"timeout":180}})");
    QTest::newRow("chain timeout neither seconds nor a Unix time")
        << QByteArray(R"({"chain":{"current":10,"timeout":)" + overTenYears + R"(}})")
        << QByteArray(R"({"chain":{"current":10}})");
    QTest::newRow("chain timeout as a Unix time")
        << QByteArray(R"({"chain":{"current":10,"timeout":1700000180}})")
        << QByteArray(R"({"chain":{"current":10,"timeout":1700000180}})");
    QTest::newRow("chain timeout past the year 9999")
        << QByteArray(R"({"chain":{"current":10,"timeout":9223372036854775807}})")
        << QByteArray(R"({"chain":{"current":10}})");
}

void TestTornResponse::timesOutOfBoundsReadAsAbsent() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expected);
    QString error;
    const std::optional<TornResponse> decoded = decodeTornResponse(reply, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(*decoded, *decodeTornResponse(expected));
}

void TestTornResponse::integerReading_data() {
    QTest::addColumn<QByteArray>("literal");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("value");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("plain") << QByteArray("100") << true << qint64(100);
    QTest::newRow("negative") << QByteArray("-5") << true << qint64(-5);
    QTest::newRow("whole with fraction digits") << QByteArray("100.0") << true << qint64(100);
    QTest::newRow("exponent") << QByteArray("1e2") << true << qint64(100);
    QTest::newRow("int64 max") << QByteArray("9223372036854775807") << true << max;
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << true << min;
    QTest::newRow("fraction") << QByteArray("100.5") << false << qint64(0);
    QTest::newRow("above int64") << QByteArray("9223372036854775808") << false << qint64(0);
    QTest::newRow("huge") << QByteArray("1e300") << false << qint64(0);
    QTest::newRow("digits in a string") << QByteArray("\"100\"") << false << qint64(0);
    QTest::newRow("bool") << QByteArray("true") << false << qint64(0);
}

void TestTornResponse::integerReading() {
    QFETCH(QByteArray, literal);
    QFETCH(bool, accepted);
    QFETCH(qint64, value);
    const std::optional<TornResponse> response = decodeMember("player_id", literal);
    QCOMPARE(response.has_value(), accepted);
    if (accepted)
        QCOMPARE(response->playerId, std::optional<qint64>(value));
}

void TestTornResponse::emptyArrayMeansNoEntries_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("events") << QByteArray(R"({"events":[]})");
    QTest::newRow("messages") << QByteArray(R"({"messages":[]})");
    QTest::newRow("both, beside other members")
        << QByteArray(R"({"name":"x","events":[],"messages":[],"player_id":1})");
}

void TestTornResponse::emptyArrayMeansNoEntries() {
    QFETCH(QByteArray, body);
    const std::optional<TornResponse> response = decode(body);
    QVERIFY(response);
    const bool hasEvents = body.contains("events");
    const bool hasMessages = body.contains("messages");
    QCOMPARE(response->events.has_value(), hasEvents);
    QCOMPARE(response->messages.has_value(), hasMessages);
    if (hasEvents)
        QVERIFY(response->events->isEmpty());
    if (hasMessages)
        QVERIFY(response->messages->isEmpty());
    QVERIFY(response->recentEvents().isEmpty());
    QCOMPARE(response->unreadMessagesCount(), 0);
}

void TestTornResponse::errorOnlyReply() {
    const std::optional<TornResponse> response =
        decodeTornResponse(loadFixture(u"error-2-incorrect-key.json"_s));
    QVERIFY(response);
    TornResponse expected;
    expected.error = TornError{2, u"Incorrect key"_s};
    QCOMPARE(*response, expected);
}

void TestTornResponse::barPercentage_data() {
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<double>("percentage");
    QTest::newRow("a third") << qint64(50) << qint64(150) << 100.0 / 3.0;
    QTest::newRow("full") << qint64(150) << qint64(150) << 100.0;
    QTest::newRow("empty") << qint64(0) << qint64(150) << 0.0;
    QTest::newRow("above maximum is not clamped") << qint64(300) << qint64(150) << 200.0;
    QTest::newRow("maximum 0") << qint64(50) << qint64(0) << 0.0;
    QTest::newRow("negative maximum") << qint64(50) << qint64(-10) << 0.0;
}

void TestTornResponse::barPercentage() {
    QFETCH(qint64, current);
    QFETCH(qint64, maximum);
    QFETCH(double, percentage);
    Bar bar;
    bar.current = current;
    bar.maximum = maximum;
    QCOMPARE(bar.percentage(), percentage);
}

void TestTornResponse::barsNeedAllFour_data() {
    QTest::addColumn<QString>("missing");
    QTest::newRow("none missing") << QString();
    for (const QString &name : {u"energy"_s, u"nerve"_s, u"life"_s, u"happy"_s})
        QTest::addRow("%s missing", qPrintable(name)) << name;
}

void TestTornResponse::barsNeedAllFour() {
    QFETCH(QString, missing);
    QJsonObject reply;
    const QStringList names{u"energy"_s, u"nerve"_s, u"life"_s, u"happy"_s};
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] != missing)
            reply.insert(names[i], QJsonObject{{u"current"_s, i + 1}, {u"maximum"_s, 100}});
    }
    const std::optional<TornResponse> response = decodeTornResponse(reply);
    QVERIFY(response);
    const std::optional<Bars> bars = response->bars();
    QCOMPARE(bars.has_value(), missing.isEmpty());
    if (bars) {
        QCOMPARE(bars->energy.current, 1);
        QCOMPARE(bars->nerve.current, 2);
        QCOMPARE(bars->life.current, 3);
        QCOMPARE(bars->happy.current, 4);
        QCOMPARE(bars->energy, *response->energy);
    }
}

void TestTornResponse::unreadMessagesCount_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("unread");
    QTest::newRow("no messages member") << QByteArray("{}") << qint64(0);
    QTest::newRow("read 0, 1 and absent")
        << QByteArray(R"({"messages":{"a":{"read":0},"b":{"read":1},"c":{"title":"t"}}})")
        << qint64(1);
    QTest::newRow("two unread")
        << QByteArray(R"({"messages":{"a":{"read":0},"b":{"read":0},"c":{"read":null}}})")
        << qint64(2);
    QTest::newRow("read other than 0 or 1")
        << QByteArray(R"({"messages":{"a":{"read":2}}})") << qint64(0);
}

void TestTornResponse::unreadMessagesCount() {
    QFETCH(QByteArray, body);
    QFETCH(qint64, unread);
    std::optional<TornResponse> response = decode(body);
    QVERIFY(response);
    QCOMPARE(response->unreadMessagesCount(), unread);
    response->keepUnreadMessages();
    QCOMPARE(response->unreadMessagesCount(), unread);
    QCOMPARE(response->messages ? response->messages->size() : 0, unread);
}

void TestTornResponse::recentEventsNewestFirst() {
    // Equal timestamps keep the map's iteration order, which is key order.
    const std::optional<TornResponse> response = decode(R"({"events":{
        "m":{"timestamp":100,"event":"hundred"},
        "z":{"timestamp":300,"event":"three hundred"},
        "b":{"timestamp":200,"event":"tie, key b"},
        "a":{"timestamp":200,"event":"tie, key a","seen":1}}})");
    QVERIFY(response);
    QCOMPARE(response->events->size(), 4);
    const QList<TornEvent> events = response->recentEvents();
    QStringList texts;
    for (const TornEvent &event : events)
        texts << event.event;
    QCOMPARE(texts,
             (QStringList{u"three hundred"_s, u"tie, key a"_s, u"tie, key b"_s, u"hundred"_s}));
    QCOMPARE(events[0].id(), 300);
    QCOMPARE(events[1].seen, std::optional<qint64>(1));
    QCOMPARE(events[2].seen, std::nullopt);
}

void TestTornResponse::keepNewestEvents_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("kept");
    const QStringList all{u"three hundred"_s, u"tie, key a"_s, u"tie, key b"_s, u"hundred"_s};
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("newest") << 1 << all.mid(0, 1);
    // A tie cut in two keeps the entry that sorts first.
    QTest::newRow("through a tie") << 2 << all.mid(0, 2);
    QTest::newRow("all but the oldest") << 3 << all.mid(0, 3);
    QTest::newRow("exactly all") << 4 << all;
    QTest::newRow("more than there are") << 9 << all;
}

void TestTornResponse::keepNewestEvents() {
    QFETCH(int, count);
    QFETCH(QStringList, kept);
    std::optional<TornResponse> response = decode(R"({"events":{
        "m":{"timestamp":100,"event":"hundred"},
        "z":{"timestamp":300,"event":"three hundred"},
        "b":{"timestamp":200,"event":"tie, key b"},
        "a":{"timestamp":200,"event":"tie, key a","seen":1}}})");
    QVERIFY(response);
    response->keepNewestEvents(count);
    QCOMPARE(response->events->size(), kept.size());
    QStringList texts;
    for (const TornEvent &event : response->recentEvents())
        texts << event.event;
    QCOMPARE(texts, kept);
}

// A reply's events beyond the newest few are not carried until the next poll.
void TestTornResponse::processedReplyKeepsTheNewestEvents() {
    QJsonObject events;
    for (int i = 0; i < 12; ++i) {
        events.insert(
            u"ev%1"_s.arg(i, 2, 10, QLatin1Char('0')),
            QJsonObject{{u"timestamp"_s, T - (i * 7) % 12}, {u"event"_s, u"e%1"_s.arg(i)}});
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"name"_s, u"Someone"_s}, {u"events"_s, events}}).toJson();
    const std::optional<TornResponse> full = decodeTornResponse(body);
    QVERIFY(full);
    const ParsedReply parsed = processUserReply(body, false);
    QVERIFY(parsed.response);
    QCOMPARE(parsed.response->events->size(), recentEventsKept);
    QCOMPARE(parsed.response->recentEvents(), full->recentEvents().mid(0, recentEventsKept));
}

void TestTornResponse::processedReplyKeepsOnlyUnreadMessages() {
    const QByteArray body = R"({"name":"Someone","messages":{
        "1":{"read":1,"title":"old"},"2":{"read":0,"title":"new"},"3":{"title":"no flag"},
        "4":{"read":0,"title":"newer"},"5":{"read":1,"title":"older"}}})";
    const ParsedReply parsed = processUserReply(body, false);
    QVERIFY(parsed.response && parsed.response->messages);
    QStringList titles;
    for (const auto &[id, message] : *parsed.response->messages)
        titles << message.title.value_or(QString());
    QCOMPARE(titles, (QStringList{u"new"_s, u"newer"_s}));
    QCOMPARE(parsed.response->unreadMessagesCount(), 2);
}

void TestTornResponse::travelFlags_data() {
    QTest::addColumn<QByteArray>("travel");
    QTest::addColumn<bool>("traveling");
    QTest::addColumn<bool>("abroad");
    QTest::addColumn<bool>("hasArrival");
    QTest::newRow("flying") << QByteArray(R"({"destination":"Mexico","timestamp":5,"time_left":9})")
                            << true << false << true;
    QTest::newRow("flying, no timestamp")
        << QByteArray(R"({"destination":"Mexico","time_left":9})") << true << false << false;
    QTest::newRow("landed abroad")
        << QByteArray(R"({"destination":"Mexico","time_left":0})") << false << true << false;
    QTest::newRow("home") << QByteArray(R"({"destination":"Torn","timestamp":5,"time_left":0})")
                          << false << false << false;
    QTest::newRow("home, other case")
        << QByteArray(R"({"destination":"torn","time_left":0})") << false << true << false;
    QTest::newRow("no time_left") << QByteArray(R"({"destination":"Mexico","timestamp":5})")
                                  << false << false << false;
    QTest::newRow("no destination") << QByteArray(R"({"time_left":0})") << false << false << false;
    QTest::newRow("negative time_left")
        << QByteArray(R"({"destination":"Mexico","time_left":-1})") << false << false << false;
}

void TestTornResponse::travelFlags() {
    QFETCH(QByteArray, travel);
    QFETCH(bool, traveling);
    QFETCH(bool, abroad);
    QFETCH(bool, hasArrival);
    const std::optional<TornResponse> response = decodeMember("travel", travel);
    QVERIFY(response && response->travel);
    QCOMPARE(response->travel->isTraveling(), traveling);
    QCOMPARE(response->travel->isAbroad(), abroad);
    const std::optional<QDateTime> arrival = response->travel->arrivalDate();
    QCOMPARE(arrival.has_value(), hasArrival);
    if (arrival)
        QCOMPARE(*arrival, at(5));
}

void TestTornResponse::remainingSeconds_data() {
    QTest::addColumn<QByteArray>("travel");
    QTest::addColumn<qint64>("fetchMs");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<qint64>("remaining");
    const qint64 nowMs = T * 1000;
    QTest::newRow("landing timestamp wins over time_left")
        << "{\"timestamp\":" + QByteArray::number(T + 100) + ",\"time_left\":5000}"
        << nowMs - 10'000 << nowMs << qint64(100);
    QTest::newRow("landing in 1 s")
        << "{\"timestamp\":" + QByteArray::number(T + 1) + "}" << nowMs << nowMs << qint64(1);
    QTest::newRow("landing now") << "{\"timestamp\":" + QByteArray::number(T) + "}" << nowMs
                                 << nowMs << qint64(0);
    QTest::newRow("landed 10 s ago")
        << "{\"timestamp\":" + QByteArray::number(T - 10) + ",\"time_left\":120}" << nowMs << nowMs
        << qint64(0);
    QTest::newRow("fraction of now dropped")
        << "{\"timestamp\":" + QByteArray::number(T + 100) + "}" << nowMs << nowMs + 999
        << qint64(100);
    QTest::newRow("time_left fetched 30 s ago")
        << QByteArray(R"({"time_left":120})") << nowMs - 30'000 << nowMs << qint64(90);
    QTest::newRow("fraction of elapsed dropped")
        << QByteArray(R"({"time_left":120})") << nowMs - 30'900 << nowMs << qint64(90);
    QTest::newRow("timestamp 0 falls back to time_left")
        << QByteArray(R"({"timestamp":0,"time_left":60})") << nowMs << nowMs << qint64(60);
    QTest::newRow("time_left used up")
        << QByteArray(R"({"time_left":20})") << nowMs - 30'000 << nowMs << qint64(0);
    QTest::newRow("time_left 0") << QByteArray(R"({"time_left":0})") << nowMs << nowMs << qint64(0);
    QTest::newRow("nothing") << QByteArray("{}") << nowMs << nowMs << qint64(0);
    // Beyond ten years it cannot be a flight: read as absent, so nothing is left to wrap.
    QTest::newRow("extreme time_left does not wrap")
        << QByteArray(R"({"time_left":9223372036854775807})") << nowMs + 5'000 << nowMs
        << qint64(0);
    QTest::newRow("ten years of time_left, read before the reply arrived")
        << QByteArray("{\"time_left\":" + QByteArray::number(jsonread::longestDuration) + "}")
        << nowMs + 5'000 << nowMs << jsonread::longestDuration + 5;
}

void TestTornResponse::remainingSeconds() {
    QFETCH(QByteArray, travel);
    QFETCH(qint64, fetchMs);
    QFETCH(qint64, nowMs);
    QFETCH(qint64, remaining);
    const std::optional<TornResponse> response = decodeMember("travel", travel);
    QVERIFY(response && response->travel);
    QCOMPARE(response->travel->remainingSeconds(atMs(fetchMs), atMs(nowMs)), remaining);
}

void TestTornResponse::statusFlags_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("hospital");
    QTest::addColumn<bool>("jail");
    QTest::addColumn<bool>("okay");
    QTest::newRow("Hospital") << QByteArray(R"({"state":"Hospital"})") << true << false << false;
    QTest::newRow("Jail") << QByteArray(R"({"state":"Jail"})") << false << true << false;
    QTest::newRow("Okay") << QByteArray(R"({"state":"Okay"})") << false << false << true;
    QTest::newRow("state absent") << QByteArray(R"({"description":"x"})") << false << false << true;
    QTest::newRow("lower-case hospital")
        << QByteArray(R"({"state":"hospital"})") << false << false << false;
    QTest::newRow("Traveling") << QByteArray(R"({"state":"Traveling"})") << false << false << false;
    QTest::newRow("empty state") << QByteArray(R"({"state":""})") << false << false << false;
}

void TestTornResponse::statusFlags() {
    QFETCH(QByteArray, status);
    QFETCH(bool, hospital);
    QFETCH(bool, jail);
    QFETCH(bool, okay);
    const std::optional<TornResponse> response = decodeMember("status", status);
    QVERIFY(response && response->status);
    QCOMPARE(response->status->isInHospital(), hospital);
    QCOMPARE(response->status->isInJail(), jail);
    QCOMPARE(response->status->isOkay(), okay);
}

void TestTornResponse::statusTimeRemaining_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<qint64>("remaining");
    const qint64 nowMs = T * 1000;
    QTest::newRow("until in 100 s")
        << "{\"until\":" + QByteArray::number(T + 100) + "}" << nowMs << qint64(100);
    QTest::newRow("fraction of now dropped")
        << "{\"until\":" + QByteArray::number(T + 100) + "}" << nowMs + 999 << qint64(100);
    QTest::newRow("until now") << "{\"until\":" + QByteArray::number(T) + "}" << nowMs << qint64(0);
    QTest::newRow("until passed") << "{\"until\":" + QByteArray::number(T - 5) + "}" << nowMs
                                  << qint64(0);
    QTest::newRow("until 0") << QByteArray(R"({"until":0})") << nowMs << qint64(0);
    QTest::newRow("until absent") << QByteArray("{}") << nowMs << qint64(0);
    QTest::newRow("extreme past does not wrap")
        << QByteArray(R"({"until":-9223372036854775808})") << nowMs << qint64(0);
}

void TestTornResponse::statusTimeRemaining() {
    QFETCH(QByteArray, status);
    QFETCH(qint64, nowMs);
    QFETCH(qint64, remaining);
    const std::optional<TornResponse> response = decodeMember("status", status);
    QVERIFY(response && response->status);
    QCOMPARE(response->status->timeRemaining(atMs(nowMs)), remaining);
}

void TestTornResponse::chainFlags_data() {
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("cooldown");
    QTest::newRow("live") << QByteArray(R"({"current":12,"timeout":180,"cooldown":0})") << true
                          << false;
    QTest::newRow("no chain") << QByteArray(R"({"current":0,"timeout":0,"cooldown":0})") << false
                              << false;
    QTest::newRow("length but no timeout")
        << QByteArray(R"({"current":12,"timeout":0})") << false << false;
    QTest::newRow("timeout absent") << QByteArray(R"({"current":12})") << false << false;
    QTest::newRow("current absent") << QByteArray(R"({"timeout":180})") << false << false;
    QTest::newRow("on cooldown") << QByteArray(R"({"current":0,"timeout":0,"cooldown":3600})")
                                 << false << true;
    QTest::newRow("negative cooldown") << QByteArray(R"({"cooldown":-1})") << false << false;
}

void TestTornResponse::chainFlags() {
    QFETCH(QByteArray, chain);
    QFETCH(bool, active);
    QFETCH(bool, cooldown);
    const std::optional<TornResponse> response = decodeMember("chain", chain);
    QVERIFY(response && response->chain);
    QCOMPARE(response->chain->isActive(), active);
    QCOMPARE(response->chain->isOnCooldown(), cooldown);
}

void TestTornResponse::chainTimeoutRemaining_data() {
    QTest::addColumn<qint64>("timeout");
    QTest::addColumn<qint64>("fetchMs");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<qint64>("remaining");
    const qint64 nowMs = T * 1000;
    QTest::newRow("just fetched") << qint64(180) << nowMs << nowMs << qint64(180);
    QTest::newRow("fetched 30 s ago") << qint64(180) << nowMs - 30'000 << nowMs << qint64(150);
    QTest::newRow("fraction of elapsed dropped")
        << qint64(180) << nowMs - 30'999 << nowMs << qint64(150);
    QTest::newRow("last second") << qint64(180) << nowMs - 179'500 << nowMs << qint64(1);
    QTest::newRow("broken") << qint64(180) << nowMs - 180'000 << nowMs << qint64(0);
    QTest::newRow("zero") << qint64(0) << nowMs << nowMs << qint64(0);
    QTest::newRow("negative") << qint64(-5) << nowMs << nowMs << qint64(0);
    QTest::newRow("1e9 still relative")
        << qint64(1'000'000'000) << nowMs - 10'000 << nowMs << qint64(999'999'990);
    QTest::newRow("absolute time") << T + 60 << nowMs - 30'000 << nowMs << qint64(60);
    QTest::newRow("absolute, fraction of now dropped")
        << T + 60 << nowMs << nowMs + 999 << qint64(60);
    QTest::newRow("absolute, just above 1e9")
        << qint64(1'000'000'001) << nowMs << qint64(1'000'000'000'000) << qint64(1);
    QTest::newRow("absolute, passed") << T - 1 << nowMs << nowMs << qint64(0);
    QTest::newRow("extreme negative does not wrap")
        << std::numeric_limits<qint64>::min() << nowMs - 10'000 << nowMs << qint64(0);
}

void TestTornResponse::chainTimeoutRemaining() {
    QFETCH(qint64, timeout);
    QFETCH(qint64, fetchMs);
    QFETCH(qint64, nowMs);
    QFETCH(qint64, remaining);
    QCOMPARE(quillmere::chainTimeoutRemaining(timeout, atMs(fetchMs), atMs(nowMs)), remaining);
}

void TestTornResponse::chainTimeoutRemainingOfRecord_data() {
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<qint64>("remaining");
    QTest::newRow("live") << QByteArray(R"({"current":12,"timeout":180})") << qint64(150);
    QTest::newRow("timeout absent") << QByteArray(R"({"current":12})") << qint64(0);
    QTest::newRow("timeout null") << QByteArray(R"({"current":12,"timeout":null})") << qint64(0);
}

void TestTornResponse::chainTimeoutRemainingOfRecord() {
    QFETCH(QByteArray, chain);
    QFETCH(qint64, remaining);
    const std::optional<TornResponse> response = decodeMember("chain", chain);
    QVERIFY(response && response->chain);
    QCOMPARE(response->chain->timeoutRemaining(at(T - 30), at(T)), remaining);
}

void TestTornResponse::cleanEvent_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("clean");
    QTest::newRow("anchor around a name")
        << u"<a href = http://www.torn.com/profiles.php?XID=1>Someone</a> attacked you"_s
        << u"Someone attacked you"_s;
    QTest::newRow("no tags") << u"You were paid $1,000"_s << u"You were paid $1,000"_s;
    QTest::newRow("entities kept") << u"<b>Tom &amp; Jerry</b>"_s << u"Tom &amp; Jerry"_s;
    QTest::newRow("empty brackets are no tag") << u"a <> b"_s << u"a <> b"_s;
    QTest::newRow("unclosed bracket kept") << u"3 < 4"_s << u"3 < 4"_s;
    QTest::newRow("tag spanning lines") << u"<a\nhref=x>name</a>"_s << u"name"_s;
    QTest::newRow("bracket inside a tag") << u"<<b>x"_s << u"x"_s;
    QTest::newRow("empty brackets, then a tag") << u"<><b>x</b>>"_s << u"<>x>"_s;
    QTest::newRow("unclosed after a tag") << u"<i>a</i> < b"_s << u"a < b"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestTornResponse::cleanEvent() {
    QFETCH(QString, event);
    QFETCH(QString, clean);
    TornEvent tornEvent;
    tornEvent.event = event;
    QCOMPARE(tornEvent.cleanEvent(), clean);
}

void TestTornResponse::combinedReply() {
    const std::optional<TornResponse> r =
        decodeTornResponse(loadFixture(u"user-combined-okay.json"_s));
    QVERIFY(r);
    QCOMPARE(r->name, u"microdust"_s);
    QCOMPARE(r->playerId, 2587304);
    QVERIFY(r->bars());
    const Bar energy{125, 150, 5.0, 600, 563, 2963};
    QCOMPARE(r->bars()->energy, energy);
    QCOMPARE(r->bars()->happy.current, 4977);
    QCOMPARE(r->bars()->life.fulltime, 0);
    QCOMPARE(r->bars()->nerve.maximum, 61);
    QCOMPARE(r->cooldowns, (Cooldowns{12120, 7592, 11543}));
    QVERIFY(r->travel);
    QCOMPARE(r->travel->destination, u"Torn"_s);
    QCOMPARE(r->travel->timeLeft, 0);
    QVERIFY(!r->travel->isTraveling());
    QVERIFY(!r->travel->isAbroad());
    QVERIFY(r->status && r->status->isOkay());
    QCOMPARE(r->status->details, QString());
    QCOMPARE(r->status->until, 0);
    QCOMPARE(r->chain, (Chain{0, 10000, 0, 0}));
    QVERIFY(!r->chain->isActive());
    QVERIFY(!r->events && !r->messages && !r->error);
}

void TestTornResponse::travelInFlight() {
    const std::optional<TornResponse> r =
        decodeTornResponse(loadFixture(u"user-travel-inflight.json"_s));
    QVERIFY(r && r->travel);
    const Travel &travel = *r->travel;
    QCOMPARE(travel, (Travel{u"Switzerland"_s, 1637448692, 1637441492, 7190}));
    QVERIFY(travel.isTraveling());
    QVERIFY(!travel.isAbroad());
    QCOMPARE(travel.arrivalDate(), at(1637448692));
    QCOMPARE(travel.remainingSeconds(at(1637448692 - 7190), at(1637448692 - 100)), 100);
}

void TestTornResponse::barsFixture() {
    const std::optional<TornResponse> r = decodeTornResponse(loadFixture(u"user-bars.json"_s));
    QVERIFY(r);
    const std::optional<Bars> bars = r->bars();
    QVERIFY(bars);
    QCOMPARE(bars->energy.percentage(), 50.0);
    QCOMPARE(bars->life.percentage(), 100.0);
    QCOMPARE(bars->nerve.increment, 1.0);
    QCOMPARE(bars->happy.ticktime, 370);
    QCOMPARE(r->chain->maximum, 25000);
    QVERIFY(!r->name && !r->travel);
}

void TestTornResponse::eventsFixture() {
    const std::optional<TornResponse> r =
        decodeTornResponse(loadFixture(u"user-events-new-keys.json"_s));
    QVERIFY(r && r->events);
    QCOMPARE(r->events->size(), 2);
    const QList<TornEvent> events = r->recentEvents();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0].timestamp, 1682963136);
    QCOMPARE(events[1].timestamp, 1682945567);
    QCOMPARE(events[0].seen, std::nullopt);
    QCOMPARE(events[0].cleanEvent(), u"jgolla gave $400,000,000 to you from NPO - Strength"_s);
    QVERIFY(events[0].event.startsWith(u"<a href"_s));
    QStringList keys;
    for (const auto &entry : *r->events)
        keys << entry.first;
    QCOMPARE(keys, (QStringList{u"4KlrivzsMp3kIHTuaRJm"_s, u"81SBqTkJswWDDK6aNYGW"_s}));
}

void TestTornResponse::messagesFixture() {
    const std::optional<TornResponse> r =
        decodeTornResponse(loadFixture(u"user-messages-100.json"_s));
    QVERIFY(r && r->messages);
    QCOMPARE(r->messages->size(), 100);
    QCOMPARE(r->unreadMessagesCount(), 0);
    const auto first =
        std::find_if(r->messages->cbegin(), r->messages->cend(),
                     [](const auto &entry) { return entry.first == "224840179"_L1; });
    QVERIFY(first != r->messages->cend());
    const TornMessage expected{u"Silver"_s, u"Faction newsletter"_s, u"Why we fight "_s, 1636117557,
                               1};
    QCOMPARE(first->second, expected);
}

void TestTornResponse::profileFixture() {
    const std::optional<TornResponse> r =
        decodeTornResponse(loadFixture(u"user-profile-okay.json"_s));
    QVERIFY(r);
    QCOMPARE(r->playerId, 2114440);
    QCOMPARE(r->name, u"DeKleineKobini"_s);
    QVERIFY(r->life);
    QCOMPARE(r->life->current, 6633);
    QVERIFY(!r->bars());
    QCOMPARE(r->status, (Status{u"Okay"_s, QString(), u"Okay"_s, 0}));
}

void TestTornResponse::fixturesWithoutTypedMembers_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("attacks") << u"user-attacks-100.json"_s;
    QTest::newRow("money") << u"user-money.json"_s;
    QTest::newRow("battle stats") << u"user-battlestats.json"_s;
}

// Selections the typed record does not read still decode, to an empty record.
void TestTornResponse::fixturesWithoutTypedMembers() {
    QFETCH(QString, file);
    const QByteArray body = loadFixture(file);
    QVERIFY(!body.isEmpty());
    const std::optional<TornResponse> r = decodeTornResponse(body);
    QVERIFY(r);
    QCOMPARE(*r, TornResponse());
}

QTEST_GUILESS_MAIN(TestTornResponse)
#include "tst_tornresponse.moc"
