#pragma once

#include "platform/Refusal.h"

class QDBusError;

// The kind of refusal a system service's D-Bus error stands for.
Refusal refusalOf(const QDBusError& error);
