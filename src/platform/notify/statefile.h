#pragma once

#include <QByteArray>
#include <QString>

namespace quillmere {

// Files in the state folder hold what the player was told and when they fly: readable by the
// user alone. The folder is 0700 and every file 0600, also when they were made looser before.
class StateFile {
public:
    // Writes `bytes` to `path` at once or not at all, making its folder if needed. False with
    // `error` set when that failed.
    static bool write(const QString &path, const QByteArray &bytes, QString *error);
    // Tightens the folder of `path` and the file itself, where they exist.
    static void tighten(const QString &path);
    // Creates `folder` and its parents; our own folder is tightened, the parents are left alone.
    static bool makeFolder(const QString &folder, QString *error);
};

} // namespace quillmere
