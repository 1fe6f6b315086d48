// The pending-alerts file as the scheduler loads it at start. What it keeps must be sorted,
// in the future, unique by identifier, and read back the same from the file it rewrites.
#include "core/util/clock.h"
#include "fuzzcheck.h"
#include "platform/notify/alertscheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace quillmere;

namespace {

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC); }
};

struct Environment {
    int argc = 1;
    char name[16] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    // Memory-backed when the system has it: each run writes and rewrites the file.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/quillmere-fuzz-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/quillmere-fuzz-XXXXXX")};
    FixedClock clock;
};

Environment *environment = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    environment = new Environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString path = environment->dir.filePath(QStringLiteral("pending.json"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QList<PendingAlert> kept;
    {
        const AlertScheduler scheduler(environment->clock, path);
        kept = scheduler.pending();
        const QDateTime now = environment->clock.now();
        QSet<QString> identifiers;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            FUZZ_CHECK(kept[i].at > now);
            FUZZ_CHECK(!identifiers.contains(kept[i].identifier));
            identifiers.insert(kept[i].identifier);
            if (i > 0)
                FUZZ_CHECK(kept[i - 1].at <= kept[i].at);
        }
        for (const PendingAlert &alert : kept)
            FUZZ_CHECK(PendingAlert::fromJson(alert.toJson()) == alert);
    }
    const AlertScheduler reloaded(environment->clock, path);
    if (reloaded.loadError().isEmpty())
        FUZZ_CHECK(reloaded.pending() == kept);
    return 0;
}
