#include "core/util/storedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillmere {

StoredFile::StoredFile(QString path, QString label, const QLoggingCategory &category)
    : m_path(std::move(path))
    , m_label(std::move(label))
    , m_category(&category) {}

std::optional<QByteArray> StoredFile::read() {
    m_read = true;
    const QFileInfo info(m_path);
    if (!info.exists())
        return std::nullopt;
    QString why;
    QByteArray bytes;
    QFile file(m_path);
    if (info.isDir()) {
        why = QCoreApplication::translate("StoredFile", "it is a folder");
    } else if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        bytes = file.readAll();
        // readAll() gives what it got before an I/O error and keeps the error for us.
        if (file.error() != QFileDevice::NoError)
            why = file.errorString();
    }
    if (why.isEmpty())
        return bytes;
    // Said once: a second read of a held file changes nothing.
    if (m_unreadable.isEmpty())
        qCWarning(*m_category,
                  "Could not read the %s file %s (%s); it is left as it is and nothing is saved "
                  "over it until Quillmere quits",
                  qUtf8Printable(m_label), qUtf8Printable(m_path), qUtf8Printable(why));
    m_unreadable = why;
    return std::nullopt;
}

std::optional<QJsonObject> StoredFile::readObject(const QDateTime &now, QString *error,
                                                  QByteArray *bytes) {
    const std::optional<QByteArray> read = this->read();
    if (!read) {
        *error = m_unreadable;
        return std::nullopt;
    }
    if (bytes)
        *bytes = *read;
    std::optional<QJsonObject> object = privatefiles::parseJsonObject(*read, error);
    if (!object)
        keepDamagedCopy(*read, now, *error);
    return object;
}

void StoredFile::keepDamagedCopy(const QByteArray &bytes, const QDateTime &now,
                                 const QString &why) const {
    const QString copy = privatefiles::keepDamagedCopy(m_path, bytes, now);
    qCWarning(*m_category, "%s could not be read (%s)%s%s", qUtf8Printable(m_path),
              qUtf8Printable(why), copy.isEmpty() ? "" : "; a copy was kept at ",
              qUtf8Printable(copy));
}

bool StoredFile::write(const QByteArray &bytes, privatefiles::WriteError *error) {
    // A store that saves before it ever read finds out first.
    if (!m_read)
        read();
    if (isHeld())
        return true;
    return privatefiles::writeFile(m_path, bytes, error);
}

bool StoredFile::write(const QByteArray &bytes, QString *error) {
    // A store that saves before it ever read finds out first.
    if (!m_read)
        read();
    if (isHeld())
        return true;
    return privatefiles::writeFile(m_path, bytes, error);
}

QString StoredFile::heldNotice() const {
    if (!isHeld())
        return {};
    return QCoreApplication::translate("StoredFile",
                                       "Could not read your %1 file %2: %3. It is left as it is, "
                                       "and changes last until Quillmere quits.")
        .arg(m_label, QDir::toNativeSeparators(m_path), m_unreadable);
}

} // namespace quillmere
