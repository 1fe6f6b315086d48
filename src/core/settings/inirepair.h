#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Line checks for a hand-edited INI file. Qt's reader reports few slips: an unclosed quote
// swallows every following line into one value, and stray bytes become keys, both without an
// error. These checks look at each line on its own, so one slip costs at most its own line.
namespace quillmere::inirepair {

// True when every line is blank, a comment, a section header or a key=value pair whose quotes
// are closed, the text is UTF-8, and each of `keys` sits in [General]: the shapes Qt writes.
bool looksSound(const QByteArray &ini, const QStringList &keys);

// A fresh [General] file holding only the sound lines that set one of `keys`.
QByteArray salvage(const QByteArray &ini, const QStringList &keys);

// The text with the value of every line that sets `key` blanked out, for copies that must not
// keep a secret.
QByteArray withoutValueOf(const QByteArray &ini, const QString &key);

} // namespace quillmere::inirepair
