#pragma once

#include <QString>
#include <QUrl>

namespace quillmere {

// The roots the program talks to. Each ends in "/". Tests point them at loopback servers.
struct AppConfig {
    QUrl gameSiteBase{QStringLiteral("https://www.torn.com/")};
    QUrl apiBase{QStringLiteral("https://api.torn.com/")};
    QUrl releaseApiBase{QStringLiteral("https://api.github.com/")};
    QString githubOwner = QStringLiteral("quillmere");
    QString githubRepo = QStringLiteral("quillmere");

    // Defaults overridden by QUILLMERE_SITE_BASE, QUILLMERE_API_BASE and
    // QUILLMERE_RELEASE_API_BASE. A value without a trailing "/" gets one.
    static AppConfig fromEnvironment();

    // The project's page on GitHub, "https://github.com/<owner>/<repo>".
    QUrl repositoryPage() const;
    // The release feed's newest release of the project.
    QUrl latestReleaseFeed() const;
};

} // namespace quillmere
