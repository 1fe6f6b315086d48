#include "core/settings/iniencoding.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

namespace quillmere::iniencoding {

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Letters, digits and a few marks stay; '/' separates groups; the rest is %XX or %UXXXX, as the
// reader decodes them.
QByteArray encodedKey(const QString &key) {
    QByteArray out;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '_' || u == '-' || u == '.') {
            out += char(u);
        } else if (u == '/') {
            out += '\\';
        } else if (u <= 0xFF) {
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        } else {
            out += "%U" + QByteArray::number(u, 16).rightJustified(4, '0').toUpper();
        }
    }
    return out;
}

bool needsQuotes(const QString &text) {
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == '"' || u == '\\' || u == ',' || u == ';' || u == '=' ||
            u == '#')
            return true;
    }
    return false;
}

// One text as the reader takes it back whole: plain where nothing in it means anything to the
// reader, else quoted with backslash escapes. A hex escape runs on while hex digits follow, so a
// digit after one is escaped too.
QByteArray encodedText(const QString &text, bool rawBytes = false) {
    if (!rawBytes && !needsQuotes(text))
        return text.toUtf8();
    QByteArray out("\"");
    bool afterHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A pair of surrogates is one character and goes out as one.
        if (!rawBytes && c.isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
            afterHex = false;
            continue;
        }
        const bool escapeAsHex =
            u < 0x20 || u == 0x7F || (rawBytes && u > 0x7F) || (afterHex && isHexDigit(c));
        afterHex = false;
        if (u == '"') {
            out += "\\\"";
        } else if (u == '\\') {
            out += "\\\\";
        } else if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else if (u == '\t') {
            out += "\\t";
        } else if (escapeAsHex) {
            out += "\\x" + QByteArray::number(u, 16);
            afterHex = true;
        } else {
            out += QString(c).toUtf8();
        }
    }
    return out + '"';
}

QByteArray encodedValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return "@Invalid()";
    case QMetaType::QString: {
        QString text = value.toString();
        // The reader takes a leading '@' for a type mark unless it is doubled.
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return encodedText(text);
    }
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.isEmpty())
            return "@Invalid()";
        // As Qt writes it: one text alone reads back as that text.
        if (list.size() == 1)
            return encodedValue(QVariant(list.first()));
        QByteArray out;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ", ";
            QString item = list[i];
            if (item.startsWith(QLatin1Char('@')))
                item.prepend(QLatin1Char('@'));
            out += encodedText(item);
        }
        return out;
    }
    case QMetaType::QByteArray:
        return encodedText(QStringLiteral("@ByteArray(") +
                               QString::fromLatin1(value.toByteArray()) + QLatin1Char(')'),
                           true);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toString().toUtf8();
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
        return encodedText(
            QStringLiteral("@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')'), true);
    }
    }
}

} // namespace

QByteArray encode(const QMap<QString, QVariant> &values) {
    // Section by section, [General] first, in the order the reader would list them.
    QMap<QString, QList<QPair<QString, QVariant>>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].append({it.key(), it.value()});
        else
            sections[it.key().left(slash)].append({it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        if (section.key().isEmpty())
            out += "[General]\n";
        else if (section.key() == QLatin1String("General"))
            out += "[%General]\n";
        else
            out += '[' + encodedKey(section.key()) + "]\n";
        for (const auto &[key, value] : section.value())
            out += encodedKey(key) + '=' + encodedValue(value) + '\n';
    }
    return out;
}

} // namespace quillmere::iniencoding
