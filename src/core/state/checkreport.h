#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quillmere {

class AppState;

// What `--check --json` prints: the status record, and beside it, under the same naming, the
// account details one refresh brings (money, battleStats, recentAttacks, faction) and the
// keyring notice (null when there is none).
QJsonObject checkJson(const AppState &state, const QString &keyNotice, const QDateTime &now);
// What plain `--check` prints: the status summary, then the faction and the keyring notice.
QString checkSummary(const AppState &state, const QString &keyNotice, const QDateTime &now);

} // namespace quillmere
