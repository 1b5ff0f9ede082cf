// What vantor-collect writes: the rows as TSV, or one JSON object for the run.
#pragma once

#include "collect/CollectionRun.h"

#include <QList>
#include <QString>

#include <optional>

// Everything a run collected, over one page or many.
struct Collected {
    CollectionRun::Item item;
    QList<ResultRow> rows; // list order
    qint64 good = 0, neutral = 0, bad = 0;
    QString buyerNames; // CR LF + nickname entries, in page order

    // A run over many pages.
    bool overPages = false;
    qint64 firstPage = 0, lastPage = 0; // pages whose rows were added; 0 when none was
    bool lastPageReached = false;
    std::optional<QString> advice;
    std::optional<qint64> stoppedAt;
};

QString tsv(const Collected& collected);
QString jsonDocument(const Collected& collected);
