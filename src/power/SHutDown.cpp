#include "power/SHutDown.h"

#include "power/texts.h"

#include <QObject>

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
void withPrivilege(Power& power, Style style, bool force, QObject* context, Power::Done done)
{
    if (power.isNtPlatform())
        power.enableShutdownPrivilege();
    power.exitWindows(flagsFor(style, force), context, std::move(done));
}
} // namespace

void ShutdownPC(Power& power, bool force, QObject* context, Power::Done done)
{
    withPrivilege(power, ShutDownStyle, force, context, std::move(done));
}

void RebootPC(Power& power, bool force, QObject* context, Power::Done done)
{
    withPrivilege(power, RebootStyle, force, context, std::move(done));
}

void LogoffUser(Power& power, bool force, QObject* context, Power::Done done)
{
    power.exitWindows(flagsFor(LogoffStyle, force), context, std::move(done));
}

void DoShutAction(Power& power, std::int16_t style, QObject* context, Power::Done done)
{
    switch (style) {
    case ShutDownStyle:
        ShutdownPC(power, true, context, std::move(done));
        break;
    case RebootStyle:
        RebootPC(power, true, context, std::move(done));
        break;
    case LogoffStyle:
        LogoffUser(power, true, context, std::move(done));
        break;
    default:
        // Nothing to ask, so nothing refused: done still hears so, as after
        // any request, and just as late.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        break;
    }
}

QString failureText(std::int16_t style, const Power::Result& result)
{
    // For the common refusals our own words say all that the system's
    // stock sentence would ("Interactive authentication required.").
    QString why;
    bool systemWords = false;
    switch (result.refusal) {
    case Power::Refusal::None:
        return {};
    case Power::Refusal::NotAllowed:
        why = PowerText::NotAllowed;
        break;
    case Power::Refusal::NoService:
        why = PowerText::NoService;
        break;
    case Power::Refusal::NoAnswer:
        why = PowerText::NoAnswer;
        break;
    case Power::Refusal::Blocked:
        why = PowerText::Blocked;
        break;
    case Power::Refusal::Failed:
        why = PowerText::Failed;
        systemWords = true;
        break;
    }
    QString text = PowerText::ShutDownFailed;
    if (style == RebootStyle)
        text = PowerText::RebootFailed;
    else if (style == LogoffStyle)
        text = PowerText::LogoffFailed;
    text = text.arg(why);
    // The system's words as one second line, whatever breaks they carry.
    const QString words = result.detail.simplified();
    if (systemWords && !words.isEmpty())
        text += u'\n' + words;
    return text;
}

} // namespace SHutDown
