/*
 * Builds SQL fragments from column lists by joining one piece per column: bare names, name =
 * placeholder pairs for SET and WHERE, and whole INSERT statements. Values only ever appear as
 * named placeholders, never as literals.
 */
#include "library/Tables.h"

#include <QStringList>

namespace library::tables {

namespace {

// Maps each column through piece in list order and joins the results with separator; an empty list
// gives an empty string.
template <typename Piece>
QString joined(const QList<Column>& columns, const QString& separator, Piece piece) {
    QStringList pieces;
    pieces.reserve(columns.size());
    for (const Column& column : columns)
        pieces << piece(column);
    return pieces.join(separator);
}

QString equalsPlaceholder(const Column& column) {
    // Gives e.g. "title = :title". Both assigned (SET) and matching (WHERE) use it, joined by ", "
    // and " AND ".
    return column.name + QStringLiteral(" = ") + column.placeholder;
}

} // namespace

QString names(const QList<Column>& columns, const QString& prefix) {
    return joined(columns, QStringLiteral(", "),
                  [&prefix](const Column& column) -> QString { return prefix + column.name; });
}

QString assigned(const QList<Column>& columns) {
    return joined(columns, QStringLiteral(", "), equalsPlaceholder);
}

QString takenUnlessEmpty(const Column& column) {
    // The CASE tests the bound value: binding '' to :title leaves title as stored, binding "Lamp"
    // stores "Lamp".
    return QStringLiteral("%1 = CASE %2 WHEN '' THEN %1 ELSE %2 END")
        .arg(column.name, column.placeholder);
}

QString matching(const QList<Column>& columns) {
    return joined(columns, QStringLiteral(" AND "), equalsPlaceholder);
}

QString insertInto(const QString& table, const QList<Column>& columns) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names(columns), joined(columns, QStringLiteral(", "), [](const Column& column) {
                 return column.placeholder;
             }));
}

} // namespace library::tables
