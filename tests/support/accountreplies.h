#pragma once

#include <QByteArray>

namespace quillmere {

// The player whose attacks tests/data/user-attacks-100.json holds.
inline constexpr qint64 attacksFixturePlayer = 2114440;

// One v1 user reply with every selection the account tabs read, merged flat as the game does:
// profile, money, battle stats and the first `attackCount` attacks of the attacks fixture.
QByteArray accountUserReply(int attackCount = 100, bool withPlayerId = true);

// The faction fixture with its chain replaced.
QByteArray factionReply(qint64 current, qint64 max, qint64 timeout);

} // namespace quillmere
