#include "core/model/appfeedbackstate.h"

#include "core/util/jsonfieldreader.h"
#include "core/util/referencedate.h"

namespace quillmere {

QJsonObject toJson(const AppFeedbackState &state) {
    QJsonObject object;
    object.insert(QLatin1String("firstLaunchDate"), toReferenceSeconds(state.firstLaunchDate));
    object.insert(QLatin1String("hasResponded"), state.hasResponded);
    object.insert(QLatin1String("dismissCount"), state.dismissCount);
    if (state.lastDismissedDate)
        object.insert(QLatin1String("lastDismissedDate"),
                      toReferenceSeconds(*state.lastDismissedDate));
    return object;
}

std::optional<AppFeedbackState> decodeAppFeedbackState(const QJsonObject &object) {
    JsonFieldReader reader(object);
    AppFeedbackState state;
    state.firstLaunchDate = reader.instant(QLatin1String("firstLaunchDate"));
    state.hasResponded = reader.boolean(QLatin1String("hasResponded"));
    state.dismissCount = reader.integer(QLatin1String("dismissCount"));
    state.lastDismissedDate = reader.optionalInstant(QLatin1String("lastDismissedDate"));
    if (!reader.ok())
        return std::nullopt;
    return state;
}

QByteArray encodeAppFeedbackState(const AppFeedbackState &state) {
    return QJsonDocument(toJson(state)).toJson(QJsonDocument::Indented);
}

std::optional<AppFeedbackState> decodeAppFeedbackState(const QByteArray &json) {
    const auto object = parseJsonObject(json);
    if (!object)
        return std::nullopt;
    return decodeAppFeedbackState(*object);
}

} // namespace quillmere
