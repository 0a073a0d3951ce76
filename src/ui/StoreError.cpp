/*
 * Turns a settings-store error code from Registry into the short reason a balloon shows.
 */
#include "ui/StoreError.h"

#include "platform/Registry.h"
#include "ui/texts.h"

QString storeErrorText(long code)
{
    switch (code) {
    case Registry::Busy:
        return AppText::StoreBusy + QStringLiteral(",请稍后再试");
    case Registry::AccessDenied:
        return QStringLiteral("设置文件不可写");
    case Registry::DiskFull:
        return AppText::StoreDiskFull;
    case Registry::FileNotFound:
        return AppText::StoreMissingKey;
    // Any other code, an unknown one included, reads as a disk error.
    default:
        return AppText::StoreIoError;
    }
}
