#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The settings file's text, written by us rather than by QSettings, whose own save reports
// success after a short write. What Qt's INI reader reads from it is what was given: keys as
// QSettings names them ("key" in [General], "Section/key" elsewhere), values as it returns them
// (texts, lists of texts, bytes, and anything else as a @Variant).
namespace quillmere::iniencoding {

QByteArray encode(const QMap<QString, QVariant> &values);

} // namespace quillmere::iniencoding
