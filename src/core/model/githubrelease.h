#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillmere {

// The latest published release, as the release feed describes it.
struct GitHubRelease {
    QString tagName;
    QString htmlUrl; // the release's web page
    QString body;    // release notes

    bool operator==(const GitHubRelease &) const = default;
};

// All three members must be present and be texts; `error` (optional) receives why not.
std::optional<GitHubRelease> decodeGitHubRelease(const QByteArray &json, QString *error = nullptr);

// Dotted version comparison: pieces that are not whole decimal numbers are dropped, missing
// positions count as 0. So 1.10 > 1.9 and 1.2 is not greater than 1.2.0.
bool isVersionGreaterThan(const QString &a, const QString &b);

// The tag with every lowercase "v" removed (a capital "V" stays).
QString latestVersionFromTag(const QString &tag);

} // namespace quillmere
