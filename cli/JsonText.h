// Texts as the collector's JSON writes them.
#pragma once

#include <QString>
#include <QStringView>

// `text` as a JSON string, escaped as QJsonDocument writes it: quotes, backslashes and control
// characters escaped, other characters as they are, a lone surrogate as \uXXXX.
QString jsonString(QStringView text);
