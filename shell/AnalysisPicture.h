// The picture "保存图片…" saves: the analysis window's charts and the top of its term table on
// one white page, under the item's title and what was counted.
#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace analysispicture {

// The rows of the term table the picture shows.
inline constexpr qsizetype kTableRows = 10;

struct Parts {
    QString title;
    QString facts; // under the title: what was counted, and when
    QPixmap monthChart;
    QString monthNote; // under the month chart; empty: none
    QPixmap variantChart;
    QString tableNote; // above the table; empty: none
    QStringList header;
    QList<QStringList> rows; // the first kTableRows are drawn
};

// The parts one under the other, as wide as the widest.
QImage compose(const Parts& parts);

// Writes `image` as PNG beside `path` and renames it into place: a failed write leaves an
// earlier file untouched.
bool writePng(const QString& path, const QImage& image);

} // namespace analysispicture
