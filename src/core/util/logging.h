#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

namespace quillmere {

Q_DECLARE_LOGGING_CATEGORY(lcAppState)

// An address fit for a log line: the value of every `key` query item is masked.
QString redactedUrl(const QUrl &url);

} // namespace quillmere
