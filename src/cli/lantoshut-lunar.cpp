// lantoshut-lunar: Gregorian dates in, lunar dates and festivals out, one
// line per date, for scripts and for checking the calendar in bulk.

#include "lunar/DateInput.h"
#include "lunar/NongLi.h"
#include "platform/ToolStore.h"
#include "settings/InputEcho.h"

#include <QByteArray>
#include <QString>
#include <QStringBuilder>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char Usage[] =
    "Usage: lantoshut-lunar [DATE...]\n"
    "Converts Gregorian dates to the Chinese lunar calendar, 1900-01-31 to 2101-01-28.\n"
    "DATE is YYYY-MM-DD or YYYY/MM/DD (leading zeros optional). Without arguments the\n"
    "dates are read from standard input, one per line; blank lines are skipped.\n"
    "Prints one line per date: DATE<TAB>lunar date<TAB>lunar festival<TAB>solar festival.\n"
    "A date outside the lunar table gives empty lunar fields.\n"
    "Exit status: 0 when every input was a date, 1 otherwise.\n";

class Converter {
public:
    // One input; `number` is its line (or argument) number for messages.
    void take(const QString& text, long number)
    {
        if (text.trimmed().isEmpty() && m_skipBlank)
            return;
        const std::optional<QDate> date = DateInput::parse(text);
        if (!date) {
            // The line as a person can read it: escapes for control
            // characters, and only its start when it is long.
            std::fflush(stdout);
            std::fprintf(stderr, "error: line %ld: not a date: %s\n", number,
                         InputEcho::shortened(text).toUtf8().constData());
            m_failed = true;
            return;
        }
        const QString line = date->toString(QStringLiteral("yyyy-MM-dd")) % u'\t' %
                             NongLi::GetLunarDate(*date, 0) % u'\t' %
                             NongLi::GetLunarDate(*date, 3) % u'\t' %
                             NongLi::GetSolarFestival(*date) % u'\n';
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }

    void setSkipBlank(bool skip) { m_skipBlank = skip; }

    int finish()
    {
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "error: cannot write the output\n");
            return 1;
        }
        return m_failed ? 1 : 0;
    }

private:
    bool m_failed = false;
    bool m_skipBlank = false;
};

} // namespace

int main(int argc, char* argv[])
{
    setBinaryStandardOutput();
    Converter converter;
    if (argc > 1) {
        if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        for (int i = 1; i < argc; ++i)
            converter.take(QString::fromLocal8Bit(argv[i]), i);
        return converter.finish();
    }

    std::ios::sync_with_stdio(false);
    converter.setSkipBlank(true);
    std::string line;
    long number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        converter.take(QString::fromUtf8(line.data(), qsizetype(line.size())), number);
    }
    return converter.finish();
}
