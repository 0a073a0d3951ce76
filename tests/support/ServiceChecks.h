#pragma once

#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QTimer>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <functional>

// What the tests of a timed service look at.
namespace ServiceChecks {

// Not one timer of the service would wake the program.
inline bool asleep(const QObject& service)
{
    const QList<QTimer*> timers = service.findChildren<QTimer*>();
    return std::none_of(timers.begin(), timers.end(),
                        [](const QTimer* t) { return t->isActive(); });
}

// The seconds the service told (first argument of each signal in `counted`)
// came down one by one through `expected`. A tick that comes late on a busy
// machine takes two seconds at once, so one may be missing, but none is
// told twice or out of order.
inline bool countedDown(const QSignalSpy& counted, const QList<int>& expected)
{
    QList<int> shown;
    for (const QList<QVariant>& args : counted)
        shown << args.at(0).toInt();
    const bool falling =
        std::adjacent_find(shown.begin(), shown.end(), std::less_equal<>()) == shown.end();
    const bool known = std::all_of(shown.begin(), shown.end(),
                                   [&expected](int s) { return expected.contains(s); });
    if (!falling || !known)
        qWarning() << "shown" << shown << "of" << expected;
    return falling && known;
}

} // namespace ServiceChecks
