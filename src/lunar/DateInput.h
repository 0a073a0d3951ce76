#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// Dates as people type them into the lookup dialog and the lunar tool.
namespace DateInput {

// "2010/02/14", "2010-2-14": a four-digit year, then month and day with or
// without a leading zero, separated by one kind of mark, "/" or "-". Spaces
// around the date are ignored. Nothing else reads as a date.
std::optional<QDate> parse(QStringView text);

// The short date form the dialog writes into its input box: "2010/2/14".
QString shortDate(const QDate& date);

} // namespace DateInput
