#include "core/model/appfeedbackstate.h"

#include "core/model/jsonread.h"
#include "core/util/referencedate.h"

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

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
    using namespace jsonread;
    AppFeedbackState state;
    if (!readRequiredInstant(object, "firstLaunchDate"_L1, state.firstLaunchDate, nullptr) ||
        !readRequired(object, "hasResponded"_L1, state.hasResponded, nullptr) ||
        !readRequired(object, "dismissCount"_L1, state.dismissCount, nullptr) ||
        !readOptionalInstant(object, "lastDismissedDate"_L1, state.lastDismissedDate, nullptr))
        return std::nullopt;
    return state;
}

QByteArray encodeAppFeedbackState(const AppFeedbackState &state) {
    return QJsonDocument(toJson(state)).toJson(QJsonDocument::Indented);
}

std::optional<AppFeedbackState> decodeAppFeedbackState(const QByteArray &json) {
    const auto object = jsonread::parseObject(json);
    if (!object)
        return std::nullopt;
    return decodeAppFeedbackState(*object);
}

} // namespace quillmere
