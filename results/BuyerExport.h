// The buyer nicknames appended to the export file by one export.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace buyerexport {

// Name of the export file, in the working directory.
inline const QString FileName = QStringLiteral("淘宝用户.txt");

struct Block {
    // BuyerNames with one CR LF + nickname entry per row; kept when the file cannot be opened.
    QString gathered;
    // BuyerNames after a file was opened: `gathered` without double quotes.
    QString buyerNames;
    // `buyerNames` and a closing CR LF, in GB18030.
    QByteArray bytes;
};

// `clearFirst` drops what `buyerNames` held before the rows' nicknames are added.
Block block(const QString& buyerNames, const QStringList& nicks, bool clearFirst);

} // namespace buyerexport
