// What one poll costs the GUI thread: receiving the reply, handing it to the worker, and applying
// the parsed result (change detection, published fields, signals). The parse itself runs on a
// worker thread; the CPU column counts this thread only, the time column the whole poll.
#include "core/services/networksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/util/sharedtick.h"
#include "support/fakeclock.h"
#include "support/memorycredentialstore.h"
#include "support/recordingservices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quillmere;

namespace {

QJsonObject fixture(const char *name) {
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A real merged reply (bars, messages, attacks, events), grown with further events to `size`.
QByteArray userReply(qsizetype size) {
    QJsonObject merged;
    for (const char *name :
         {"user-combined-okay.json", "user-battlestats.json", "user-messages-100.json",
          "user-attacks-100.json", "user-events-new-keys.json", "user-money.json"}) {
        const QJsonObject part = fixture(name);
        for (auto it = part.begin(); it != part.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    QJsonObject events = merged.value(QStringLiteral("events")).toObject();
    const QJsonObject sample = events.begin()->toObject();
    const qsizetype base = QJsonDocument(merged).toJson(QJsonDocument::Compact).size();
    const qsizetype perEvent = QJsonDocument(sample).toJson(QJsonDocument::Compact).size() + 26;
    for (qsizetype i = 0; base + i * perEvent < size; ++i) {
        QJsonObject event = sample;
        event.insert(QStringLiteral("timestamp"), 1682963136 - i);
        events.insert(QStringLiteral("bench%1").arg(i, 12, 10, QLatin1Char('0')), event);
    }
    merged.insert(QStringLiteral("events"), events);
    return QJsonDocument(merged).toJson(QJsonDocument::Compact);
}

// Answers every request on the next pass of the event loop, as a reply arriving would.
class InstantNetwork final : public NetworkSession {
public:
    explicit InstantNetwork(QByteArray user)
        : m_user(std::move(user))
        , m_faction(QJsonDocument(fixture("faction-basic.json")).toJson()) {}

    void get(const NetworkRequest &request, QObject *context, Completion done) override {
        NetworkResult result;
        result.ok = true;
        result.httpStatus = 200;
        result.body = request.url.path().contains(QLatin1String("faction")) ? m_faction : m_user;
        QTimer::singleShot(0, context, [done = std::move(done), result] { done(result); });
    }

private:
    QByteArray m_user;
    QByteArray m_faction;
};

void BM_PollGuiThread(benchmark::State &bench) {
    const QByteArray body = userReply(bench.range(0) * 1024);
    // The app's default keeps info lines off; the second argument turns them on.
    QLoggingCategory::setFilterRules(bench.range(1)
                                         ? QStringLiteral("com.quillmere.*=true")
                                         : QStringLiteral("com.quillmere.*.info=false\n"
                                                          "com.quillmere.*.debug=false"));
    QTemporaryDir dir;
    InstantNetwork network(body);
    FakeClock clock;
    MemoryCredentialStore keyring;
    keyring.entries.insert(ApiKeyStore::entryName, QStringLiteral("BENCHKEY0123"));
    RecordingNotifier notifier;
    RecordingSoundPlayer sound;
    CapturingUrlOpener opener;
    StubLoginItem loginItem;
    SettingsStore settings(dir.filePath(QStringLiteral("quillmere.conf")));
    ApiKeyStore keys(keyring, settings);
    keys.load();
    SharedTick tick(clock);
    const AppServices services{network,  clock, tick,   settings,  keys,
                               notifier, sound, opener, loginItem, {}};
    AppParts parts(services);
    AppState state(services, parts);
    QEventLoop loop;
    QObject::connect(&state, &AppState::refreshFinished, &loop, &QEventLoop::quit);
    const auto poll = [&] {
        state.fetchData();
        loop.exec();
    };
    poll();
    if (!state.data())
        bench.SkipWithError("the reply was not applied");
    for (auto _ : bench) {
        clock.advance(30);
        poll();
    }
    bench.SetBytesProcessed(bench.iterations() * body.size());
}
// A realistic reply and a large one (many events), each without and with info logging.
BENCHMARK(BM_PollGuiThread)
    ->ArgNames({"replyKB", "info"})
    ->ArgsProduct({{110, 5 * 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Info lines, when on, go nowhere: the cost measured is making them, not a terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
