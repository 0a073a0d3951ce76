#include "app/StoreNotice.h"

#include "ui/texts.h"

namespace {

QString reasonText(StoreCause cause)
{
    using Cause = StoreCause;
    switch (cause) {
    case Cause::DiskFull:
        return AppText::StoreDiskFull;
    case Cause::NoPermission:
        return AppText::StoreNoPermission;
    case Cause::Busy:
        return AppText::StoreBusy;
    case Cause::NoMemory:
        return AppText::StoreNoMemory;
    case Cause::IoError:
        return AppText::StoreIoError;
    case Cause::NewerLayout:
        return AppText::StoreNewer;
    case Cause::None:
    case Cause::Damaged:
    case Cause::NotOurs:
    case Cause::NotAFile:
        break;
    }
    return AppText::StoreUnusable;
}

} // namespace

QString storeNoticeText(const StoreState& store)
{
    const QString reason = reasonText(store.cause);
    switch (store.notice) {
    case StoreState::Notice::None:
        return {};
    case StoreState::Notice::Recovered:
        // The whole path: the user has to be able to find the old settings.
        return (store.cause == StoreCause::NotOurs ? AppText::StoreNotOurs
                                                              : AppText::StoreRecovered)
            .arg(store.movedTo);
    case StoreState::Notice::ReadOnly:
        return AppText::StoreReadOnly.arg(reason);
    case StoreState::Notice::Unavailable:
        if (!store.movedTo.isEmpty())
            return AppText::StoreMovedUnavailable.arg(reason, store.movedTo);
        return (store.noFile ? AppText::StoreCannotCreate : AppText::StoreUnavailable).arg(reason);
    }
    return {};
}
