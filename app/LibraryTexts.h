// What the window and the collector say of a fault of the ratings library.
#pragma once

#include "library/Faults.h"

#include <QString>

QString libraryFaultText(const library::Problem& problem);
