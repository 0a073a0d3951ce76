#pragma once

#include "platform/Power.h"

#include <QString>

#include <cstdint>

// Shutting down, restarting and logging off. Every caller in the program
// asks for the forced form: other programs are ended without asking, so a
// timed action cannot be stopped by a "save changes?" question.
namespace SHutDown {

// The timed power action kinds (ShutStyle); anything else does nothing.
enum Style : std::int16_t { ShutDownStyle = 0, RebootStyle = 1, LogoffStyle = 2 };

// Flags for Power::exitWindows: 1/5 shut down, 2/6 restart, 0/4 log off.
std::uint32_t flagsFor(Style style, bool force);

// The privilege step comes first where the platform has one. done hears
// the system's answer later, as Power::exitWindows promises.
void ShutdownPC(Power& power, bool force, QObject* context, Power::Done done);
void RebootPC(Power& power, bool force, QObject* context, Power::Done done);
void LogoffUser(Power& power, bool force, QObject* context, Power::Done done);

// The action of a countdown that reached zero: the forced action of the
// style. Any other value asks the system nothing; done then still runs,
// later, with a result that is ok.
void DoShutAction(Power& power, std::int16_t style, QObject* context, Power::Done done);

// What the user is told when the platform refused: "" when it did not.
QString failureText(std::int16_t style, const Power::Result& result);

} // namespace SHutDown
