#include "results/TableExport.h"

#include "results/CommentText.h"
#include "results/ReplaceFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace tableexport {

namespace {

const QStringList kHeader = {QStringLiteral("序号"),     QStringLiteral("评价"),
                             QStringLiteral("用户评论"), QStringLiteral("淘宝用户名"),
                             QStringLiteral("信用"),     QStringLiteral("商品"),
                             QStringLiteral("页码"),     QStringLiteral("日期"),
                             QStringLiteral("规格"),     QStringLiteral("追评")};

constexpr int kNumberColumn = 0;
constexpr int kCommentColumn = 2;
constexpr int kCreditColumn = 4;
constexpr int kDateColumn = 7;
constexpr int kFollowUpColumn = 9;
constexpr int kMaxColumnWidth = 60;
constexpr qsizetype kMaxSheetName = 31;
constexpr qsizetype kMaxCellText = 32767;
constexpr qsizetype kBlock = 1024 * 1024;

QString without(QString text, QStringView characters) {
    text.removeIf([characters](QChar c) { return characters.contains(c); });
    return text;
}

// A cell a spreadsheet would run as a formula gets a leading '. Some spreadsheets skip a
// leading tab or carriage return before they look for a formula.
bool looksLikeFormula(QStringView cell) {
    if (cell.isEmpty())
        return false;
    const char16_t first = cell.front().unicode();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

// Writes the UTF-8 of a cell's text at out, at most 3 bytes a UTF-16 unit, and returns the
// end. Unquoted, a comma, quote or line break stops it with nullptr: the cell must be quoted.
// Quoted, each quote is doubled. A lone surrogate becomes '?', as QString::toUtf8() writes it.
// Qt's own encoder and a separate scan for the marks were the slower part of a large export.
template <bool quoted> char* encodeCell(char* out, QStringView text) {
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    for (; c != end; ++c) {
        const char32_t u = *c;
        if (u < 0x80) {
            // All four marks sort below '-', so most characters pass one test.
            if (u < u'-' && (u == u',' || u == u'"' || u == u'\n' || u == u'\r')) {
                if constexpr (!quoted)
                    return nullptr;
                if (u == u'"')
                    *out++ = '"';
            }
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && c + 1 != end && QChar::isLowSurrogate(c[1])) {
            const char32_t code = QChar::surrogateToUcs4(char16_t(u), *++c);
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// Bytes enough for a row of the CSV in the worst case: three bytes a UTF-16 unit, the guard,
// quotes and separators.
qsizetype csvRoom(const QStringList& row) {
    qsizetype room = 2;
    for (const QString& cell : row)
        room += 3 * cell.size() + 4;
    return room;
}

// Writes a cell of the CSV at out and returns the end.
char* csvCell(char* out, const QString& cell) {
    const char guard = looksLikeFormula(cell) ? '\'' : '\0';
    char* const start = out;
    if (guard)
        *out++ = guard;
    out = encodeCell<false>(out, cell);
    if (out)
        return out;
    out = start;
    *out++ = '"';
    if (guard)
        *out++ = guard;
    out = encodeCell<true>(out, cell);
    *out++ = '"';
    return out;
}

// A column's last cell as written. The title, the page and the rating words are one string
// for many rows: a cell that shares its text with the one above is copied from its bytes.
struct WrittenCell {
    const QChar* text = nullptr;
    qsizetype size = 0;
    const char* bytes = nullptr; // none once the block holding them has gone out
    qsizetype length = 0;
};

// Writes a row of the CSV at out and returns the end.
char* csvRow(char* out, const QStringList& row, std::vector<WrittenCell>& above) {
    if (above.size() < size_t(row.size()))
        above.resize(size_t(row.size()));
    for (qsizetype c = 0; c < row.size(); ++c) {
        if (c > 0)
            *out++ = ',';
        const QString& cell = row[c];
        WrittenCell& last = above[size_t(c)];
        if (last.bytes && cell.constData() == last.text && cell.size() == last.size) {
            std::memcpy(out, last.bytes, size_t(last.length));
            out += last.length;
            continue;
        }
        char* const start = out;
        out = csvCell(out, cell);
        last = {cell.constData(), cell.size(), start, out - start};
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// Display width of a text in Excel's character units: wide characters count twice.
int displayWidth(const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        int width = 0;
        for (QChar c : line)
            width += c.unicode() >= 0x1100 ? 2 : 1;
        widest = std::max(widest, width);
    }
    return widest;
}

// A path as libxlsxwriter opens it.
QByteArray workbookPath(const QString& path) {
#if defined(Q_OS_WIN) && defined(Q_CC_MSVC)
    // libxlsxwriter's MSVC build opens UTF-8 names as wide ones.
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// As much of a cell as Excel holds: 32,767 UTF-16 units, one less rather than split a
// character.
QStringView withinCellLimit(QStringView cell) {
    if (cell.size() <= kMaxCellText)
        return cell;
    const bool pairAtCut =
        cell[kMaxCellText - 1].isHighSurrogate() && cell[kMaxCellText].isLowSurrogate();
    return cell.first(pairAtCut ? kMaxCellText - 1 : kMaxCellText);
}

// A cell's text as the workbook's XML can hold it: U+FFFE and U+FFFF are not characters there.
QByteArray workbookText(QStringView cell) {
    if (!cell.contains(QChar(0xFFFE)) && !cell.contains(QChar(0xFFFF)))
        return cell.toUtf8();
    QString text = cell.toString();
    text.replace(QChar(0xFFFE), QChar::ReplacementCharacter);
    text.replace(QChar(0xFFFF), QChar::ReplacementCharacter);
    return text.toUtf8();
}

// Reads a run of `least` to `most` digits at `at`; -1 when there is no such run.
int digitsAt(QStringView text, qsizetype& at, int least, int most) {
    int value = 0;
    int count = 0;
    for (; at < text.size() && count < most && text[at] >= u'0' && text[at] <= u'9'; ++at, ++count)
        value = value * 10 + (text[at].unicode() - u'0');
    return count < least ? -1 : value;
}

bool skip(QStringView text, qsizetype& at, char16_t expected) {
    if (at >= text.size() || text[at] != expected)
        return false;
    ++at;
    return true;
}

// The whole number a cell's text writes, where a number cell shows that same text: an optional
// minus, no leading zero, and no more digits than Excel keeps exactly.
std::optional<double> wholeNumber(QStringView text) {
    const QStringView digits = text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.isEmpty() || digits.size() > 15 || (digits.startsWith(u'0') && text.size() > 1) ||
        std::any_of(digits.begin(), digits.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return std::nullopt;
    return double(text.toLongLong());
}

// How much of the time of day a date text gives.
enum class Clock { None, Minutes, Seconds };

struct SheetDate {
    lxw_datetime when;
    Clock clock;
};

// The day and time a date text names when it is read whole: 2026-11-10, 2026.11.10 or
// 2026年11月10日, each maybe followed by a blank or a T and H:mm or H:mm:ss, on a day a workbook
// can hold. "11.10" names no year: it stays text.
std::optional<SheetDate> sheetDate(QStringView text) {
    qsizetype at = 0;
    const int year = digitsAt(text, at, 4, 4);
    const char16_t separator = at < text.size() ? text[at].unicode() : u'\0';
    const bool chinese = separator == u'年';
    if (year < 1900 || (!chinese && separator != u'-' && separator != u'.'))
        return std::nullopt;
    ++at;
    const int month = digitsAt(text, at, 1, 2);
    if (month < 0 || !skip(text, at, chinese ? u'月' : separator))
        return std::nullopt;
    const int day = digitsAt(text, at, 1, 2);
    if (day < 0 || (chinese && !skip(text, at, u'日')) || !QDate::isValid(year, month, day))
        return std::nullopt;
    SheetDate date{{year, month, day, 0, 0, 0.0}, Clock::None};
    if (at == text.size())
        return date;
    if (!skip(text, at, u' ') && !skip(text, at, u'T'))
        return std::nullopt;
    date.when.hour = digitsAt(text, at, 1, 2);
    if (date.when.hour < 0 || date.when.hour > 23 || !skip(text, at, u':'))
        return std::nullopt;
    date.when.min = digitsAt(text, at, 2, 2);
    if (date.when.min < 0 || date.when.min > 59)
        return std::nullopt;
    date.clock = Clock::Minutes;
    if (skip(text, at, u':')) {
        const int second = digitsAt(text, at, 2, 2);
        if (second < 0 || second > 59)
            return std::nullopt;
        date.when.sec = second;
        date.clock = Clock::Seconds;
    }
    return at == text.size() ? std::optional(date) : std::nullopt;
}

// The workbook written to `file` by libxlsxwriter, which opens the file by its name;
// `cutCells` counts the cells cut to Excel's limit.
bool writeWorkbook(const QString& file, const QString& sheet, const TableRows& rows,
                   qsizetype& cutCells) {
    const QByteArray filePath = workbookPath(file);
    // libxlsxwriter does not check the writes of its part files, only of the workbook itself:
    // kept on the workbook's disk, a disk too full for them is too full for the workbook too.
    QByteArray partFolder = workbookPath(QFileInfo(file).absolutePath());
    lxw_workbook_options options{};
    options.tmpdir = partFolder.data();
    // Each row goes to the part file as it is written.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(filePath.constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    // By the clock each shows.
    std::array<lxw_format*, 3> dates{};
    const std::array<const char*, 3> dateFormats = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm",
                                                    "yyyy-mm-dd hh:mm:ss"};
    for (size_t i = 0; i < dates.size(); ++i) {
        dates[i] = workbook_add_format(workbook);
        format_set_num_format(dates[i], dateFormats[i]);
    }
    // Whole digits: General shows twelve digits and more in scientific notation.
    lxw_format* whole = workbook_add_format(workbook);
    format_set_num_format(whole, "0");
    // A rating's number and credit as numbers and its date as a date where their texts read so,
    // so that a spreadsheet sorts and sums them; every other cell as text.
    const auto writeCell = [&](lxw_row_t r, int c, QStringView cell) {
        const lxw_col_t column = lxw_col_t(c);
        if (r > 0 && (c == kNumberColumn || c == kCreditColumn)) {
            if (const std::optional<double> number = wholeNumber(cell))
                return worksheet_write_number(worksheet, r, column, *number, whole);
        } else if (r > 0 && c == kDateColumn) {
            if (std::optional<SheetDate> date = sheetDate(cell))
                return worksheet_write_datetime(worksheet, r, column, &date->when,
                                                dates[size_t(date->clock)]);
        }
        lxw_format* format = r == 0                                          ? bold
                             : (c == kCommentColumn || c == kFollowUpColumn) ? wrapped
                                                                             : nullptr;
        const QStringView kept = withinCellLimit(cell);
        if (kept.size() < cell.size())
            ++cutCells;
        return worksheet_write_string(worksheet, r, column, workbookText(kept).constData(), format);
    };

    int columns = -1; // the header's
    QList<int> widths;
    lxw_row_t r = 0;
    bool written = worksheet != nullptr;
    written = written && rows([&](const QStringList& row) {
                  if (columns < 0) {
                      columns = int(row.size());
                      widths.fill(0, columns);
                  }
                  for (int c = 0; c < row.size() && c < columns; ++c) {
                      if (writeCell(r, c, row[c]) != LXW_NO_ERROR)
                          return false;
                      widths[c] = std::max(widths[c], displayWidth(row[c]));
                  }
                  ++r;
                  return true;
              });
    if (written && columns > 0) {
        for (int c = 0; c < columns; ++c)
            worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                                 std::min(widths[c], kMaxColumnWidth) + 2, nullptr);
        worksheet_freeze_panes(worksheet, 1, 0);
        worksheet_autofilter(worksheet, 0, 0, std::max<lxw_row_t>(1, r) - 1,
                             lxw_col_t(columns - 1));
    }
    return workbook_close(workbook) == LXW_NO_ERROR && written;
}

// Copies the file at `from` to `to` in blocks.
bool copyFile(const QString& from, QIODevice& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 size = source.read(block.data(), block.size());
        if (size <= 0)
            return size == 0;
        if (to.write(block.constData(), size) != size)
            return false;
    }
}

} // namespace

RatingCells ratingCells(const Rating& rating, qint64 number, const QString& title) {
    return {QString::number(number),
            gradeWord(rating.grade),
            rating.comment,
            rating.nickname,
            rating.credit,
            title,
            QString::number(rating.page),
            rating.dateText,
            rating.variant,
            rating.followUp};
}

const QStringList& tableHeader() {
    return kHeader;
}

QStringList ratingRow(const RatingCells& r) {
    return {r.number,
            r.rating,
            comments::cellText(r.comment),
            r.nick,
            r.credit,
            r.title,
            r.page,
            r.date,
            shownVariant(r.variant),
            comments::cellText(r.followUp)};
}

QList<QStringList> ratingTable(const QList<RatingCells>& ratings) {
    QList<QStringList> table;
    table.reserve(ratings.size() + 1);
    table.append(kHeader);
    for (const RatingCells& r : ratings)
        table.append(ratingRow(r));
    return table;
}

TableRows rowsOf(const QList<QStringList>& table) {
    return [&table](const std::function<bool(const QStringList&)>& put) {
        return std::all_of(table.cbegin(), table.cend(), put);
    };
}

QString suggestedFileName(const QString& title, const QString& extension) {
    const QString name = without(title, u"\\/:*?\"<>|");
    return (name.isEmpty() ? QStringLiteral("评价") : name + QStringLiteral("-评价")) + u'.' +
           extension;
}

QString sheetName(const QString& title) {
    QString name = without(title, u"[]:*?/\\");
    if (name.size() > kMaxSheetName)
        // Cut before a character, never between the halves of one.
        name.truncate(name.at(kMaxSheetName).isLowSurrogate() ? kMaxSheetName - 1 : kMaxSheetName);
    // Excel takes no sheet name that starts or ends with an apostrophe.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("评价") : name;
}

bool writeCsvTo(QIODevice& device, const TableRows& rows) {
    // The bytes go out in blocks, so no copy of the whole file is held in memory.
    QByteArray block(kBlock, Qt::Uninitialized);
    char* out = encodeCell<false>(block.data(), u"\uFEFF");
    std::vector<WrittenCell> above;
    // Keeps the cells `above` points into alive: a new cell made where a gone one was would be
    // taken for it.
    QStringList lastRow;
    const auto writeBlock = [&] {
        const qsizetype size = out - block.constData();
        out = block.data();
        for (WrittenCell& cell : above)
            cell.bytes = nullptr;
        return device.write(block.constData(), size) == size;
    };
    return rows([&](const QStringList& row) {
               const qsizetype room = csvRoom(row);
               if (block.constEnd() - out < room) {
                   if (!writeBlock())
                       return false;
                   if (block.size() < room) {
                       block.resize(room);
                       out = block.data();
                   }
               }
               out = csvRow(out, row, above);
               lastRow = row;
               return true;
           }) &&
           writeBlock();
}

QByteArray csvBytes(const QList<QStringList>& table) {
    qsizetype room = 3;
    for (const QStringList& row : table)
        room += csvRoom(row);
    QByteArray bytes;
    bytes.reserve(room);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeCsvTo(buffer, rowsOf(table));
    return bytes;
}

bool writeCsv(const QString& path, const TableRows& rows) {
    return replaceFile(path, [&rows](QFile& file) { return writeCsvTo(file, rows); });
}

bool writeCsv(const QString& path, const QList<QStringList>& table) {
    return writeCsv(path, rowsOf(table));
}

bool writeXlsx(const QString& path, const QString& sheet, const TableRows& rows,
               qsizetype* cutCells) {
    qsizetype cut = 0;
    const bool written = replaceFile(path, [&sheet, &rows, &cut](QFile& file) {
        // libxlsxwriter opens its file by name: it builds the workbook in a folder that only this
        // user may enter, beside the target, and the new file gets its bytes.
        const QTemporaryDir work(QFileInfo(file.fileName()).absolutePath() +
                                 QStringLiteral("/.vantor-XXXXXX"));
        const QString built = work.filePath(QStringLiteral("workbook.xlsx"));
        return work.isValid() && writeWorkbook(built, sheet, rows, cut) && copyFile(built, file);
    });
    if (cutCells)
        *cutCells = cut;
    return written;
}

bool writeXlsx(const QString& path, const QString& sheet, const QList<QStringList>& table,
               qsizetype* cutCells) {
    return writeXlsx(path, sheet, rowsOf(table), cutCells);
}

} // namespace tableexport
