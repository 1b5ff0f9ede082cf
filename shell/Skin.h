// SkinH_AttachEx: the program's skin, a Qt style sheet read from the skin file.
#pragma once

#include <QString>

// Reads the style sheet in `path` and applies it to every window of the program. The password
// is part of the call's shape; the skin file is not encrypted. Returns 0 on success, else 1.
int SkinH_AttachEx(const QString& path, const QString& password);
