// Building the state object over a full settings file: it must read the stored lists and send
// nothing, quickly enough to never be noticed at start-up.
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quillmere;

namespace {

// Any request during construction is a fault.
class ForbiddenNetwork final : public NetworkSession {
public:
    void get(const NetworkRequest &, QObject *, Completion) override { std::abort(); }
};

QByteArray fullWatchlist() {
    QByteArray json = "[";
    for (int i = 0; i < 50; ++i) {
        if (i > 0)
            json += ',';
        json += QStringLiteral(R"({"id":%1,"name":"Item %1","lowestPrice":%2,)"
                               R"("lowestPriceQuantity":3,"secondLowestPrice":%3,)"
                               R"("lastUpdated":788000000.5})")
                    .arg(i + 1)
                    .arg(1000 + i)
                    .arg(1100 + i)
                    .toUtf8();
    }
    return json + "]";
}

void BM_ConstructAppState(benchmark::State &bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillmere.conf"));
    {
        // A first construction writes every default document; then add a full watchlist.
        SettingsStore seed(path);
        seed.setRefreshInterval(15);
        seed.setDocument(keys::watchlist, fullWatchlist());
    }
    ForbiddenNetwork network;
    FakeClock clock;
    SharedTick tick(clock);
    MemoryCredentialStore keyring;
    RecordingNotifier notifier;
    RecordingSoundPlayer sound;
    CapturingUrlOpener opener;
    StubLoginItem loginItem;
    {
        SettingsStore settings(path);
        ApiKeyStore keys(keyring, settings);
        const AppServices warmUpServices{network,  clock, tick,   settings,  keys,
                                         notifier, sound, opener, loginItem, AppConfig{}};
        AppParts warmUpParts(warmUpServices);
        AppState warmUp(warmUpServices, warmUpParts);
    }
    for (auto _ : bench) {
        SettingsStore settings(path);
        ApiKeyStore keys(keyring, settings);
        const AppServices services{network,  clock, tick,   settings,  keys,
                                   notifier, sound, opener, loginItem, AppConfig{}};
        AppParts parts(services);
        AppState state(services, parts);
        benchmark::DoNotOptimize(state.watchlistItems().size());
    }
}
BENCHMARK(BM_ConstructAppState)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
