// What the window does at a run's end besides its texts.
#pragma once

#include "core/RunEnd.h"
#include "shell/MessageBox.h"

// The icon of the end's box, and whether the collection is wiped as after a reset.
struct EndHandling {
    MessageBox::Icon icon = MessageBox::Icon::Information;
    bool resetsCollection = false;
};

EndHandling endHandling(const RunEnd& end);
