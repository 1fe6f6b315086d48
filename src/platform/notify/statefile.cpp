#include "platform/notify/statefile.h"

#include "core/util/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillmere {

namespace {

constexpr QFileDevice::Permissions folderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The "User" flags describe the current user, not the file's mode.
constexpr QFileDevice::Permissions userFlags =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

void setMode(const QString &path, QFileDevice::Permissions mode) {
    if ((QFile::permissions(path) & ~userFlags) != mode && !QFile::setPermissions(path, mode))
        qCWarning(lcNotify) << "Cannot restrict the permissions of" << path;
}

} // namespace

bool StateFile::makeFolder(const QString &folder, QString *error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder ") + folder;
        return false;
    }
    setMode(folder, folderMode);
    return true;
}

bool StateFile::write(const QString &path, const QByteArray &bytes, QString *error) {
    if (!makeFolder(QFileInfo(path).absolutePath(), error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Before the rename, so the file is never visible with looser permissions.
    file.setPermissions(fileMode);
    file.write(bytes);
    if (!file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

void StateFile::tighten(const QString &path) {
    const QFileInfo info(path);
    if (info.dir().exists())
        setMode(info.absolutePath(), folderMode);
    if (info.exists())
        setMode(path, fileMode);
}

} // namespace quillmere
