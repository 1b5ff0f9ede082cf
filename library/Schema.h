// The ratings library's file: its tables, their upgrades, and how values are written there.
#pragma once

#include "core/Alert.h"
#include "core/Item.h"
#include "core/Rating.h"
#include "core/RunEnd.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace library::schema {

// The version this program writes; PRAGMA user_version of the file.
inline constexpr int Version = 3;

// Brings a file of version `from` (0: empty) up to Version. The caller holds a write
// transaction around it, so that an upgrade happens whole or not at all.
std::optional<QSqlError> upgrade(QSqlDatabase& db, int from);

// The keys of a page's ratings (given in page order) among their item's ratings: the page's
// rating id, else a digest of who wrote what on which variant and when, numbered from the
// second time the page lists the same. When is the day the date names and its time as written
// (so that "2026-11-10 20:13" and "2026年11月10日 20:13" agree), else the date text.
QStringList ratingKeys(const QList<Rating>& ratings);

QString marketName(Market market);
// A text column: Qt SQL binds a null QString as NULL, and the text columns hold text.
QVariant textValue(const QString& text);
// The grade column: 1, 0, -1 as the pages write them, NULL for none.
QVariant gradeValue(Grade grade);
Grade gradeFrom(const QVariant& value);
// The date column: yyyy-MM-dd, NULL where the text names no day.
QVariant dateValue(const QDate& date);
QDate dateFrom(const QVariant& value);
// The anonymous column: 1 or 0 as the rating says, NULL where it does not.
QVariant anonymityValue(const std::optional<bool>& anonymous);
std::optional<bool> anonymityFrom(const QVariant& value);
// The end_kind column: the kind's name in RunEnd, which stays when the kinds are reordered.
QString endKindName(RunEnd::Kind kind);
// None for NULL or a name this program does not know.
std::optional<RunEnd::Kind> endKindFrom(const QVariant& value);
// The kind column of alerts: the kind's name in Alert.
QString alertKindName(Alert::Kind kind);
std::optional<Alert::Kind> alertKindFrom(const QVariant& value);
std::optional<Market> marketFrom(const QVariant& value);
// A time column: milliseconds since 1970 UTC, NULL for an invalid time.
QVariant timeValue(const QDateTime& time);
QDateTime timeFrom(const QVariant& value);

} // namespace library::schema
