#include "app/checkcommand.h"
#include "app/guiapp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Options {
    bool check = false;
    bool json = false;
    bool verbose = false;
};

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
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("With --check: print one JSON object."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Also print diagnostic lines."));
    parser.addOptions({check, json, verbose});
    // parse() rather than process(): the GUI must accept Qt's own options (-session from the
    // session manager, -platform, -display), which QApplication takes out later.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const bool parsed = parser.parse(arguments);
    const bool onlyUnknownOptions = !parser.unknownOptionNames().isEmpty();
    if (!parsed && (!onlyUnknownOptions || parser.isSet(check))) {
        std::fprintf(stderr, "quillmere: %s\n", qUtf8Printable(parser.errorText()));
        std::exit(2);
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return {parser.isSet(check), parser.isSet(json), parser.isSet(verbose)};
}

} // namespace

int main(int argc, char **argv) {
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
    return quillmere::runGuiApp(argc, argv);
}
