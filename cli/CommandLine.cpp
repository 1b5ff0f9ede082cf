/*
 * Reads the collector's arguments with QCommandLineParser into a CommandLine: either filled
 * CollectOptions with status Finished, or an error text with status Refused. The checks run in
 * stages. Parser errors come first, then --help, which ends the program. Next, a badly written
 * page or page range gets its own message. Finally, one combined test of every other option
 * conflict answers with the whole help text. Only when all of these pass are the values copied
 * into CollectOptions.
 */
#include "cli/CommandLine.h"

#include "cli/ExitStatus.h"
#include "collect/Messages.h"
#include "library/Library.h"

#include <QCommandLineParser>

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Collects the buyer ratings of a Taobao or Tmall item: one rating page, "
                       "or a range of pages."));
    parser.addHelpOption();
    // The default "1" makes parser.value(page) return "1" when --page is absent, while isSet(page)
    // stays false; the conflict checks below therefore use isSet, not the value.
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Rating page to collect (default 1)."),
                                  QStringLiteral("TEXT"), QStringLiteral("1"));
    const QCommandLineOption pages(
        QStringLiteral("pages"),
        QStringLiteral("Pages A to B, or from A to the item's last page (A-)."),
        QStringLiteral("A-B|A-"));
    // The description and the default value are built from the same two constants so they always
    // agree; the "0" form is read by parsePauseRange.
    const QCommandLineOption delay(
        QStringLiteral("delay"),
        QStringLiteral("Pause between pages in seconds, MIN-MAX (default %1-%2; 0: none).")
            .arg(pauserange::DefaultMinSeconds)
            .arg(pauserange::DefaultMaxSeconds),
        QStringLiteral("MIN-MAX"),
        QStringLiteral("%1-%2")
            .arg(pauserange::DefaultMinSeconds)
            .arg(pauserange::DefaultMaxSeconds));
    const QCommandLineOption keepAnonymous(QStringLiteral("keep-anonymous"),
                                           QStringLiteral("Keep the rows of anonymous buyers."));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Output format: tsv (default), json, csv, or xlsx (needs --output)."),
        QStringLiteral("tsv|json|csv|xlsx"), QStringLiteral("tsv"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write to FILE instead of standard output."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption cookies(
        QStringLiteral("cookies"),
        QStringLiteral("The login session: a cookies.txt file, or a file holding the Cookie "
                       "header of a logged-in browser. Without it, the one the window keeps."),
        QStringLiteral("FILE"));
    const QCommandLineOption noCookies(QStringLiteral("no-cookies"),
                                       QStringLiteral("Send no login session."));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("The ratings library to save the run to, instead of the window's."),
        QStringLiteral("FILE"));
    const QCommandLineOption noDb(QStringLiteral("no-db"),
                                  QStringLiteral("Save the run to no ratings library."));
    const QCommandLineOption fromDb(
        QStringLiteral("from-db"),
        QStringLiteral("Write the ratings the library holds for the item, fetching nothing."));
    const QCommandLineOption newOnly(
        QStringLiteral("new-only"),
        QStringLiteral("With --pages: stop after the first page whose ratings the library holds "
                       "all."));
    const QCommandLineOption analysisFile(
        QStringLiteral("analysis"),
        QStringLiteral("Also write the ratings' figures to FILE as JSON: the grades per month, "
                       "the most rated variants, and the terms neutral and bad ratings use more "
                       "than good ones."),
        QStringLiteral("FILE"));
    const QCommandLineOption source(
        QStringLiteral("source"),
        QStringLiteral("Where the ratings are read: pages, the item's rating pages (default), or "
                       "api, the marketplace's signed rating API, which needs a login session."),
        QStringLiteral("pages|api"), QStringLiteral("pages"));
    const QCommandLineOption appKey(
        QStringLiteral("app-key"),
        QStringLiteral("The rating API's app key (default: the window's setting, else the one "
                       "the marketplace's pages publish)."),
        QStringLiteral("KEY"));
    // Each option must be added here before isSet() or value() can report it.
    parser.addOptions({page, pages, delay, keepAnonymous, format, output, analysisFile, cookies,
                       noCookies, db, noDb, fromDb, newOnly, source, appKey});
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("The item link."));

    CommandLine line;
    // The status starts as Refused so every early return reports a refusal; only the final step
    // switches it to Finished.
    line.status = Refused;
    // parse() rather than process(), so an unknown or malformed option leaves its text in
    // line.error for the caller instead of the parser ending the program.
    if (!parser.parse(arguments)) {
        line.error = parser.errorText() + u'\n';
        return line;
    }
    // showHelp() prints the help and exits the process with Finished (0); it does not return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Finished);
    // A page the window's page box would refuse: its message, then the page at fault.
    const QString pageRefused = parser.isSet(pages)  ? pageRangeRefusal(parser.value(pages))
                                : parser.isSet(page) ? pageRefusal(parser.value(page))
                                                     : QString();
    // The refusal is prefixed with the shared not-a-number text. Example: --page 0 gives that
    // text, a space, then "page "0" refused: ...". When both --pages and --page are set, only the
    // range is checked here; the conflict itself is refused below.
    if (!pageRefused.isEmpty()) {
        line.error = texts::NotANumber + u' ' + pageRefused + u'\n';
        return line;
    }
    const QString formatName = parser.value(format);
    const bool overPages = parser.isSet(pages);
    const std::optional<PageRange> range =
        overPages ? parsePageRange(parser.value(pages)) : std::nullopt;
    // --delay always has a value, through its default, so an empty result can only mean the given
    // text was unreadable.
    const std::optional<PauseRange> pause = parsePauseRange(parser.value(delay));
    static const QStringList formats = {QStringLiteral("tsv"), QStringLiteral("json"),
                                        QStringLiteral("csv"), QStringLiteral("xlsx")};
    // Built before the check because the xlsx and analysis conditions read its paths.
    const OutputFiles outputFiles{formatName, parser.value(output), parser.value(analysisFile)};
    // Any of these sends the help text. The conditions are: not exactly one LINK; an unknown
    // format; --page together with --pages; xlsx without --output; an empty --analysis; cookies
    // with no-cookies; db with no-db; from-db with no-db, --pages or --page; new-only without
    // --pages or with no-db; a source other than pages or api; an empty app key.
    if (parser.positionalArguments().size() != 1 || !formats.contains(formatName) ||
        (overPages && !range) || !pause || (overPages && parser.isSet(page)) ||
        (formatName == u"xlsx" && outputFiles.path.isEmpty()) ||
        (parser.isSet(analysisFile) && outputFiles.analysisPath.isEmpty()) ||
        (parser.isSet(cookies) && parser.isSet(noCookies)) ||
        (parser.isSet(db) && parser.isSet(noDb)) ||
        (parser.isSet(fromDb) && (parser.isSet(noDb) || overPages || parser.isSet(page))) ||
        (parser.isSet(newOnly) && (!overPages || parser.isSet(noDb))) ||
        (parser.value(source) != u"pages" && parser.value(source) != u"api") ||
        (parser.isSet(appKey) && parser.value(appKey).isEmpty())) {
        line.error = parser.helpText();
        return line;
    }
    CollectOptions options;
    options.link = parser.positionalArguments().first();
    // Copied as text, even its default, also when --pages is in use.
    options.page = parser.value(page);
    options.pages = range;
    options.pause = *pause;
    options.keepAnonymous = parser.isSet(keepAnonymous);
    options.output = outputFiles;
    if (parser.isSet(cookies))
        options.cookiesPath = parser.value(cookies);
    options.noCookies = parser.isSet(noCookies);
    // The default library path is filled in even under --no-db; the noLibrary flag, not an empty
    // path, says that no library is used.
    options.libraryPath = parser.isSet(db) ? parser.value(db) : Library::defaultPath();
    options.noLibrary = parser.isSet(noDb);
    options.fromLibrary = parser.isSet(fromDb);
    options.newOnly = parser.isSet(newOnly);
    // The source was already limited to pages or api, so anything but "api" means pages.
    options.source = parser.value(source) == u"api" ? RatingSource::Api : RatingSource::Pages;
    // Left empty when --app-key is absent, which means the window's setting is used.
    if (parser.isSet(appKey))
        options.appKey = parser.value(appKey);
    line.options = options;
    line.status = Finished;
    return line;
}
