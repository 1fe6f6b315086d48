#pragma once

#include "core/model/githubrelease.h"
#include "core/settings/appconfig.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quillmere {

class NetworkSession;

// Asks the release feed for the latest release and reports it when it is newer than ours.
class UpdateManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateManager)
public:
    using LineSink = std::function<void(const QString &)>;
    // `writeLine` receives the few diagnostic lines; standard output by default.
    UpdateManager(NetworkSession &session, AppConfig config, LineSink writeLine = {},
                  QObject *parent = nullptr);

    // `done` gets the release only when it is newer than currentVersion. Never fails.
    void checkForUpdates(const QString &currentVersion,
                         std::function<void(std::optional<GitHubRelease>)> done);

private:
    NetworkSession &m_session;
    AppConfig m_config;
    LineSink m_writeLine;
};

} // namespace quillmere
