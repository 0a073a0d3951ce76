// Whatever bytes a time server sends, the reply reader stays inside them,
// and a healthy reading is exactly the instant written where the layout
// puts it.

#include "nettime/DaytimeReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const Daytime::Reading reading = Daytime::parseReply(bytes);
    const bool healthFlag =
        bytes.size() >= Daytime::HealthPosition && bytes[Daytime::HealthPosition - 1] == '0';

    switch (reading.verdict) {
    case Daytime::Verdict::Healthy: {
        if (!healthFlag || !reading.utc.isValid() || reading.utc.timeSpec() != Qt::UTC)
            std::abort();
        const int year = reading.utc.date().year();
        if (year < 2000 || year > 2099)
            std::abort();
        const QByteArray written =
            reading.utc.toString(QStringLiteral("yy-MM-dd HH:mm:ss")).toLatin1();
        if (written != bytes.sliced(Daytime::DateTimeFirst - 1, 17))
            std::abort();
        break;
    }
    case Daytime::Verdict::Unhealthy:
        if (healthFlag || reading.utc.isValid())
            std::abort();
        break;
    case Daytime::Verdict::Unreadable:
        if (!healthFlag || reading.utc.isValid())
            std::abort();
        break;
    }
    return 0;
}
