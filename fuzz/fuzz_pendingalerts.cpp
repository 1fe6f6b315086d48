// The pending-alerts file as the scheduler loads it at start. What it keeps must be sorted,
// in the future, unique by identifier, and read back the same from what it rewrites.
#include "core/model/pendingalert.h"
#include "core/util/privatefiles.h"
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace quillmere;

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

struct Environment {
    int argc = 1;
    char name[16] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    // Memory-backed when the system has it.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/quillmere-fuzz-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/quillmere-fuzz-XXXXXX")};
    quint64 inputs = 0;
};

Environment *environment = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    environment = new Environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // What the scheduler's load reads once the file is open.
    QString reason;
    const std::optional<QJsonObject> stored = privatefiles::parseJsonObject(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), &reason);
    if (!stored)
        return 0;
    const DecodedPendingAlerts decoded = decodePendingAlerts(*stored, now);
    // A malformed alert is always one left out.
    FUZZ_CHECK(!decoded.garbled || decoded.dropped);
    const QList<PendingAlert> &kept = decoded.alerts;
    QSet<QString> identifiers;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        FUZZ_CHECK(kept[i].at > now);
        FUZZ_CHECK(!identifiers.contains(kept[i].identifier));
        identifiers.insert(kept[i].identifier);
        if (i > 0)
            FUZZ_CHECK(!firesBefore(kept[i], kept[i - 1]));
    }
    for (const PendingAlert &alert : kept)
        FUZZ_CHECK(PendingAlert::fromJson(alert.toJson()) == alert);
    // What the scheduler writes back reads back the same, with nothing left to drop.
    const QByteArray written = encodePendingAlerts(kept);
    std::optional<QJsonObject> rewritten;
    // The file itself on the first input (so a replayed input takes this path too) and every
    // 64th after: saving and reading files took a quarter of each run in the kernel.
    if (environment->inputs++ % 64 == 0) {
        const QString path = environment->dir.filePath(QStringLiteral("pending.json"));
        FUZZ_CHECK(privatefiles::writeFile(path, written, &reason));
        rewritten = privatefiles::readJsonObject(path, &reason);
    } else {
        rewritten = privatefiles::parseJsonObject(written, &reason);
    }
    FUZZ_CHECK(rewritten.has_value());
    const DecodedPendingAlerts again = decodePendingAlerts(*rewritten, now);
    FUZZ_CHECK(again.alerts == kept);
    FUZZ_CHECK(!again.dropped && !again.garbled);
    return 0;
}
