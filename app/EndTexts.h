// What the window and the collector say of a run's end.
#pragma once

#include "core/RunEnd.h"

#include <QString>

// The message (none where empty) and the status line (unchanged where empty).
struct EndTexts {
    QString message;
    QString status;
};

EndTexts endTexts(const RunEnd& end);
