// Replacing a file as a whole: the new content goes to a file beside it, which is then renamed
// over it, so a failed write never touches what was there.
#pragma once

#include <QFile>
#include <QString>

#include <functional>

// Creates a new file beside `path` and lets `write` fill it through `file`, open for writing
// without a buffer; then gives it the permissions an earlier file had and renames it over
// `path`. A link is followed. The new file is made once, with a name that did not exist, and
// is never opened again: over an earlier file it is readable by its owner alone until it is
// finished; a file of a new name has the permissions the user's new files get from the start.
// False, with the new file removed, when the earlier file may not be written, or `write`, the
// permissions or the rename fail. Unlike QSaveFile it does not wait for the disk to sync: an
// export that a power cut loses can be written again.
bool replaceFile(const QString& path, const std::function<bool(QFile& file)>& write);
