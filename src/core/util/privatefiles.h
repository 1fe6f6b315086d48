#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Folders and files that hold the user's data are for the user alone: folders 0700, files 0600.
namespace quillmere::privatefiles {

// Creates `folder` and any missing parent as 0700 (as XDG asks for base folders a program
// creates). A folder that exists already is left as it is. False when it cannot be created.
bool ensureFolder(const QString &folder);

// Narrows an existing `folder` to 0700 and every regular file of ours directly in it to 0600,
// for the store whose own folder it is. Only a real folder of ours that others are not meant to
// share: a link, another user's folder, or one with the sticky bit (as /tmp) is left alone with
// everything in it. A missing folder is not created.
void tightenFolder(const QString &folder);

// Narrows one existing regular file of ours to 0600; links and other users' files are left alone.
void restrictFile(const QString &file);

// Why a write failed; `diskFull` when the file system or a size limit had no room for it.
struct WriteError {
    QString reason;
    bool diskFull = false;
};

// Replaces `path` atomically with `bytes`, 0600, creating its folder as above (an existing folder
// is not narrowed). The old file is
// replaced only once every byte has reached the new one, so a full disk keeps it whole. On
// failure gives false and, when `error` is given, the reason.
bool writeFile(const QString &path, const QByteArray &bytes, WriteError *error);
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Copies of one damaged file kept at most; older ones are removed.
inline constexpr int keptDamagedCopies = 5;

// Keeps `bytes`, the contents of a damaged `path`, beside it as PATH.damaged-<yyyyMMdd-HHmmss>
// (UTC at `now`; a second copy within one second gets "-2", and so on), so a later damage never
// destroys an earlier copy, and removes all but the newest keptDamagedCopies. The copy's path, or
// empty (with `error` saying why) when none was written; an empty `bytes` keeps nothing.
QString keepDamagedCopy(const QString &path, const QByteArray &bytes, const QDateTime &now,
                        QString *error = nullptr);

// The JSON object stored in `path`. Nothing when the file is absent (with `error` left empty) or
// cannot be read or is not an object (with `error` saying why).
std::optional<QJsonObject> readJsonObject(const QString &path, QString *error);
// The JSON object `bytes` hold; nothing, with `error` saying why, when they hold none.
std::optional<QJsonObject> parseJsonObject(const QByteArray &bytes, QString *error);

} // namespace quillmere::privatefiles
