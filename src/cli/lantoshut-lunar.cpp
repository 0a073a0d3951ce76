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
    "用法: lantoshut-lunar [日期...]\n"
    "把公历日期换算为农历,可换算 1900-01-31 至 2101-01-28。\n"
    "日期写作 YYYY-MM-DD 或 YYYY/MM/DD(前导零可省略)。不带参数时从标准输入读取日期,\n"
    "每行一个,空行跳过。\n"
    "每个日期输出一行: 日期<TAB>农历日期<TAB>农历节日<TAB>公历节日。\n"
    "农历表以外的日期,农历各栏为空。\n"
    "退出状态: 0 每项输入都是日期;1 其他情况。\n";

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
            std::fprintf(stderr, "错误: 第 %ld 行: 不是日期: %s\n", number,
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
            std::fprintf(stderr, "错误: 无法写出结果\n");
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
