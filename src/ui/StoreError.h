#pragma once

#include <QString>

// Why the settings store refused a save, in the words a balloon uses:
// busy, not writable, disk full, a missing key or a disk error.
QString storeErrorText(long registryCode);
