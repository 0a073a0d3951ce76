#include "platform/NativePlatform.h"

#include "platform/linux/IconvCodePage.h"
#include "platform/linux/UserStore.h"

QString NativePlatform::storeLocation()
{
    return defaultStorePath();
}

std::unique_ptr<CodePage> nativeCodePage()
{
    return std::make_unique<IconvCodePage>();
}
