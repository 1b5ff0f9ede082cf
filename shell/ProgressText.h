// What the status line says while a run reads pages.
#pragma once

#include "collect/CollectionRun.h"

#include <QString>

// The status of a run at `progress`, pausing `meanPauseSeconds` between pages on average: once
// the item's last page is known, the page of the pages, the ratings and the minutes left.
QString progressText(const CollectionRun::Progress& progress, double meanPauseSeconds);

// The status a run over pages leaves once it collected the item to its end.
QString collectedText(qint64 ratings);
