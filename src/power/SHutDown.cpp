#include "power/SHutDown.h"

#include "power/texts.h"

namespace SHutDown {

std::uint32_t flagsFor(Style style, bool force)
{
    std::uint32_t flags = Power::Logoff;
    if (style == ShutDownStyle)
        flags = Power::Shutdown;
    else if (style == RebootStyle)
        flags = Power::Reboot;
    return force ? flags | Power::Force : flags;
}

namespace {
Power::Result withPrivilege(Power& power, Style style, bool force)
{
    if (power.isNtPlatform())
        power.enableShutdownPrivilege();
    return power.exitWindows(flagsFor(style, force));
}
} // namespace

Power::Result ShutdownPC(Power& power, bool force)
{
    return withPrivilege(power, ShutDownStyle, force);
}

Power::Result RebootPC(Power& power, bool force)
{
    return withPrivilege(power, RebootStyle, force);
}

Power::Result LogoffUser(Power& power, bool force)
{
    return power.exitWindows(flagsFor(LogoffStyle, force));
}

Power::Result DoShutAction(Power& power, std::int16_t style)
{
    switch (style) {
    case ShutDownStyle:
        return ShutdownPC(power, true);
    case RebootStyle:
        return RebootPC(power, true);
    case LogoffStyle:
        return LogoffUser(power, true);
    default:
        return {};
    }
}

QString failureText(std::int16_t style, const Power::Result& result)
{
    QString why;
    switch (result.refusal) {
    case Power::Refusal::None:
        return {};
    case Power::Refusal::NotAllowed:
        why = PowerText::NotAllowed;
        break;
    case Power::Refusal::NoService:
        why = PowerText::NoService;
        break;
    case Power::Refusal::Failed:
        why = PowerText::Failed;
        break;
    }
    why = why.arg(result.detail);
    if (style == RebootStyle)
        return PowerText::RebootFailed.arg(why);
    if (style == LogoffStyle)
        return PowerText::LogoffFailed.arg(why);
    return PowerText::ShutDownFailed.arg(why);
}

} // namespace SHutDown
