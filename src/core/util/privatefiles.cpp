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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere::privatefiles {

namespace {

constexpr QFile::Permissions filePermissions = QFile::ReadOwner | QFile::WriteOwner;

constexpr mode_t othersBits = S_IRWXG | S_IRWXO;

// A mode with group and others taken away and the owner given `wanted`.
mode_t narrowed(mode_t current, mode_t wanted) {
    return (current & 07777 & ~othersBits) | wanted;
}

// Only a real folder of ours that others are not meant to share: never one reached through a
// link, another user's (root may change any), or one with the sticky bit, as /tmp has. Opened
// without following links, so what is checked is what gets changed.
bool narrowOurFolder(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ours =
        ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & S_ISVTX) == 0;
    if (ours && (info.st_mode & othersBits) != 0)
        ::fchmod(fd, narrowed(info.st_mode, S_IRWXU));
    ::close(fd);
    return ours;
}

// A regular file of ours; links and other users' files are left alone.
void narrowOurFile(const QString &path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & othersBits) != 0)
        ::chmod(encoded.constData(), narrowed(info.st_mode, S_IRUSR | S_IWUSR));
}

} // namespace

bool ensureFolder(const QString &folder) {
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    // One that exists is left as it is: it may be shared, or chosen by the user. The store that
    // owns a folder narrows it itself (tightenFolder).
    if (QFileInfo(absolute).isDir())
        return true;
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
        if (!QDir().mkdir(each, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(each).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}

void tightenFolder(const QString &folder) {
    if (folder.isEmpty())
        return;
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    // The files of a folder that is not ours to narrow are not ours either.
    if (!narrowOurFolder(absolute))
        return;
    const QFileInfoList files =
        QDir(absolute).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QFileInfo &file : files)
        narrowOurFile(file.absoluteFilePath());
}

void restrictFile(const QString &file) {
    narrowOurFile(QFileInfo(file).absoluteFilePath());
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
