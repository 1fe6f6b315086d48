#include "app/allocatorpolicy.h"
#include "app/checkcommand.h"
#include "app/guiapp.h"
#include "app/historycommand.h"
#include "app/processhardening.h"
#include "app/statuscommand.h"
#include "app/threadcaches.h"
#include "core/util/buildinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char *const usageLine =
    "Usage: quillmere [--check [--json] | --status [--json | --waybar] | --history [--days N] "
    "[--csv | --json] | --demo] [--verbose]";

struct Options {
    bool check = false;
    bool status = false;
    bool json = false;
    bool waybar = false;
    bool verbose = false;
    bool demo = false;
    bool history = false;
    bool csv = false;
    int days = 0;
};

// Options that Qt's application object reads itself (the session manager restarts us with
// -session; -platform, -display and the rest come from users and scripts). They are taken here
// only so they are not mistaken for typos; QApplication acts on them later.
QList<QCommandLineOption> qtOwnOptions() {
    QList<QCommandLineOption> options;
    const auto add = [&options](const char *name, bool takesValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        if (takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    };
    for (const char *name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name",
          "visual", "style", "stylesheet", "qmljsdebugger"})
        add(name, true);
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"})
        add(name, false);
    return options;
}

// The argument as it was typed ("--stauts", "-x"), for the unknown option `name`.
QString typedOption(const QStringList &arguments, const QString &name) {
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        const QString spelled = argument.section(QLatin1Char('='), 0, 0);
        qsizetype dashes = 0;
        while (dashes < spelled.size() && spelled.at(dashes) == QLatin1Char('-'))
            ++dashes;
        if (dashes > 0 && spelled.mid(dashes) == name)
            return spelled;
    }
    return QStringLiteral("--") + name;
}

[[noreturn]] void failWithUsage(const QString &message) {
    std::fprintf(stderr, "quillmere: %s\n%s\n", qUtf8Printable(message), usageLine);
    std::exit(2);
}

Options parseOptions(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillmere: a tray companion for Torn. Without options it starts the "
                       "tray app."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Run one refresh with your saved settings and key, print a summary and "
                       "exit (0 when a reply was applied, 1 otherwise)."));
    const QCommandLineOption status(
        QStringLiteral("status"),
        QStringLiteral("Print the running instance's state and exit (3 when none is running)."));
    const QCommandLineOption json(
        QStringLiteral("json"), QStringLiteral("With --check, --status or --history: print JSON."));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Print the recorded history (one row an hour) and exit. Reads the "
                       "database read-only, also while the app runs."));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QStringLiteral("With --history: only the last N days."),
                                  QStringLiteral("N"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("With --history: print CSV."));
    const QCommandLineOption waybar(QStringLiteral("waybar"),
                                    QStringLiteral("With --status: print one line for waybar."));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Run on built-in sample data: no key, no network, nothing saved."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Also print diagnostic lines."));
    parser.addOptions({check, status, json, waybar, verbose, demo, history, days, csv});
    parser.addOptions(qtOwnOptions());
    // Qt's own options are spelled with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(arguments)) {
        // A typo must fail in a script, not open a window.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            failWithUsage(QStringLiteral("unknown option '%1'")
                              .arg(typedOption(arguments, unknown.constFirst())));
        }
        failWithUsage(parser.errorText());
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    Options options{parser.isSet(check),   parser.isSet(status),  parser.isSet(json),
                    parser.isSet(waybar),  parser.isSet(verbose), parser.isSet(demo),
                    parser.isSet(history), parser.isSet(csv)};
    if (parser.isSet(days)) {
        const std::optional<int> parsedDays =
            quillmere::HistoryCommand::parseDays(parser.value(days));
        if (!parsedDays) {
            std::fputs("quillmere: --days takes a whole number of days from 1 up\n", stderr);
            std::exit(2);
        }
        options.days = *parsedDays;
    }
    return options;
}

} // namespace

int main(int argc, char **argv) {
#ifdef NDEBUG
    // Release builds only: a debug build is for debugging.
    if (!quillmere::keepMemoryFromOtherProcesses())
        std::fputs("quillmere: could not keep other programs out of this process's memory\n",
                   stderr);
#endif
    quillmere::AllocatorPolicy::applyAtStart();
    QCoreApplication::setApplicationName(QStringLiteral("quillmere"));
    QCoreApplication::setOrganizationName(QStringLiteral("quillmere"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The options are read before any application object exists, so `--check` never needs a
    // display. A throw-away core application gives the parser its name and version.
    Options options;
    {
        QCoreApplication parserApp(argc, argv);
        options = parseOptions(arguments);
    }

    // Info lines are opt-in (--verbose, or QT_LOGGING_RULES, which wins over this): the tray app
    // runs all day and would write several lines every poll.
    if (!options.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("com.quillmere.*.info=false"));
    if (options.check) {
        QCoreApplication app(argc, argv);
        return quillmere::CheckCommand::run(options.json);
    }
    if (options.history) {
        QCoreApplication app(argc, argv);
        using quillmere::HistoryCommand::Format;
        return quillmere::HistoryCommand::run({options.csv    ? Format::csv
                                               : options.json ? Format::json
                                                              : Format::table,
                                               options.days});
    }
    if (options.status) {
        QCoreApplication app(argc, argv);
        using quillmere::StatusCommand::Format;
        return quillmere::StatusCommand::run(options.waybar ? Format::waybar
                                             : options.json ? Format::json
                                                            : Format::summary);
    }
    // The app polls all day, and glibc's per-thread caches made its heap creep with every poll:
    // each thread keeps chunks it freed (the GUI thread frees every decoded reply, built on the
    // parse thread) out of the heap, uncoalesced and never trimmed, and hands them to its next
    // allocations, so long-lived objects settle among each poll's short-lived ones. Without the
    // caches the heap stays flat (scripts/probe measures it). The commands above exit soon.
    quillmere::ThreadCaches::restartWithoutThem(argv);
    return quillmere::runGuiApp(argc, argv, options.demo);
}
