#include "app/singleinstance.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillmere {

namespace {

const QByteArray showCommand = QByteArrayLiteral("show\n");
// A running instance may still be starting up when a second launch knocks.
constexpr int answerWaitMs = 3000;
const QString socketName = QStringLiteral("quillmere.socket");

// What lstat() says about `path`; nullopt when there is nothing there.
std::optional<struct stat> statOf(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// A real folder of ours that nobody else may enter.
bool isPrivateFolder(const QString &path) {
    const auto info = statOf(path);
    return info && S_ISDIR(info->st_mode) && info->st_uid == ::geteuid() &&
           (info->st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Creates `path` as a 0700 folder, or tightens it when it is already ours.
bool makePrivateFolder(const QString &path) {
    if (!QDir().mkpath(path))
        return false;
    const auto info = statOf(path);
    if (!info || !S_ISDIR(info->st_mode) || info->st_uid != ::geteuid())
        return false;
    if ((info->st_mode & 0777) != 0700 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return false;
    return isPrivateFolder(path);
}

// A file in our folder that is not ours (or a link) was not left by a run of ours; the folder
// is ours, so it can go.
bool removeIfForeign(const QString &path) {
    const auto info = statOf(path);
    if (!info || (!S_ISLNK(info->st_mode) && info->st_uid == ::geteuid()))
        return true;
    qWarning("quillmere: removing %s, which another user left in our folder", qUtf8Printable(path));
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// The program file's name, without the mark the kernel adds once it was replaced on disk.
QString programName(const QString &exeLink) {
    QString target = QFile::symLinkTarget(exeLink);
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_lock(m_socketPath + QStringLiteral(".lock")) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath(const QString &loginRuntimeFolder) {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        runtime = loginRuntimeFolder.isEmpty()
                      ? QStringLiteral("/run/user/") + QString::number(::geteuid())
                      : loginRuntimeFolder;
    }
    if (isPrivateFolder(runtime))
        return runtime + QLatin1Char('/') + socketName;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/quillmere");
    if (!makePrivateFolder(folder)) {
        qWarning("quillmere: %s is not a folder of ours that only we can reach",
                 qUtf8Printable(folder));
        return {};
    }
    return folder + QLatin1Char('/') + socketName;
}

SingleInstance::Claim SingleInstance::claim() {
    if (m_socketPath.isEmpty() || !removeIfForeign(m_lock.fileName()))
        return Claim::failed;
    if (m_lock.tryLock(0))
        return Claim::claimed;
    if (m_lock.error() != QLockFile::LockFailedError)
        return Claim::failed;
    // QLockFile trusts any live process that bears the name written in the file. Only a
    // running copy of this program, of this user, counts; the lock of anything else is stale,
    // and removing it fails while its real holder still has it open.
    if (!holderIsRunningInstance() && m_lock.removeStaleLockFile() && m_lock.tryLock(0))
        return Claim::claimed;
    // Someone alive holds the lock: never start a second poller, even when it does not answer.
    askRunningInstanceToShow();
    return Claim::otherInstanceRunning;
}

bool SingleInstance::holderIsRunningInstance() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    // Whether a process on another machine runs cannot be told from here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    const QString process = QStringLiteral("/proc/") + QString::number(pid);
    const auto info = statOf(process);
    if (!info || info->st_uid != ::geteuid())
        return false;
    const QString name = programName(process + QStringLiteral("/exe"));
    return !name.isEmpty() && name == programName(QStringLiteral("/proc/self/exe"));
}

// Plain sockets: there may be no application object, and so no event loop, yet.
bool SingleInstance::askRunningInstanceToShow() const {
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const QDeadlineTimer deadline(answerWaitMs);
    while (!deadline.hasExpired()) {
        const auto info = statOf(m_socketPath);
        if (info && (!S_ISSOCK(info->st_mode) || info->st_uid != ::geteuid()))
            return false; // not the socket of a run of ours: say nothing to it
        if (info) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            bool sent = false;
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0) {
                ssize_t written = -1;
                do {
                    written = ::send(fd, showCommand.constData(), size_t(showCommand.size()),
                                     MSG_NOSIGNAL);
                } while (written < 0 && errno == EINTR);
                sent = written == showCommand.size();
            }
            ::close(fd);
            if (sent)
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

bool SingleInstance::listen() {
    if (m_server)
        return m_server->isListening();
    // We hold the lock, so a socket file left here belongs to a run that has ended.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().startsWith(showCommand.trimmed()))
                    Q_EMIT showRequested();
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace quillmere
