// The date texts typed into the lunar lookup dialog or fed to lantoshut-lunar,
// and the conversion of whatever date they yield.

#include "lunar/DateInput.h"
#include "lunar/NongLi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QDate> date = DateInput::parse(text);
    if (!date)
        return 0;
    if (!date->isValid() || DateInput::parse(DateInput::shortDate(*date)) != date)
        __builtin_trap();
    const bool inTable = date >= NongLi::FirstDay() && date <= NongLi::LastDay();
    if (NongLi::ToLunar(*date).has_value() != inTable)
        __builtin_trap();
    for (int mode = -1; mode <= 6; ++mode) {
        const QString lunar = NongLi::GetLunarDate(*date, mode);
        if (lunar.isEmpty() && inTable && mode >= 0 && mode <= 5 && mode != 3)
            __builtin_trap();
    }
    (void)NongLi::GetSolarFestival(*date);
    return 0;
}
