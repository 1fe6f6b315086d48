// The release feed, and the version comparison fed from its tag.
#include "core/model/githubrelease.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<GitHubRelease> release = decodeGitHubRelease(bytes, &error);
    FUZZ_CHECK(release.has_value() == error.isEmpty());

    // Compare the tag (or, for undecodable input, the two halves of the bytes) both ways.
    QString a;
    QString b = QStringLiteral("1.2.3");
    if (release) {
        a = latestVersionFromTag(release->tagName);
        FUZZ_CHECK(!a.contains(QLatin1Char('v')));
    } else {
        const qsizetype half = bytes.size() / 2;
        a = QString::fromUtf8(bytes.left(half));
        b = QString::fromUtf8(bytes.mid(half));
    }
    FUZZ_CHECK(!isVersionGreaterThan(a, a));
    FUZZ_CHECK(!(isVersionGreaterThan(a, b) && isVersionGreaterThan(b, a)));
    return 0;
}
