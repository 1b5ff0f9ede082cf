// The program's skin: a Qt style sheet read from the skin file.
#pragma once

#include <QString>

// Reads the style sheet in `path` and applies it to every window of the program; a file that
// cannot be read leaves the look as it is.
void applySkin(const QString& path);
