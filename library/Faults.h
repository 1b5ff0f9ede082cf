// The faults of a library file, as values: the window and the collector say them in words.
#pragma once

#include <QSqlError>
#include <QString>

namespace library {

enum class Fault {
    Broken,           // no sound library: moved aside, and a fresh one made in its place
    Locked,           // another program holds it: runs are not saved
    Unwritable,       // runs cannot be saved to it
    Newer,            // a later version of the program made it
    LockedForReading, // another program holds it: it cannot be read now
    Missing,          // no such file to read
    NotALibrary,      // broken, or another program's file: it cannot be read
    Unreadable,       // it cannot be read for another reason
};

// A fault of the library file at `path`; a broken one was moved to `movedTo`.
struct Problem {
    Fault fault = Fault::Unwritable;
    QString path;
    QString movedTo;
};

// The fault an SQLite error of the file stands for: Broken, Locked or Unwritable.
Fault faultOf(const QSqlError& error);

} // namespace library
