#include "core/settings/appconfig.h"

#include <QtGlobal>

namespace quillmere {

namespace {

void overrideFromEnv(QUrl &target, const char *variable) {
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        return;
    if (!value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    target = QUrl(value);
}

} // namespace

AppConfig AppConfig::fromEnvironment() {
    AppConfig config;
    overrideFromEnv(config.gameSiteBase, "QUILLMERE_SITE_BASE");
    overrideFromEnv(config.apiBase, "QUILLMERE_API_BASE");
    overrideFromEnv(config.releaseApiBase, "QUILLMERE_RELEASE_API_BASE");
    return config;
}

QUrl AppConfig::repositoryPage() const {
    return QUrl(QStringLiteral("https://github.com/") + githubOwner + QLatin1Char('/') +
                githubRepo);
}

QUrl AppConfig::latestReleaseFeed() const {
    return QUrl(releaseApiBase.toString(QUrl::FullyEncoded) + QStringLiteral("repos/") +
                    githubOwner + QLatin1Char('/') + githubRepo +
                    QStringLiteral("/releases/latest"),
                QUrl::StrictMode);
}

} // namespace quillmere
