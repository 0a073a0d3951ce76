#include "app/StoreNotice.h"

#include "ui/texts.h"

#include <QFileInfo>

QString storeNoticeText(const UserStore& store)
{
    switch (store.notice) {
    case UserStore::Notice::None:
        return {};
    case UserStore::Notice::Recovered:
        return AppText::StoreRecovered.arg(QFileInfo(store.movedTo).fileName());
    case UserStore::Notice::ReadOnly:
        return AppText::StoreReadOnly;
    case UserStore::Notice::Unavailable:
        return AppText::StoreUnavailable;
    }
    return {};
}
