#pragma once

#include "core/util/privatefiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace quillmere {

// A file a store reads at start and saves over as it changes. One that is there but cannot be
// read (no permission, a folder in its place, a read error) may hold all the user had, so from
// then on its saves are held for the run: the store's changes last until Quillmere quits, and
// the file stays as it is for the user to mend.
class StoredFile {
public:
    // `label` is what the user calls its contents ("watchlist"); `category` is where the one log
    // line about a held file goes.
    StoredFile(QString path, QString label, const QLoggingCategory &category);

    // The whole file; nothing when it is absent or cannot be read (then isHeld(), and the log
    // says so once).
    std::optional<QByteArray> read();

    // The file as a JSON object. Nothing when it is absent, held, or not a JSON object; a damaged
    // one is kept as a dated copy (the next save replaces it). `error` gets why, and stays empty
    // for an absent file; `bytes`, when given, what was read.
    std::optional<QJsonObject> readObject(const QDateTime &now, QString *error,
                                          QByteArray *bytes = nullptr);
    // Keeps what was read beside the file under a dated name, and says so in the log.
    void keepDamagedCopy(const QByteArray &bytes, const QDateTime &now, const QString &why) const;

    // Saves `bytes` in its place as privatefiles::writeFile does. While held nothing is written
    // and it gives true: the hold was said when the file was read (first, if it never was).
    bool write(const QByteArray &bytes, privatefiles::WriteError *error);
    bool write(const QByteArray &bytes, QString *error = nullptr);

    bool isHeld() const { return !m_unreadable.isEmpty(); }
    // Why it could not be read ("it is a folder", "Permission denied"); empty when it could.
    QString unreadableReason() const { return m_unreadable; }
    // For the settings screen while held; empty otherwise.
    QString heldNotice() const;

    QString path() const { return m_path; }
    QString label() const { return m_label; }

private:
    QString m_path;
    QString m_label;
    const QLoggingCategory *m_category;
    QString m_unreadable;
    bool m_read = false;
};

} // namespace quillmere
