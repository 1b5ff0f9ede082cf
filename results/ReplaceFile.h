// Replacing a file as a whole: the new content goes to a file beside it, which is then renamed
// over it, so a failed write never touches what was there.
#pragma once

#include <QString>

#include <functional>

// Creates a new file beside `path`, lets `write` fill it by its path, then renames it over
// `path`, keeping the permissions an earlier file had; a link is followed. False, with the new
// file removed, when the earlier file may not be written, or `write` or the rename fails. Unlike
// QSaveFile it does not wait for the disk to sync: an export that a power cut loses can be written
// again.
bool replaceFile(const QString& path, const std::function<bool(const QString& temporary)>& write);
