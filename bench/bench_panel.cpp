// Opening the panel on the Status tab with a full reply (every data section, 100 events, 100
// messages, 100 attacks; opening polls, so the spinner stands in for the refresh button), and one
// second of the shared tick with that screen open. The panel must open well under 50 ms, and a tick
// must touch only the live widgets.
#include "core/api/tornsite.h"
#include "core/services/networksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/state/shortcutsmanager.h"
#include "core/util/sharedtick.h"
#include "support/fakeclock.h"
#include "support/memorycredentialstore.h"
#include "support/recordingservices.h"
#include "support/userreply.h"
#include "ui/style/appearance.h"
#include "ui/window/panelwindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillmere;

namespace {

// Answers the user request from memory, once per queued body; later requests are held forever
// so opening the panel (which polls) measures the screens, not a reply.
class MemoryNetwork final : public NetworkSession {
public:
    void get(const NetworkRequest &request, QObject *context, Completion done) override {
        if (request.url.path().contains(QLatin1String("faction"))) {
            answer(context, std::move(done),
                   UserReply::fixtureObject(QStringLiteral("faction-basic.json")));
            return;
        }
        if (bodies.isEmpty())
            return;
        NetworkResult result;
        result.ok = true;
        result.httpStatus = 200;
        result.body = bodies.takeFirst();
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
    }
    QList<QByteArray> bodies;

private:
    static void answer(QObject *context, Completion done, const QJsonObject &object) {
        NetworkResult result;
        result.ok = true;
        result.httpStatus = 200;
        result.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
    }
};

struct World {
    World() {
        keyring.entries.insert(QStringLiteral("apiKey"), QStringLiteral("BENCHKEY0000"));
        config.gameSiteBase = QUrl(QStringLiteral("https://game.invalid/"));
        config.apiBase = QUrl(QStringLiteral("https://api.invalid/"));
        config.releaseApiBase = QUrl(QStringLiteral("https://releases.invalid/"));
        const QDateTime now = clock.now();
        network.bodies << UserReply::combined()
                              .events(100, now)
                              .messages(100)
                              .attacks()
                              .chain(42, 100, 150)
                              .status(QStringLiteral("Hospital"), now.toSecsSinceEpoch() + 600)
                              .flying(QStringLiteral("Japan"), now, 3000, 13500)
                              .bytes();
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("q.conf")));
        apiKeys = std::make_unique<ApiKeyStore>(keyring, *settings);
        apiKeys->load();
        ready = QTest::qWaitFor([this] { return apiKeys->isReady(); });
        services = std::make_unique<AppServices>(AppServices{
            network, clock, tick, *settings, *apiKeys, notifier, sound, opener, loginItem, config});
        parts = std::make_unique<AppParts>(*services);
        state = std::make_unique<AppState>(*services, *parts);
        QSignalSpy finished(state.get(), &AppState::refreshFinished);
        state->fetchData();
        ready = ready && (finished.count() > 0 || finished.wait(5000));
        ready = ready && QTest::qWaitFor([this] { return !state->isLoading(); });
    }
    ScreenContext context() {
        return {*state,           opener,    *settings,        clock,           site,  tick,
                parts->shortcuts, loginItem, parts->watchlist, parts->feedback, config};
    }

    bool ready = false;
    QTemporaryDir dir;
    FakeClock clock;
    MemoryNetwork network;
    MemoryCredentialStore keyring;
    RecordingNotifier notifier;
    RecordingSoundPlayer sound;
    CapturingUrlOpener opener;
    StubLoginItem loginItem;
    AppConfig config;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ApiKeyStore> apiKeys;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppParts> parts;
    std::unique_ptr<AppState> state;
    TornSite site{QUrl(QStringLiteral("https://game.invalid/"))};
    SharedTick tick{clock};
};

World &world() {
    static World instance;
    return instance;
}

void BM_OpenPanelOnStatus(benchmark::State &bench) {
    World &w = world();
    if (!w.ready || !w.state->data()) {
        bench.SkipWithError("the full reply was not applied");
        return;
    }
    for (auto _ : bench) {
        PanelWindow panel(w.context(), *w.apiKeys, [](std::function<void()> done) { done(); });
        panel.setPopup(false);
        panel.show();
        // Layout and one paint, as the first frame on screen.
        const QImage frame = panel.grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_OpenPanelOnStatus)->Unit(benchmark::kMillisecond);

void BM_TickWithStatusOpen(benchmark::State &bench) {
    World &w = world();
    PanelWindow panel(w.context(), *w.apiKeys, [](std::function<void()> done) { done(); });
    panel.setPopup(false);
    panel.show();
    panel.grab();
    bench.counters["subscribers"] = w.tick.subscriberCount();
    // Back and forth by a second, so every countdown changes at each tick and none runs out.
    qint64 step = 1;
    for (auto _ : bench) {
        w.clock.advance(step);
        step = -step;
        w.tick.fire();
        // Deliver the repaints the tick asked for, as the event loop would: only the regions of
        // the widgets that changed are painted.
        QApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_TickWithStatusOpen)->Unit(benchmark::kMicrosecond);

// The live widgets' own share of a tick, without the repaint that follows.
void BM_TickOnly(benchmark::State &bench) {
    World &w = world();
    PanelWindow panel(w.context(), *w.apiKeys, [](std::function<void()> done) { done(); });
    panel.setPopup(false);
    panel.show();
    panel.grab();
    qint64 step = 1;
    for (auto _ : bench) {
        w.clock.advance(step);
        step = -step;
        w.tick.fire();
    }
    QApplication::sendPostedEvents();
}
BENCHMARK(BM_TickOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
