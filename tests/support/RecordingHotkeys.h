#pragma once

#include "platform/Hotkeys.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// Hotkeys as a test sees them: what is held under each id, every call in
// order, and a way to press one. Like the real platforms it refuses a
// combination that another id holds; refuse() makes it refuse one more,
// as if another program held it.
class RecordingHotkeys final : public Hotkeys {
    Q_OBJECT
public:
    struct Combination {
        std::uint32_t modifiers = 0;
        int key = 0;
        bool operator==(const Combination&) const = default;
    };

    bool registerHotkey(int id, std::uint32_t modifiers, int key) override
    {
        calls << QStringLiteral("add %1 %2 %3").arg(id).arg(modifiers).arg(key);
        held.remove(id);
        const Combination wanted{modifiers, key};
        if (refused.contains(QStringLiteral("%1 %2").arg(modifiers).arg(key)))
            return false;
        for (const Combination& other : std::as_const(held)) {
            if (other == wanted)
                return false;
        }
        held.insert(id, wanted);
        return true;
    }
    void unregisterHotkey(int id) override
    {
        calls << QStringLiteral("del %1").arg(id);
        held.remove(id);
    }

    void refuse(std::uint32_t modifiers, int key)
    {
        refused.insert(QStringLiteral("%1 %2").arg(modifiers).arg(key));
    }
    // The user pressed the combination held under id (or any id at all).
    void fire(int id) { Q_EMIT activated(id); }

    QMap<int, Combination> held;
    QStringList calls;
    QSet<QString> refused;
};
