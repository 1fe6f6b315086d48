#include "core/settings/inirepair.h"

#include <QList>
#include <QStringDecoder>

namespace quillmere::inirepair {

namespace {

enum class LineKind { blank, section, pair, broken };

QList<QByteArray> linesOf(const QByteArray &ini) {
    // Some editors start a UTF-8 file with a byte-order mark; Qt's reader skips it too.
    const QByteArray bom("\xEF\xBB\xBF");
    QList<QByteArray> lines = (ini.startsWith(bom) ? ini.mid(bom.size()) : ini).split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

bool isUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    static_cast<void>(QString(decoder.decode(bytes)));
    return !decoder.hasError();
}

// Quotes outside a backslash escape must pair up on the line.
bool quotesClosed(const QByteArray &line) {
    bool open = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            open = !open;
    }
    return !open;
}

LineKind kindOf(const QByteArray &line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
        return LineKind::blank;
    if (!isUtf8(trimmed) || !quotesClosed(trimmed))
        return LineKind::broken;
    if (trimmed.startsWith('[')) {
        const QByteArray name = trimmed.mid(1, trimmed.size() - 2);
        const bool named =
            trimmed.endsWith(']') && !name.isEmpty() && !name.contains('[') && !name.contains(']');
        return named ? LineKind::section : LineKind::broken;
    }
    const qsizetype equals = trimmed.indexOf('=');
    return equals > 0 ? LineKind::pair : LineKind::broken;
}

QString keyOf(const QByteArray &line) {
    const QByteArray trimmed = line.trimmed();
    return QString::fromUtf8(trimmed.left(trimmed.indexOf('=')).trimmed());
}

} // namespace

bool looksSound(const QByteArray &ini, const QStringList &keys) {
    const QList<QByteArray> lines = linesOf(ini);
    bool inGeneral = true;
    for (const QByteArray &line : lines) {
        switch (kindOf(line)) {
        case LineKind::broken:
            return false;
        case LineKind::section:
            inGeneral = line.trimmed() == "[General]";
            break;
        case LineKind::pair:
            // Under another header Qt reads the key as "Section/key", so it would silently be lost.
            if (!inGeneral && keys.contains(keyOf(line)))
                return false;
            break;
        case LineKind::blank:
            break;
        }
    }
    return true;
}

QByteArray salvage(const QByteArray &ini, const QStringList &keys) {
    QByteArray out("[General]\n");
    const QList<QByteArray> lines = linesOf(ini);
    for (const QByteArray &line : lines) {
        if (kindOf(line) == LineKind::pair && keys.contains(keyOf(line)))
            out += line.trimmed() + '\n';
    }
    return out;
}

QByteArray withoutValueOf(const QByteArray &ini, const QString &key) {
    QList<QByteArray> lines = ini.split('\n');
    for (QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && QString::fromUtf8(line.left(equals).trimmed()) == key)
            line = line.left(equals + 1);
    }
    return lines.join('\n');
}

} // namespace quillmere::inirepair
