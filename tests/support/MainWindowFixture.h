#pragma once

#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "settings/ModReg.h"

#include <QLabel>

#include <memory>

// The main window on the fakes, as a later start finds it (the defaults
// written), at a chosen time on 2026/12/12. The window is made on first
// use, so a test can prepare the store first.
struct MainWindowFixture {
    explicit MainWindowFixture(const QTime& now)
    {
        reg.InitDefaultSettings();
        reg.MarkFirstRunDone();
        p.clock.setNow(QDateTime(QDate(2026, 12, 12), now));
    }
    FrmMain& window()
    {
        if (!main)
            main = std::make_unique<FrmMain>(p.platform(), reg, tray);
        return *main;
    }
    template <class W = QLabel> W* child(const QString& name)
    {
        return window().findChild<W*>(name);
    }
    QString text(const QString& label) { return child(label)->text(); }
    QString stored(const QString& key, const QString& name)
    {
        return reg.RegReadString(Registry::LocalMachine, key, name);
    }
    void store(const QString& key, const QString& name, const QString& value)
    {
        reg.RegWriteString(Registry::LocalMachine, key, name, value);
    }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    RecordingTray tray;
    DialogAnswers answers;
    std::unique_ptr<FrmMain> main;
};
