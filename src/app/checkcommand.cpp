#include "app/checkcommand.h"

#include "app/checkservices.h"
#include "core/state/appstate.h"
#include "core/state/menubarlabel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace quillmere::CheckCommand {

namespace {

QJsonValue optionalText(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalInteger(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue barJson(const std::optional<Bar> &bar) {
    if (!bar)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("current"), bar->current},
                       {QStringLiteral("maximum"), bar->maximum}};
}

QJsonValue barsJson(const TornResponse &data) {
    return QJsonObject{{QStringLiteral("energy"), barJson(data.energy)},
                       {QStringLiteral("nerve"), barJson(data.nerve)},
                       {QStringLiteral("happy"), barJson(data.happy)},
                       {QStringLiteral("life"), barJson(data.life)}};
}

QJsonValue cooldownsJson(const std::optional<Cooldowns> &c) {
    if (!c)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("drug"), c->drug},
                       {QStringLiteral("medical"), c->medical},
                       {QStringLiteral("booster"), c->booster}};
}

QJsonValue travelJson(const std::optional<Travel> &t, const AppState &state, const Clock &clock) {
    if (!t)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("destination"), optionalText(t->destination)},
                       {QStringLiteral("isTraveling"), t->isTraveling()},
                       {QStringLiteral("isAbroad"), t->isAbroad()},
                       {QStringLiteral("remainingSeconds"),
                        t->remainingSeconds(state.lastFetchTime(), clock.now())}};
}

QJsonValue statusJson(const std::optional<Status> &s, const Clock &clock) {
    if (!s)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("state"), optionalText(s->state)},
                       {QStringLiteral("description"), optionalText(s->description)},
                       {QStringLiteral("isOkay"), s->isOkay()},
                       {QStringLiteral("isInHospital"), s->isInHospital()},
                       {QStringLiteral("isInJail"), s->isInJail()},
                       {QStringLiteral("timeRemaining"), s->timeRemaining(clock.now())}};
}

QJsonValue chainJson(const std::optional<Chain> &c, const AppState &state, const Clock &clock) {
    if (!c)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("current"), optionalInteger(c->current)},
                       {QStringLiteral("maximum"), optionalInteger(c->maximum)},
                       {QStringLiteral("isActive"), c->isActive()},
                       {QStringLiteral("isOnCooldown"), c->isOnCooldown()},
                       {QStringLiteral("timeoutRemaining"),
                        c->timeoutRemaining(state.lastFetchTime(), clock.now())}};
}

QJsonValue eventsJson(const TornResponse &data) {
    QJsonArray events;
    const auto recent = data.recentEvents();
    for (qsizetype i = 0; i < std::min<qsizetype>(5, recent.size()); ++i) {
        events.append(QJsonObject{{QStringLiteral("timestamp"), recent[i].timestamp},
                                  {QStringLiteral("text"), recent[i].cleanEvent()}});
    }
    return events;
}

QJsonValue moneyJson(const std::optional<MoneyData> &m) {
    if (!m)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("cash"), m->cash},
                       {QStringLiteral("vault"), m->vault},
                       {QStringLiteral("points"), m->points},
                       {QStringLiteral("tokens"), m->tokens},
                       {QStringLiteral("cayman"), m->cayman}};
}

QJsonValue statsJson(const std::optional<BattleStats> &s) {
    if (!s)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("strength"), s->strength},
                       {QStringLiteral("defense"), s->defense},
                       {QStringLiteral("speed"), s->speed},
                       {QStringLiteral("dexterity"), s->dexterity},
                       {QStringLiteral("total"), s->total}};
}

QJsonValue attacksJson(const std::optional<QList<AttackResult>> &attacks, qint64 userId) {
    if (!attacks)
        return QJsonValue::Null;
    QJsonArray list;
    for (const auto &a : *attacks) {
        list.append(
            QJsonObject{{QStringLiteral("code"), optionalText(a.code)},
                        {QStringLiteral("opponentName"), a.opponentName(userId)},
                        {QStringLiteral("opponentId"), optionalInteger(a.opponentId(userId))},
                        {QStringLiteral("result"), optionalText(a.result)},
                        {QStringLiteral("wasAttacker"), a.wasAttacker(userId)}});
    }
    return list;
}

QJsonValue factionJson(const std::optional<FactionData> &f) {
    if (!f)
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("name"), f->name},
        {QStringLiteral("factionId"), f->factionId},
        {QStringLiteral("respect"), f->respect},
        {QStringLiteral("chain"), QJsonObject{{QStringLiteral("current"), f->chain.current},
                                              {QStringLiteral("max"), f->chain.max},
                                              {QStringLiteral("timeout"), f->chain.timeout},
                                              {QStringLiteral("cooldown"), f->chain.cooldown}}}};
}

} // namespace

QJsonObject summarize(const AppState &state, const Clock &clock) {
    QJsonObject out;
    out.insert(QStringLiteral("errorMsg"), optionalText(state.errorMsg()));
    const auto &data = state.data();
    const qint64 userId = data && data->playerId ? *data->playerId : 0;
    out.insert(QStringLiteral("name"), data ? optionalText(data->name) : QJsonValue::Null);
    out.insert(QStringLiteral("playerId"),
               data ? optionalInteger(data->playerId) : QJsonValue::Null);
    out.insert(QStringLiteral("bars"), data ? barsJson(*data) : QJsonValue::Null);
    out.insert(QStringLiteral("cooldowns"),
               data ? cooldownsJson(data->cooldowns) : QJsonValue::Null);
    out.insert(QStringLiteral("travel"),
               data ? travelJson(data->travel, state, clock) : QJsonValue::Null);
    out.insert(QStringLiteral("status"), data ? statusJson(data->status, clock) : QJsonValue::Null);
    out.insert(QStringLiteral("chain"),
               data ? chainJson(data->chain, state, clock) : QJsonValue::Null);
    out.insert(QStringLiteral("unreadMessagesCount"),
               data ? QJsonValue(data->unreadMessagesCount()) : QJsonValue::Null);
    out.insert(QStringLiteral("recentEvents"), data ? eventsJson(*data) : QJsonValue::Null);
    out.insert(QStringLiteral("money"), moneyJson(state.moneyData()));
    out.insert(QStringLiteral("battleStats"), statsJson(state.battleStats()));
    out.insert(QStringLiteral("recentAttacks"), attacksJson(state.recentAttacks(), userId));
    out.insert(QStringLiteral("faction"), factionJson(state.factionData()));
    const MenuBarContent &label = state.menuBarContent();
    out.insert(QStringLiteral("menuBar"),
               QJsonObject{{QStringLiteral("text"), optionalText(label.text)},
                           {QStringLiteral("symbol"), optionalText(label.symbol)}});
    return out;
}

QString describe(const AppState &state) {
    QString text;
    QTextStream out(&text);
    const auto &data = state.data();
    if (!data) {
        out << "No data.\n";
        return text;
    }
    out << "Player: " << data->name.value_or(QStringLiteral("?")) << " ["
        << data->playerId.value_or(0) << "]\n";
    const auto bar = [&](const char *label, const std::optional<Bar> &b) {
        if (b)
            out << label << ": " << b->current << "/" << b->maximum << "\n";
    };
    bar("Energy", data->energy);
    bar("Nerve", data->nerve);
    bar("Happy", data->happy);
    bar("Life", data->life);
    if (data->status && data->status->description)
        out << "Status: " << *data->status->description << "\n";
    if (data->travel && data->travel->isTraveling()) {
        out << "Flying to " << data->travel->destination.value_or(QStringLiteral("?")) << ", "
            << state.travelSecondsRemaining() << " s left\n";
    }
    out << "Unread messages: " << data->unreadMessagesCount() << "\n";
    if (const auto &faction = state.factionData())
        out << "Faction: " << faction->name << "\n";
    const MenuBarContent &label = state.menuBarContent();
    out << "Menu bar: " << (label.text ? *label.text : *label.symbol) << "\n";
    return text;
}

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
    if (json) {
        QJsonObject summary = summarize(state, services.clock());
        summary.insert(QStringLiteral("keyNotice"),
                       keyNotice.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(keyNotice));
        std::fputs(QJsonDocument(summary).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        std::fputs(qUtf8Printable(describe(state)), stdout);
        if (!keyNotice.isEmpty())
            std::fprintf(stdout, "Key: %s\n", qUtf8Printable(keyNotice));
    }
    // A locked keyring is why there is no key: say so rather than ask for one.
    const bool locked = services.apiKeys().isKeyringLocked() && !state.hasApiKey();
    if (!applied)
        std::fprintf(stderr, "%s\n", qUtf8Printable(locked ? keyNotice : state.errorText()));
    return applied ? 0 : 1;
}

} // namespace quillmere::CheckCommand
