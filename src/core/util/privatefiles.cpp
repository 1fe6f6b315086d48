#include "core/util/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace quillmere::privatefiles {

namespace {

constexpr QFile::Permissions folderPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions filePermissions = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions othersMask = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Acts only when others can reach the path, so a mode the user chose stricter stays as it is.
void narrow(const QString &path, QFile::Permissions wanted) {
    const QFile::Permissions current = QFile::permissions(path);
    if (current & othersMask)
        QFile::setPermissions(path, (current & ~othersMask) | wanted);
}

} // namespace

bool ensureFolder(const QString &folder) {
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(absolute).isDir()) {
        narrow(absolute, folderPermissions);
        return true;
    }
    // Create from the outermost missing folder inwards, each one private from the start.
    QStringList missing;
    QString path = absolute;
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString &each : std::as_const(missing)) {
        if (!QDir().mkdir(each, folderPermissions) && !QFileInfo(each).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}

void tightenFolder(const QString &folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return;
    narrow(info.absoluteFilePath(), folderPermissions);
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QFileInfo &file : files)
        narrow(file.absoluteFilePath(), filePermissions);
}

void restrictFile(const QString &file) {
    const QFileInfo info(file);
    if (info.isFile() && !info.isSymLink())
        narrow(info.absoluteFilePath(), filePermissions);
}

bool writeFile(const QString &path, const QByteArray &bytes, WriteError *error) {
    const auto failed = [error](const QString &reason, int code) {
        if (error)
            *error = {reason, code == ENOSPC || code == EDQUOT || code == EFBIG};
        return false;
    };
    if (!ensureFolder(QFileInfo(path).absolutePath()))
        return failed(QStringLiteral("cannot create the folder"), errno);
    QSaveFile file(path);
    // Unbuffered, so a write the disk refuses fails here rather than in a flush that commit()
    // does not check before it renames.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString(), errno);
    // The temporary file is private before any byte reaches it.
    file.setPermissions(filePermissions);
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const int code = errno;
        file.cancelWriting();
        return failed(code ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString(),
                      code);
    }
    // Some file systems only find out at sync that the bytes have no room.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const int code = errno;
        file.cancelWriting();
        return failed(QString::fromLocal8Bit(std::strerror(code)), code);
    }
    if (!file.commit())
        return failed(file.errorString(), errno);
    restrictFile(path);
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error) {
    WriteError failure;
    if (writeFile(path, bytes, &failure))
        return true;
    if (error)
        *error = failure.reason;
    return false;
}

QString keepDamagedCopy(const QString &path, const QByteArray &bytes, const QDateTime &now,
                        QString *error) {
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("nothing to keep");
        return {};
    }
    const QString stamped = path + QStringLiteral(".damaged-") +
                            now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QFileInfo original(path);
    const QDir folder = original.absoluteDir();
    const qsizetype stampAt = original.fileName().size() + qsizetype(sizeof ".damaged-") - 1;
    // "yyyyMMdd-HHmmss", then the number of the copy within that second (the first has none).
    const auto order = [stampAt](const QString &name) {
        return std::pair(name.mid(stampAt, 15), std::max(1, name.mid(stampAt + 16).toInt()));
    };
    const QString copyPrefix = original.fileName() + QStringLiteral(".damaged-");
    const auto existing = [&] {
        // A plain prefix test: a name filter would compile a regular expression at every call.
        QStringList copies = folder.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        copies.removeIf(
            [&copyPrefix](const QString &name) { return !name.startsWith(copyPrefix); });
        std::sort(copies.begin(), copies.end(),
                  [&order](const QString &a, const QString &b) { return order(a) < order(b); });
        return copies;
    };
    QStringList copies = existing();
    // Numbered after every copy already kept from the same second.
    const QString stampedName = QFileInfo(stamped).fileName();
    int number = 0;
    for (const QString &name : std::as_const(copies)) {
        if (name == stampedName || name.startsWith(stampedName + QLatin1Char('-')))
            number = std::max(number, order(name).second);
    }
    const QString copy =
        number == 0 ? stamped : stamped + QLatin1Char('-') + QString::number(number + 1);
    if (!writeFile(copy, bytes, error))
        return {};
    copies = existing();
    while (copies.size() > keptDamagedCopies)
        QFile::remove(folder.filePath(copies.takeFirst()));
    return copy;
}

std::optional<QJsonObject> readJsonObject(const QString &path, QString *error) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return parseJsonObject(file.readAll(), error);
}

std::optional<QJsonObject> parseJsonObject(const QByteArray &bytes, QString *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

} // namespace quillmere::privatefiles
