/*
 * Paints the picture that gets saved and writes it out. compose stacks the title, a line of facts,
 * the two chart pixmaps with their optional notes, and a table of at most kTableRows rows on a
 * white image. writePng encodes the image as PNG in memory, then hands the bytes to replaceFile.
 * compose first sums the page height from the same metrics and constants it paints with, so each
 * step of its running y must match a term of that sum. Table refers to the header of the Parts it
 * was built from.
 */
#include "shell/AnalysisPicture.h"

#include "results/ReplaceFile.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace analysispicture {

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 8;
// The term column; the figures share the rest of the width.
constexpr int kTermColumn = 200;
constexpr int kFigureColumn = 120;

struct Table {
    // A reference to the header. The table lives only inside compose, while its Parts is alive.
    const QStringList& header;
    QList<QStringList> rows;
    int rowHeight;

    // The first column is the term column and every other one a figure column: four headers give
    // 200 + 3 * 120 = 560 pixels.
    int width() const { return kTermColumn + kFigureColumn * int(header.size() - 1); }
    // One row more than the data rows, for the header.
    int height() const { return rowHeight * int(rows.size() + 1); }

    void paint(QPainter& painter, QPoint at) const {
        const QFont plain = painter.font();
        QFont bold = plain;
        bold.setBold(true);
        // Only the header row gets the grey fill.
        painter.fillRect(QRect(at, QSize(width(), rowHeight)), QColor(0xee, 0xee, 0xee));
        for (int row = 0; row <= rows.size(); ++row) {
            const QStringList& cells = row == 0 ? header : rows[row - 1];
            painter.setFont(row == 0 ? bold : plain);
            int x = at.x();
            // Cells beyond the header's count are not drawn, so a row longer than the header is
            // cut to it.
            for (int column = 0; column < cells.size() && column < header.size(); ++column) {
                const int cellWidth = column == 0 ? kTermColumn : kFigureColumn;
                const QRect cell(x, at.y() + row * rowHeight, cellWidth, rowHeight);
                painter.setPen(QColor(0xcc, 0xcc, 0xcc));
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                // The term column and the header read from the left; the figures are
                // right-aligned.
                const Qt::Alignment align = column == 0 || row == 0
                                                ? Qt::AlignLeft | Qt::AlignVCenter
                                                : Qt::AlignRight | Qt::AlignVCenter;
                // Six pixels of padding on each side, hence an elision width of cellWidth - 12.
                painter.drawText(cell.adjusted(6, 0, -6, 0), int(align),
                                 painter.fontMetrics().elidedText(cells[column], Qt::ElideRight,
                                                                  cellWidth - 12));
                x += cellWidth;
            }
        }
        // The caller's font is put back after the bold header.
        painter.setFont(plain);
    }
};

} // namespace

QImage compose(const Parts& parts) {
    QFont font;
    QFont titleFont = font;
    titleFont.setPointSizeF(font.pointSizeF() * 1.4);
    titleFont.setBold(true);
    const QFontMetrics metrics(font);
    const QFontMetrics titleMetrics(titleFont);
    // mid keeps at most the first kTableRows rows; fewer stay as they are. A row is the line
    // height plus 10 pixels.
    const Table table{parts.header, parts.rows.mid(0, kTableRows), metrics.height() + 10};

    // Sizes in device-independent pixels. A chart grabbed at ratio 2 as 1600x1200 pixels takes
    // 800x600 on the page.
    const auto logical = [](const QPixmap& pixmap) {
        return pixmap.deviceIndependentSize().toSize();
    };
    const QSize month = logical(parts.monthChart);
    const QSize variant = logical(parts.variantChart);
    const int line = metrics.height() + kGap;
    const int width = kMargin * 2 + std::max({month.width(), variant.width(), table.width(),
                                              titleMetrics.horizontalAdvance(parts.title),
                                              metrics.horizontalAdvance(parts.facts)});
    // Notes add a line each, only when they are present, just as the painting below adds them.
    int height = kMargin + titleMetrics.height() + line + kGap + month.height() + variant.height() +
                 kGap + table.height() + kMargin;
    if (!parts.monthNote.isEmpty())
        height += line;
    if (!parts.tableNote.isEmpty())
        height += line;

    // As sharp as the sharper chart.
    const qreal ratio =
        std::max(parts.monthChart.devicePixelRatio(), parts.variantChart.devicePixelRatio());
    // The image holds ratio times the logical size but is painted in logical coordinates. At ratio
    // 2, a 900x1400 page makes an 1800x2800 image.
    QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    int y = kMargin;
    painter.setFont(titleFont);
    painter.drawText(QRect(kMargin, y, width - 2 * kMargin, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, parts.title);
    painter.setFont(font);
    y += titleMetrics.height();
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.drawText(QRect(kMargin, y, width - 2 * kMargin, line), Qt::AlignLeft | Qt::AlignVCenter,
                     parts.facts);
    painter.setPen(Qt::black);
    y += line + kGap;
    // Each chart is drawn at its logical size, so a sharper pixmap is not enlarged.
    painter.drawPixmap(QRect(QPoint(kMargin, y), month), parts.monthChart);
    y += month.height();
    if (!parts.monthNote.isEmpty()) {
        painter.drawText(QRect(kMargin, y, width - 2 * kMargin, line), Qt::AlignCenter,
                         parts.monthNote);
        y += line;
    }
    painter.drawPixmap(QRect(QPoint(kMargin, y), variant), parts.variantChart);
    y += variant.height() + kGap;
    if (!parts.tableNote.isEmpty()) {
        painter.drawText(QRect(kMargin, y, width - 2 * kMargin, line),
                         Qt::AlignLeft | Qt::AlignVCenter, parts.tableNote);
        y += line;
    }
    table.paint(painter, QPoint(kMargin, y));
    return image;
}

// Encoding goes to memory first, so a failed encoding never reaches the file. The callback only
// reports success when every byte is written.
bool writePng(const QString& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    return replaceFile(path, [&bytes](QFile& file) { return file.write(bytes) == bytes.size(); });
}

} // namespace analysispicture
