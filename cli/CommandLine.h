// The collector's command line, read into plain options before anything runs.
#pragma once

#include "cli/Options.h"
#include "cli/OutputFiles.h"
#include "collect/CollectionRun.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CollectOptions {
    QString link;
    QString page = QStringLiteral("1");
    std::optional<PageRange> pages; // over pages, from --pages
    PauseRange pause;
    bool keepAnonymous = false;
    OutputFiles output;
    std::optional<QString> cookiesPath;
    bool noCookies = false;
    QString libraryPath;
    bool noLibrary = false;
    bool fromLibrary = false;
    bool newOnly = false;
    RatingSource source = RatingSource::Pages;
    std::optional<QString> appKey; // none: the window's setting
};

// The options, or the text to write to standard error and the exit status.
struct CommandLine {
    std::optional<CollectOptions> options;
    QString error;
    int status = 0;
};

// --help prints the help and ends the program.
CommandLine readCommandLine(const QStringList& arguments);
