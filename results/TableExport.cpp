#include "results/TableExport.h"

#include "results/CommentText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>

namespace tableexport {

namespace {

const QStringList kHeader = {QStringLiteral("序号"),     QStringLiteral("评价"),
                             QStringLiteral("用户评论"), QStringLiteral("淘宝用户名"),
                             QStringLiteral("信用"),     QStringLiteral("商品"),
                             QStringLiteral("页码"),     QStringLiteral("日期"),
                             QStringLiteral("规格"),     QStringLiteral("追评")};

constexpr int kCommentColumn = 2;
constexpr int kFollowUpColumn = 9;
constexpr int kMaxColumnWidth = 60;

QString without(QString text, QStringView characters) {
    text.removeIf([characters](QChar c) { return characters.contains(c); });
    return text;
}

// A cell that must be quoted: it holds a comma, a quote or a line break.
bool needsQuotes(QStringView cell) {
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

// A cell a spreadsheet would run as a formula gets a leading '.
bool looksLikeFormula(QStringView cell) {
    return !cell.isEmpty() && QStringView(u"=+-@").contains(cell.front());
}

// The cell quoted, quotes doubled.
QString quotedCell(const QString& cell) {
    QString text = cell;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return (looksLikeFormula(cell) ? QStringLiteral("\"'") : QStringLiteral("\"")) + text +
           u'"';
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

} // namespace

QList<QStringList> ratingTable(const QList<RatingCells>& ratings) {
    QList<QStringList> table;
    table.reserve(ratings.size() + 1);
    table.append(kHeader);
    for (const RatingCells& r : ratings) {
        QString variant = r.variant;
        variant.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        table.append({r.number, r.rating, comments::cellText(r.comment), r.nick, r.credit, r.title,
                      r.page, r.date, variant, comments::cellText(r.followUp)});
    }
    return table;
}

QString suggestedFileName(const QString& title, const QString& extension) {
    const QString name = without(title, u"\\/:*?\"<>|");
    return (name.isEmpty() ? QStringLiteral("评价") : name + QStringLiteral("-评价")) + u'.' +
           extension;
}

QString sheetName(const QString& title) {
    const QString name = without(title, u"[]:*?/\\").left(31);
    return name.isEmpty() ? QStringLiteral("评价") : name;
}

QByteArray csvBytes(const QList<QStringList>& table) {
    // Each cell is encoded straight into the bytes, which have room for the worst case.
    QStringEncoder utf8(QStringEncoder::Utf8);
    qsizetype room = 3;
    for (const QStringList& row : table) {
        for (const QString& cell : row)
            room += utf8.requiredSpace(2 * cell.size() + 4);
        room += 2;
    }
    QByteArray bytes(room, Qt::Uninitialized);
    char* out = bytes.data();
    *out++ = '\xEF';
    *out++ = '\xBB';
    *out++ = '\xBF';
    for (const QStringList& row : table) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                *out++ = ',';
            const QString& cell = row[c];
            if (needsQuotes(cell)) {
                out = utf8.appendToBuffer(out, quotedCell(cell));
                continue;
            }
            if (looksLikeFormula(cell))
                *out++ = '\'';
            out = utf8.appendToBuffer(out, cell);
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

bool writeCsv(const QString& path, const QList<QStringList>& table) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = csvBytes(table);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeXlsx(const QString& path, const QString& sheet, const QList<QStringList>& table) {
    const QFileInfo target(path);
    if (target.isDir() || !target.dir().exists())
        return false;
    QString temporary;
    {
        // Only a free name is taken here; the workbook writes the file itself.
        QTemporaryFile name(target.absolutePath() + QStringLiteral("/.vantor-XXXXXX.xlsx"));
        if (!name.open())
            return false;
        temporary = name.fileName();
    }
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    lxw_workbook* workbook = workbook_new(temporaryPath.constData());
    if (!workbook)
        return false;
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);

    const int columns = table.isEmpty() ? 0 : int(table.first().size());
    QList<int> widths(columns, 0);
    bool written = worksheet != nullptr;
    for (qsizetype r = 0; written && r < table.size(); ++r) {
        const QStringList& row = table[r];
        for (int c = 0; c < row.size() && c < columns; ++c) {
            lxw_format* format = r == 0                                          ? bold
                                 : (c == kCommentColumn || c == kFollowUpColumn) ? wrapped
                                                                                 : nullptr;
            const QByteArray text = row[c].toUtf8();
            written = worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c),
                                             text.constData(), format) == LXW_NO_ERROR;
            widths[c] = std::max(widths[c], displayWidth(row[c]));
        }
    }
    if (written && columns > 0) {
        for (int c = 0; c < columns; ++c)
            worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                                 std::min(widths[c], kMaxColumnWidth) + 2, nullptr);
        worksheet_freeze_panes(worksheet, 1, 0);
        worksheet_autofilter(worksheet, 0, 0, lxw_row_t(std::max<qsizetype>(0, table.size() - 1)),
                             lxw_col_t(columns - 1));
    }
    written = workbook_close(workbook) == LXW_NO_ERROR && written;
    std::error_code error;
    if (written)
        std::filesystem::rename(std::filesystem::path(temporaryPath.toStdString()),
                                std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    if (!written || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace tableexport
