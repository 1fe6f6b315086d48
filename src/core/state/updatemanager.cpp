#include "core/state/updatemanager.h"

#include "core/services/networksession.h"
#include "core/util/logging.h"

#include <cstdio>

namespace quillmere {

UpdateManager::UpdateManager(NetworkSession &session, AppConfig config, LineSink writeLine,
                             QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_config(std::move(config))
    , m_writeLine(std::move(writeLine)) {
    if (!m_writeLine) {
        m_writeLine = [](const QString &line) {
            std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
        };
    }
}

void UpdateManager::checkForUpdates(const QString &currentVersion,
                                    std::function<void(std::optional<GitHubRelease>)> done) {
    const QUrl url = m_config.latestReleaseFeed();
    if (!url.isValid() || url.scheme().isEmpty()) {
        done(std::nullopt);
        return;
    }
    NetworkRequest request;
    request.url = url;
    request.ignoreCache = false;
    m_session.get(
        request, this, [this, currentVersion, done = std::move(done)](const NetworkResult &result) {
            if (!result.ok) {
                m_writeLine(QStringLiteral("Update check failed: ") +
                            redactedText(result.errorDescription));
                done(std::nullopt);
                return;
            }
            if (result.httpStatus.value_or(0) != 200) {
                done(std::nullopt);
                return;
            }
            QString error;
            const auto release = decodeGitHubRelease(result.body, &error);
            if (!release) {
                m_writeLine(QStringLiteral("Update check failed: ") + redactedText(error));
                done(std::nullopt);
                return;
            }
            const QString latest = latestVersionFromTag(release->tagName);
            if (isVersionGreaterThan(latest, currentVersion))
                done(release);
            else
                done(std::nullopt);
        });
}

} // namespace quillmere
