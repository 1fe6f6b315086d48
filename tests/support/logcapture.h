#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quillmere {

// Every message logged while it lives, with its type and category; the handler it replaced is
// back when it goes. Optionally each message still reaches that handler too. One at a time.
class LogCapture {
public:
    struct Line {
        QtMsgType type = QtDebugMsg;
        QString category;
        QString text;
    };
    enum class PassOn { no, yes };

    explicit LogCapture(PassOn passOn = PassOn::no);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Line> &lines() const;
    // The texts alone, in order.
    QStringList texts() const;
    // "category: text" lines that contain `needle`.
    QStringList lines(const QString &needle) const;
    void clear();
};

} // namespace quillmere
