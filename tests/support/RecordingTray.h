#pragma once

#include "ui/Tray.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QStringList>

// The tray as a test sees it: what was added, every balloon, the menu.
class RecordingTray final : public Tray {
    Q_OBJECT
public:
    struct Balloon {
        QString title;
        QString text;
        BalloonIcon icon;
        Urgency urgency;
    };

    bool isAvailable() const override { return available; }
    void add(const QString& tipText, const QIcon&, QMenu* m) override
    {
        added = true;
        tip = tipText;
        menu = m;
    }
    void balloon(const QString& title, const QString& text, BalloonIcon icon,
                 Urgency urgency = Normal) override
    {
        balloons.append({title, text, icon, urgency});
    }
    void remove() override { removed = true; }

    void doubleClick() { Q_EMIT openRequested(); }
    // The desktop's tray comes or goes.
    void setAvailable(bool on)
    {
        available = on;
        Q_EMIT availabilityChanged(on);
    }
    QStringList balloonTexts() const
    {
        QStringList texts;
        for (const auto& b : balloons)
            texts << b.text;
        return texts;
    }

    bool available = true;
    bool added = false;
    bool removed = false;
    QString tip;
    QPointer<QMenu> menu;
    QList<Balloon> balloons;
};
