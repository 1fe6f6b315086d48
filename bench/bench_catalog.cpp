// Cost of the item catalogue behind the watchlist's search, at the size of the game's (about
// 1,200 items): reading the game's reply, reading and writing the cache, one search per
// keystroke, and the heap the entries hold while the add panel is open.

#include "core/model/catalogitem.h"
#include "core/state/catalogsearch.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int catalogueSize = 1200;

// A reply in the game's shape with names built from words of real item names, so searches hit
// a realistic share of them.
QByteArray generatedReply() {
    static const char *const first[] = {"Can of", "Box of", "Bottle of", "Pack of", "Small",
                                        "Large",  "Golden", "Rusty",     "Sheep",   "Jaguar"};
    static const char *const second[] = {"Munster", "Chocolates", "Beer",   "Cards", "Knife",
                                         "Hammer",  "Plushie",    "Dahlia", "Xanax", "Kit"};
    static const char *const types[] = {"Melee",       "Drug",         "Medical",
                                        "Alcohol",     "Plushie",      "Flower",
                                        "Supply Pack", "Energy Drink", "Other"};
    QJsonObject items;
    for (int id = 1; id <= catalogueSize; ++id) {
        const QString name = QString::fromLatin1(first[id % 10]) + u' ' +
                             QString::fromLatin1(second[(id / 10) % 10]) +
                             (id >= 100 ? u" Mk %1"_s.arg(id / 100) : QString());
        items.insert(
            QString::number(id),
            QJsonObject{{u"name"_s, name},
                        {u"description"_s,
                         u"A fine example of the "_s + name + u", as sold in the city's shops."_s},
                        {u"effect"_s, u""_s},
                        {u"requirement"_s, u""_s},
                        {u"type"_s, QString::fromLatin1(types[id % 9])},
                        {u"weapon_type"_s, QJsonValue()},
                        {u"buy_price"_s, id * 75},
                        {u"sell_price"_s, id * 50},
                        {u"market_value"_s, id * 62},
                        {u"circulation"_s, 1234 + id},
                        {u"image"_s, u"https://www.torn.com/images/items/%1/large.png"_s.arg(id)}});
    }
    return QJsonDocument(QJsonObject{{u"items"_s, items}}).toJson(QJsonDocument::Compact);
}

QList<CatalogItem> decoded(const QByteArray &reply) {
    const auto items = decodeCatalogReply(QJsonDocument::fromJson(reply).object());
    if (!items || items->size() != catalogueSize) {
        std::fprintf(stderr, "the generated catalogue does not decode as expected\n");
        std::exit(1);
    }
    return *items;
}

void BM_DecodeReply(benchmark::State &state) {
    const QByteArray reply = generatedReply();
    decoded(reply);
    for (auto _ : state) {
        auto items = decodeCatalogReply(QJsonDocument::fromJson(reply).object());
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["replyKB"] = double(reply.size()) / 1024;
}
BENCHMARK(BM_DecodeReply)->Unit(benchmark::kMillisecond);

void BM_WriteCache(benchmark::State &state) {
    const CatalogCache cache{QDateTime::currentDateTimeUtc(), decoded(generatedReply())};
    QByteArray bytes;
    for (auto _ : state) {
        bytes = encodeCatalogCache(cache);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["cacheKB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_WriteCache)->Unit(benchmark::kMillisecond);

// What each opening of the add panel costs.
void BM_ReadCache(benchmark::State &state) {
    const QByteArray bytes =
        encodeCatalogCache({QDateTime::currentDateTimeUtc(), decoded(generatedReply())});
    for (auto _ : state) {
        auto cache = decodeCatalogCache(bytes);
        benchmark::DoNotOptimize(cache);
    }
}
BENCHMARK(BM_ReadCache)->Unit(benchmark::kMillisecond);

// One keystroke: a short text matches many names, a longer one few, digits an ID.
void BM_Search(benchmark::State &state) {
    static const QString typed[] = {u"a"_s, u"pack"_s, u"can of mu"_s, u"1042"_s, u"zzz"_s};
    const QString &text = typed[state.range(0)];
    const QList<CatalogItem> items = decoded(generatedReply());
    for (auto _ : state) {
        auto found = searchCatalog(items, text);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_Search)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The heap the entries hold while the panel is open (one run; the figure is the counter).
void BM_HeapHeld(benchmark::State &state) {
    const QByteArray reply = generatedReply();
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        QList<CatalogItem> items = decoded(reply);
        const size_t after = mallinfo2().uordblks;
        state.counters["heldKB"] = double(after - before) / 1024;
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_HeapHeld)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
