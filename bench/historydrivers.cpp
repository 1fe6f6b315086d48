// For scripts/probe --sqlite-drivers: what keeping the history costs a Qt Widgets process, through
// SQLite's C library (the store the app uses) or through Qt SQL's SQLite driver doing the same
// work. A bare window (or, for the tray, no window) writes a few rows as the app writes its
// hourly row, reads them back, trims the heap as the app does after a poll, and then idles for
// the measurement.
//
// Usage: quillmere_historydrivers none|c|qt window|hidden FILE
#include "core/history/historyrow.h"
#include "platform/history/sqlitehistorystore.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <cstdio>
#include <malloc.h>

using namespace quillmere;

namespace {

constexpr int rowsWritten = 3;

HistoryRow sampleRow(int hour) {
    HistoryRow row;
    row.time = QDateTime::fromSecsSinceEpoch(1'700'000'000 + 3600 * hour, Qt::UTC);
    row.strength = 1000 + hour;
    row.defense = 900;
    row.speed = 800;
    row.dexterity = 700;
    row.total = 3400 + hour;
    row.cash = 5'000'000;
    row.vault = 1'000'000;
    row.points = 40;
    row.energyMaximum = 150;
    row.nerveMaximum = 60;
    row.happyMaximum = 5025;
    row.lifeMaximum = 1181;
    return row;
}

bool writeWithCLibrary(const QString &file, const HistoryRow &row) {
    SqliteHistoryStore store(file);
    const QDateTime keepSince = row.time.addDays(-90);
    return store.append(row, keepSince) && store.lastRowTime() &&
           store.rowsSince(row.time.addDays(-30)).has_value();
}

// The store's work, statement for statement, with one connection opened and closed per call.
bool writeWithQtDriver(const QString &file, const HistoryRow &row) {
    const QString name = QStringLiteral("history");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral("PRAGMA cache_size=-64")) &&
                 query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                 query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
                 query.exec(QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS samples (time INTEGER PRIMARY KEY,"
                     " strength INTEGER NOT NULL, defense INTEGER NOT NULL,"
                     " speed INTEGER NOT NULL, dexterity INTEGER NOT NULL,"
                     " total INTEGER NOT NULL, cash INTEGER NOT NULL, vault INTEGER NOT NULL,"
                     " points INTEGER NOT NULL, energy_max INTEGER NOT NULL,"
                     " nerve_max INTEGER NOT NULL, happy_max INTEGER NOT NULL,"
                     " life_max INTEGER NOT NULL)")) &&
                 query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (ok) {
                ok = query.prepare(QStringLiteral(
                    "INSERT OR REPLACE INTO samples VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
                for (const qint64 value :
                     {row.time.toSecsSinceEpoch(), row.strength, row.defense, row.speed,
                      row.dexterity, row.total, row.cash, row.vault, row.points, row.energyMaximum,
                      row.nerveMaximum, row.happyMaximum, row.lifeMaximum})
                    query.addBindValue(value);
                ok = ok && query.exec();
                ok = ok && query.prepare(QStringLiteral("DELETE FROM samples WHERE time < ?"));
                query.addBindValue(row.time.addDays(-90).toSecsSinceEpoch());
                ok = ok && query.exec() && query.exec(QStringLiteral("COMMIT"));
            }
            ok = ok && query.exec(QStringLiteral("SELECT max(time) FROM samples")) && query.next();
            ok = ok && query.prepare(
                           QStringLiteral("SELECT * FROM samples WHERE time >= ? ORDER BY time"));
            query.addBindValue(row.time.addDays(-30).toSecsSinceEpoch());
            ok = ok && query.exec();
            while (ok && query.next()) {
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s none|c|qt window|hidden FILE\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const bool shown = QString::fromLocal8Bit(argv[2]) == QStringLiteral("window");
    const QString file = QString::fromLocal8Bit(argv[3]);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt Widgets window"), &window));
    window.resize(320, 480);
    if (shown)
        window.show();

    int written = 0;
    QTimer writes;
    writes.setInterval(100);
    QObject::connect(&writes, &QTimer::timeout, &app, [&] {
        bool ok = true;
        if (mode == QStringLiteral("c"))
            ok = writeWithCLibrary(file, sampleRow(written));
        else if (mode == QStringLiteral("qt"))
            ok = writeWithQtDriver(file, sampleRow(written));
        malloc_trim(0);
        if (!ok) {
            std::fprintf(stderr, "history write failed (%s)\n", qPrintable(mode));
            app.exit(1);
            return;
        }
        if (++written == rowsWritten) {
            writes.stop();
            std::printf("written\n");
            std::fflush(stdout);
        }
    });
    writes.start();
    return app.exec();
}
