#pragma once

#include "platform/linux/UserStore.h"

#include <QString>

// What the user is told about the settings file at start-up; "" when all is
// well.
QString storeNoticeText(const UserStore& store);
