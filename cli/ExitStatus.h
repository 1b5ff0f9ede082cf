// How the collector's exit status tells the way a run ended.
#pragma once

#include "core/RunEnd.h"

enum ExitStatus { Finished = 0, Refused = 2, NoRatings = 3, Failed = 4, SignalBase = 128 };

// A stopped run exits with 128 + the signal that stopped it (`signal`).
int exitStatus(RunEnd::Kind kind, int signal);
