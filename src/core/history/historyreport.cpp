#include "core/history/historyreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <array>

namespace quillmere::history {

namespace {

using Field = qint64 HistoryRow::*;

struct Column {
    const char *name;
    Field field;
};

constexpr std::array<Column, 12> columns{{
    {"strength", &HistoryRow::strength},
    {"defense", &HistoryRow::defense},
    {"speed", &HistoryRow::speed},
    {"dexterity", &HistoryRow::dexterity},
    {"total", &HistoryRow::total},
    {"cash", &HistoryRow::cash},
    {"vault", &HistoryRow::vault},
    {"points", &HistoryRow::points},
    {"energy_max", &HistoryRow::energyMaximum},
    {"nerve_max", &HistoryRow::nerveMaximum},
    {"happy_max", &HistoryRow::happyMaximum},
    {"life_max", &HistoryRow::lifeMaximum},
}};

QString timeText(const HistoryRow &row) {
    return row.time.toUTC().toString(Qt::ISODate);
}

} // namespace

QByteArray toCsv(const QList<HistoryRow> &rows) {
    QByteArray out = "time";
    for (const Column &column : columns)
        out += ',' + QByteArray(column.name);
    out += '\n';
    for (const HistoryRow &row : rows) {
        out += timeText(row).toLatin1();
        for (const Column &column : columns)
            out += ',' + QByteArray::number(row.*column.field);
        out += '\n';
    }
    return out;
}

QByteArray toJson(const QList<HistoryRow> &rows) {
    QJsonArray array;
    for (const HistoryRow &row : rows) {
        QJsonObject object{{QStringLiteral("time"), timeText(row)}};
        for (const Column &column : columns)
            object.insert(QLatin1String(column.name), row.*column.field);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray toTable(const QList<HistoryRow> &rows) {
    if (rows.isEmpty())
        return "No history yet.\n";
    QList<QStringList> cells;
    QStringList header{QStringLiteral("time")};
    for (const Column &column : columns)
        header.append(QLatin1String(column.name));
    cells.append(header);
    for (const HistoryRow &row : rows) {
        QStringList line{timeText(row)};
        for (const Column &column : columns)
            line.append(QString::number(row.*column.field));
        cells.append(line);
    }
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList &line : std::as_const(cells))
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    QByteArray out;
    for (const QStringList &line : std::as_const(cells)) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // The time reads left to right; the numbers line up on their last digit.
            text += i == 0 ? line[i].leftJustified(widths[i]) : line[i].rightJustified(widths[i]);
            if (i + 1 < line.size())
                text += QStringLiteral("  ");
        }
        out += text.toUtf8() + '\n';
    }
    return out;
}

} // namespace quillmere::history
