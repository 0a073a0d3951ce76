#pragma once

#include "platform/StoreState.h"

#include <QString>

// What the user is told about the settings file at start-up; "" when all is
// well.
QString storeNoticeText(const StoreState& store);
