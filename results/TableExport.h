// The ratings as a table for a spreadsheet, and the two files it is written to: CSV for Excel
// and .xlsx.
#pragma once

#include "core/Rating.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tableexport {

// Raw cells of one rating, as the list and the run give them.
struct RatingCells {
    QString number, rating, comment, nick, credit, title, page, date, variant, followUp;
};

// The cells of a rating as the list shows it, with the number it shows there.
RatingCells ratingCells(const Rating& rating, qint64 number, const QString& title);

// The header row of the table.
const QStringList& tableHeader();
// A rating's row: comment and follow-up cleaned as the viewer shows them (line breaks kept as
// LF), each "&nbsp;" of the variant a space.
QStringList ratingRow(const RatingCells& rating);
// The header row, then one row per rating.
QList<QStringList> ratingTable(const QList<RatingCells>& ratings);

// A table given a row at a time, the header first: it gives each row to `put` in order and
// says whether every row was given, false where one could not be made or `put` refused it.
// The writers below hold no more than a row of it.
using TableRows = std::function<bool(const std::function<bool(const QStringList&)>& put)>;
// The rows of a table held whole.
TableRows rowsOf(const QList<QStringList>& table);

// The file name a save dialog suggests: the title without \/:*?"<>|, then "-评价" and the
// extension; "评价" and the extension when nothing of the title is left.
QString suggestedFileName(const QString& title, const QString& extension);

// The sheet name: the title without []:*?/\, cut to 31 UTF-16 units without splitting a
// character, with no apostrophe at either end; "评价" when empty.
QString sheetName(const QString& title);

// Writes the table to `device` as CSV: UTF-8 with a byte-order mark, CR LF line ends,
// RFC 4180 quoting; a cell starting with =, +, -, @, a tab or a carriage return gets a leading '
// so that no spreadsheet runs it as a formula. False when the device refuses a write.
bool writeCsvTo(QIODevice& device, const TableRows& rows);

// The CSV's bytes, as writeCsvTo() writes them.
QByteArray csvBytes(const QList<QStringList>& table);

// Writes the CSV beside the path and renames it into place: a failed write leaves an earlier
// file untouched.
bool writeCsv(const QString& path, const TableRows& rows);
bool writeCsv(const QString& path, const QList<QStringList>& table);

// Writes the workbook: one sheet, a bold frozen header row with an autofilter, columns as wide
// as their longest text up to 60 characters, wrapped comments. 序号 and 信用 are number cells
// where their texts are whole numbers a number cell shows alike, 日期 a date cell where its text
// reads whole as a day (and time) with a year; every other cell is a text cell. Written
// to a temporary file beside the path and renamed into place, a row at a time: a workbook of a
// million rows takes no more memory than one of a thousand. A cell longer than Excel holds is
// cut to 32,767 UTF-16 units (32,766 rather than split a character); `cutCells`, when given,
// receives how many were.
bool writeXlsx(const QString& path, const QString& sheet, const TableRows& rows,
               qsizetype* cutCells = nullptr);
bool writeXlsx(const QString& path, const QString& sheet, const QList<QStringList>& table,
               qsizetype* cutCells = nullptr);

} // namespace tableexport
