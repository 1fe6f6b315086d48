// Cost of reading one poll's user reply: the JSON parse alone against the parse plus the typed
// decode and the account-detail extraction the refresh runs on the same object.

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int entriesPerCollection = 100;

QJsonObject loadObject(const QString &name) {
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        std::fprintf(stderr, "%s is not a JSON object\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    return document.object();
}

// A key in the style of the game's newer 20-character event keys.
QString syntheticKey(int n) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString key;
    quint32 state = 2166136261u ^ static_cast<quint32>(n);
    for (int i = 0; i < 20; ++i) {
        state = state * 16777619u + 12345u;
        key.append(QLatin1Char(alphabet[(state >> 8) % (sizeof(alphabet) - 1)]));
    }
    return key;
}

// The map with `count` entries: the fixture's own, then copies of them under new keys with
// earlier timestamps, so the collection looks like a longer history.
QJsonObject grown(const QJsonObject &map, int count, const QString &timestampKey) {
    QJsonObject result = map;
    const QStringList keys = map.keys();
    for (int n = 0; result.size() < count; ++n) {
        QJsonObject entry = map.value(keys[n % keys.size()]).toObject();
        entry.insert(timestampKey, entry.value(timestampKey).toInteger() - 97 * (n + 1));
        result.insert(syntheticKey(n), entry);
    }
    return result;
}

// One flat v1 reply holding every selection of a poll, as the game merges them.
QByteArray mergedReply() {
    QJsonObject reply;
    for (const QString &name :
         {u"user-combined-okay.json"_s, u"user-bars.json"_s, u"user-profile-okay.json"_s,
          u"user-money.json"_s, u"user-battlestats.json"_s, u"user-travel-inflight.json"_s}) {
        const QJsonObject part = loadObject(name);
        for (auto it = part.constBegin(); it != part.constEnd(); ++it)
            reply.insert(it.key(), it.value());
    }

    QJsonObject messages = loadObject(u"user-messages-100.json"_s).value("messages"_L1).toObject();
    // A few unread, as in a live inbox.
    const QStringList messageKeys = messages.keys();
    for (int i = 0; i < messageKeys.size(); i += 10) {
        QJsonObject entry = messages.value(messageKeys[i]).toObject();
        entry.insert(u"read"_s, 0);
        messages.insert(messageKeys[i], entry);
    }

    reply.insert(u"events"_s,
                 grown(loadObject(u"user-events-new-keys.json"_s).value("events"_L1).toObject(),
                       entriesPerCollection, u"timestamp"_s));
    reply.insert(u"messages"_s, grown(messages, entriesPerCollection, u"timestamp"_s));
    reply.insert(u"attacks"_s,
                 grown(loadObject(u"user-attacks-100.json"_s).value("attacks"_L1).toObject(),
                       entriesPerCollection, u"timestamp_ended"_s));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Fails loudly if the synthetic reply stopped decoding, so the numbers measure the real path.
void checkReply(const QByteArray &body) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const std::optional<TornResponse> response = decodeTornResponse(object);
    const AccountDetails details = extractAccountDetails(object);
    if (!response || !response->events || response->events->size() != entriesPerCollection ||
        !response->messages || response->messages->size() != entriesPerCollection ||
        !details.attacks || details.attacks->size() != entriesPerCollection) {
        std::fprintf(stderr, "the merged reply does not decode as expected\n");
        std::exit(1);
    }
}

void BM_BareParse(benchmark::State &state) {
    const QByteArray body = mergedReply();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_BareParse);

void BM_FullDecode(benchmark::State &state) {
    const QByteArray body = mergedReply();
    checkReply(body);
    for (auto _ : state) {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        std::optional<TornResponse> response = decodeTornResponse(object);
        AccountDetails details = extractAccountDetails(object);
        benchmark::DoNotOptimize(response);
        benchmark::DoNotOptimize(details);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_FullDecode);

// The decode and extraction alone, on an object parsed beforehand.
void BM_DecodeOnly(benchmark::State &state) {
    const QByteArray body = mergedReply();
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (auto _ : state) {
        std::optional<TornResponse> response = decodeTornResponse(object);
        AccountDetails details = extractAccountDetails(object);
        benchmark::DoNotOptimize(response);
        benchmark::DoNotOptimize(details);
    }
}
BENCHMARK(BM_DecodeOnly);

} // namespace

BENCHMARK_MAIN();
