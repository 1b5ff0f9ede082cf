// Fixed texts of the result list operations: comments, clearing and export.
#pragma once

#include <QString>

namespace texts {

inline const QString NothingToView = QStringLiteral("没有可查看数据!");
inline const QString AskClearList = QStringLiteral("确定要清空列表吗?");
inline const QString ListCleared = QStringLiteral("列表已清空!");
inline const QString NothingToExport = QStringLiteral("没有可导出数据!");
inline const QString StatusNothingToExport = QStringLiteral("没有可导出数据..");
// The window shows the written file's whole path on a line below it, as below TableExported.
inline const QString Exported = QStringLiteral("成功导出用户数据!");
inline const QString StatusExported = QStringLiteral("成功导出用户数据..");
// Followed by the export file's full path.
inline const QString ExportFailed = QStringLiteral("导出失败!无法写入文件:");
inline const QString StatusExportFailed = QStringLiteral("导出失败..");
inline const QString TableExported = QStringLiteral("成功导出评价数据!");
// Follows TableExported when the workbook holds cut cells; %1 is how many.
inline const QString TableCellsCut = QStringLiteral("(%1个单元格超过Excel的长度上限,已截断)");
inline const QString StatusTableExported = QStringLiteral("导出完毕..");
// The button beside OK once a file is written.
inline const QString OpenFolder = QStringLiteral("打开文件夹");
inline const QString ViewerCaption = QStringLiteral("查看评论");
inline const QString ViewerLabelStart = QStringLiteral("用户XXX给了一个评价并且说：");

} // namespace texts
