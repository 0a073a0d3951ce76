#include "lunar/DateInput.h"

namespace DateInput {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads minDigits..maxDigits ASCII digits at `at`; advances `at` past them.
std::optional<int> number(QStringView text, qsizetype& at, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (at < text.size() && digits < maxDigits && isDigit(text[at])) {
        value = value * 10 + (text[at].unicode() - u'0');
        ++digits;
        ++at;
    }
    if (digits < minDigits)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QDate> parse(QStringView text)
{
    text = text.trimmed();
    qsizetype at = 0;
    const std::optional<int> year = number(text, at, 4, 4);
    if (!year || at >= text.size())
        return std::nullopt;
    const QChar separator = text[at];
    if (separator != u'/' && separator != u'-')
        return std::nullopt;
    ++at;
    const std::optional<int> month = number(text, at, 1, 2);
    if (!month || at >= text.size() || text[at] != separator)
        return std::nullopt;
    ++at;
    const std::optional<int> day = number(text, at, 1, 2);
    if (!day || at != text.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString shortDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy/M/d"));
}

} // namespace DateInput
