// The ratings as a table for a spreadsheet, and the two files it is written to: CSV for Excel
// and .xlsx.
#pragma once

#include "core/Rating.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace tableexport {

// Raw cells of one rating, as the list and the run give them.
struct RatingCells {
    QString number, rating, comment, nick, credit, title, page, date, variant, followUp;
};

// The cells of a rating as the list shows it, with the number it shows there.
RatingCells ratingCells(const Rating& rating, qint64 number, const QString& title);

// A header row, then one row per rating: comments and follow-ups cleaned as the viewer shows
// them (line breaks kept as LF), each "&nbsp;" of a variant a space.
QList<QStringList> ratingTable(const QList<RatingCells>& ratings);

// The file name a save dialog suggests: the title without \/:*?"<>|, then "-评价" and the
// extension; "评价" and the extension when nothing of the title is left.
QString suggestedFileName(const QString& title, const QString& extension);

// The sheet name: the title without []:*?/\, cut to 31 UTF-16 units without splitting a
// character, with no apostrophe at either end; "评价" when empty.
QString sheetName(const QString& title);

// Writes the table to `device` as CSV: UTF-8 with a byte-order mark, CR LF line ends,
// RFC 4180 quoting; a cell starting with =, +, -, @, a tab or a carriage return gets a leading '
// so that no spreadsheet runs it as a formula. False when the device refuses a write.
bool writeCsvTo(QIODevice& device, const QList<QStringList>& table);

// The CSV's bytes, as writeCsvTo() writes them.
QByteArray csvBytes(const QList<QStringList>& table);

// Writes the CSV beside the path and renames it into place: a failed write leaves an earlier
// file untouched.
bool writeCsv(const QString& path, const QList<QStringList>& table);

// Writes the workbook: one sheet, a bold frozen header row with an autofilter, columns as wide
// as their longest text up to 60 characters, wrapped comments, every cell a text cell. Written
// to a temporary file beside the path and renamed into place. A cell longer than Excel holds is
// cut to 32,767 UTF-16 units (32,766 rather than split a character); `cutCells`, when given,
// receives how many were.
bool writeXlsx(const QString& path, const QString& sheet, const QList<QStringList>& table,
               qsizetype* cutCells = nullptr);

} // namespace tableexport
