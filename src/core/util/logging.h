#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

namespace quillmere {

Q_DECLARE_LOGGING_CATEGORY(lcAppState)
// One category per subsystem, all under "com.quillmere.", so one rule turns a whole area on.
Q_DECLARE_LOGGING_CATEGORY(lcRefresh)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcKeyring)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcNotify)
Q_DECLARE_LOGGING_CATEGORY(lcWatchlist)

// An address fit for a log line: the value of every `key` query item is masked.
QString redactedUrl(const QUrl &url);

// Text from outside (a server's error message, a reply excerpt, a transport error) made fit to
// show or log: every "key=..." value is masked, and so is each occurrence of `knownKey` when one
// is given, wherever the server echoed it, in any case and also with white space inside it.
QString redactedText(const QString &text, const QString &knownKey = QString());

// A server's own words as shown on a screen or in the status: redacted as above, then cut to
// `longestServerText` characters, so a huge error page never fills a row.
inline constexpr qsizetype longestServerText = 300;
QString shownServerText(const QString &text, const QString &knownKey = QString());

} // namespace quillmere
