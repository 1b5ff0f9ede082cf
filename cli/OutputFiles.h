// Where the collector writes what it collected, and the writing.
#pragma once

#include "cli/Output.h"
#include "collect/Collection.h"
#include "core/Item.h"
#include "core/RunEnd.h"

#include <QString>

#include <cstdio>

// The rows in a format, to a file or standard output, and the analysis to a file of its own
// where one is asked for.
struct OutputFiles {
    QString format;
    QString path;
    QString analysisPath;
};

// Writes `text` as UTF-8 and flushes it.
void say(std::FILE* stream, const QString& text);

// Whether the run's end leaves something to write.
bool writesOutput(const RunEnd& end);
// Writes the rows and the analysis, or says why one could not be written; the exit status.
int writeOutput(const Collection& collection, const RunReport& report, const OutputFiles& to);
// Writes the ratings the library at `path` holds for `item` as a run over all their pages
// would have, leaving the file as it is; the exit status.
int writeStored(const QString& path, const Item& item, bool listAnonymous, const OutputFiles& to);
