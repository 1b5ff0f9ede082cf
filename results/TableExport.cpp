#include "results/TableExport.h"

#include "results/CommentText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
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

QString csvCell(const QString& cell) {
    QString text = cell;
    if (!text.isEmpty() && QStringView(u"=+-@").contains(text.front()))
        text.prepend(u'\'');
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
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
    QString text;
    for (const QStringList& row : table) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row)
            cells << csvCell(cell);
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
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
