#include "app/checkcommand.h"

#include "app/checkservices.h"
#include "core/state/appstate.h"
#include "core/state/checkreport.h"
#include "core/util/clock.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

namespace quillmere::CheckCommand {

int run(bool json) {
    CheckServices services(AppConfig::fromEnvironment());
    AppState &state = services.appState();

    bool finished = false;
    QObject::connect(&state, &AppState::refreshFinished, &state, [&] {
        finished = true;
        QCoreApplication::exit(0);
    });
    state.fetchData();
    if (!finished)
        QCoreApplication::exec();

    const bool applied = state.data().has_value() && !state.errorMsg().has_value();
    // Where the key came from when no keyring could take it, or why there is none (a locked
    // keyring), as the settings screen says.
    const QString keyNotice = services.apiKeys().keyringNotice();
    const QDateTime now = services.clock().now();
    if (json) {
        const QByteArray text =
            QJsonDocument(checkJson(state, keyNotice, now)).toJson(QJsonDocument::Indented);
        std::fputs(text.constData(), stdout);
    } else {
        std::fputs(qUtf8Printable(checkSummary(state, keyNotice, now)), stdout);
        std::fputc('\n', stdout);
    }
    // A locked keyring is why there is no key: say so rather than ask for one.
    const bool locked = services.apiKeys().isKeyringLocked() && !state.hasApiKey();
    if (!applied)
        std::fprintf(stderr, "%s\n", qUtf8Printable(locked ? keyNotice : state.errorText()));
    return applied ? 0 : 1;
}

} // namespace quillmere::CheckCommand
