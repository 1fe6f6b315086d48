#pragma once

#include <QString>

#include <optional>

namespace quillmere {

// The case of an enumeration whose text value (its `toString`) is exactly `text`. Every
// enumeration with stored or displayed text values is read back through this one rule.
template <typename Cases>
auto enumFromText(const Cases &allCases, const QString &text)
    -> std::optional<std::decay_t<decltype(*std::begin(allCases))>> {
    for (const auto value : allCases) {
        if (toString(value) == text)
            return value;
    }
    return std::nullopt;
}

} // namespace quillmere
