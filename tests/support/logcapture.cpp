#include "support/logcapture.h"

namespace quillmere {

namespace {

struct Capture {
    QList<LogCapture::Line> lines;
    QtMessageHandler previous = nullptr;
    bool passOn = false;
};

Capture &capture() {
    static Capture instance;
    return instance;
}

void record(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    Capture &c = capture();
    c.lines.append({type, QString::fromLatin1(context.category), text});
    if (c.passOn && c.previous)
        c.previous(type, context, text);
}

} // namespace

LogCapture::LogCapture(PassOn passOn) {
    capture().lines.clear();
    capture().passOn = passOn == PassOn::yes;
    capture().previous = qInstallMessageHandler(record);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(capture().previous);
    capture().previous = nullptr;
}

const QList<LogCapture::Line> &LogCapture::lines() const {
    return capture().lines;
}

QStringList LogCapture::texts() const {
    QStringList all;
    for (const Line &line : capture().lines)
        all.append(line.text);
    return all;
}

QStringList LogCapture::lines(const QString &needle) const {
    QStringList found;
    for (const Line &line : capture().lines) {
        const QString full = line.category + QStringLiteral(": ") + line.text;
        if (full.contains(needle))
            found.append(full);
    }
    return found;
}

void LogCapture::clear() {
    capture().lines.clear();
}

} // namespace quillmere
