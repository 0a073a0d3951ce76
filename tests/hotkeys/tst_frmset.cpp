// The hotkey dialog: its rows as a fresh install shows them and as stored,
// the tick boxes that enable a row, and what each way of closing stores and
// hands to the hotkeys; the modifier box keeps what is typed.

#include "FakePlatform.h"
#include "RecordingTray.h"
#include "hotkeys/FrmSet.h"
#include "hotkeys/texts.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "ui/WrapLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

struct Fixture {
    Fixture() { reg.RegCreateKeyPath(Registry::LocalMachine, Key::FastKey); }

    FrmSet* open()
    {
        dialog = new FrmSet(reg, tray, service);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }
    template <class W> W* child(const char* name, int row)
    {
        return dialog->findChild<W*>(QLatin1String(name) + u'_' + QString::number(row));
    }
    QCheckBox* check(int row) { return child<QCheckBox>("Check1", row); }
    QComboBox* combo(int row) { return child<QComboBox>("Combo1", row); }
    QLineEdit* text(int row) { return child<QLineEdit>("Text1", row); }
    QPushButton* button(const char* name)
    {
        return dialog->findChild<QPushButton*>(QLatin1String(name));
    }

    // "ch|co|tx" of a stored row.
    QString stored(int row)
    {
        const HotkeyRow r = HotkeyTable::readRow(reg, row);
        return r.ch + u'|' + r.co + u'|' + r.tx;
    }

    FakePlatform fake;
    ModReg reg{fake.registry, fake.codePage};
    RecordingTray tray;
    ModHotKey service{fake.hotkeys, reg, fake.codePage};
    QPointer<FrmSet> dialog;
};

} // namespace

class TstFrmSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshInstall();
    void tickingEnablesOnlyThatRow();
    void showsStoredRows();
    void everyWayOutStoresAndRegisters_data();
    void everyWayOutStoresAndRegisters();
    void refusingStoreIsReported_data();
    void refusingStoreIsReported();
    void modifierKeptAsTyped_data();
    void modifierKeptAsTyped();
};

void TstFrmSet::freshInstall()
{
    Fixture f;
    f.open();
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("快捷键设置"));
    // The help line breaks at punctuation, and shows all its lines.
    auto* help = f.dialog->findChild<QLabel*>(QStringLiteral("Label3"));
    QVERIFY(qobject_cast<WrapLabel*>(help));
    QVERIFY(help->height() >= help->heightForWidth(help->width()));
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!f.check(i)->isChecked());
        QCOMPARE(f.combo(i)->currentText(), QStringLiteral("Alt"));
        QCOMPARE(f.text(i)->text(), QString::number(i + 1));
        QVERIFY(!f.combo(i)->isEnabled());
        QVERIFY(!f.text(i)->isEnabled());
        QVERIFY(f.combo(i)->isEditable());
    }
    QStringList items;
    for (int n = 0; n < f.combo(0)->count(); ++n)
        items << f.combo(0)->itemText(n);
    QCOMPARE(items.join(u','), QStringLiteral("Alt,Ctrl,Shift,Win"));
}

void TstFrmSet::tickingEnablesOnlyThatRow()
{
    Fixture f;
    f.open();
    QTest::mouseClick(f.check(3), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(f.check(3)->isChecked());
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(f.combo(i)->isEnabled(), i == 3);
        QCOMPARE(f.text(i)->isEnabled(), i == 3);
    }
    QTest::mouseClick(f.check(3), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!f.combo(3)->isEnabled());
    QVERIFY(!f.text(3)->isEnabled());
}

void TstFrmSet::showsStoredRows()
{
    Fixture f;
    HotkeyTable::writeRow(f.reg, 2,
                          {QStringLiteral("1"), QStringLiteral("Ctrl"), QStringLiteral("b")});
    HotkeyTable::writeRow(f.reg, 5,
                          {QStringLiteral("0"), QStringLiteral("Shift"), QStringLiteral("Z")});
    // Only the key text of row 6 was ever stored; the rest keeps its start.
    f.reg.RegWriteString(Registry::LocalMachine, Key::FastKey, QStringLiteral("6tx"),
                         QStringLiteral("Q"));
    f.open();

    QVERIFY(f.check(2)->isChecked());
    QCOMPARE(f.combo(2)->currentText(), QStringLiteral("Ctrl"));
    QCOMPARE(f.text(2)->text(), QStringLiteral("b"));
    QVERIFY(f.combo(2)->isEnabled() && f.text(2)->isEnabled());

    QVERIFY(!f.check(5)->isChecked());
    QCOMPARE(f.combo(5)->currentText(), QStringLiteral("Shift"));
    QCOMPARE(f.text(5)->text(), QStringLiteral("Z"));
    QVERIFY(!f.text(5)->isEnabled());

    QVERIFY(!f.check(6)->isChecked());
    QCOMPARE(f.combo(6)->currentText(), QStringLiteral("Alt"));
    QCOMPARE(f.text(6)->text(), QStringLiteral("Q"));
    QCOMPARE(f.text(7)->text(), QStringLiteral("8"));
}

void TstFrmSet::everyWayOutStoresAndRegisters_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("balloon");
    QTest::newRow("确定") << "Command1" << true;
    QTest::newRow("取消") << "Command2" << false;
    QTest::newRow("close box") << "close" << false;
    QTest::newRow("Esc") << "Esc" << false;
}

void TstFrmSet::everyWayOutStoresAndRegisters()
{
    QFETCH(QString, way);
    QFETCH(bool, balloon);

    Fixture f;
    f.open();
    f.check(0)->setChecked(true);
    f.combo(0)->setCurrentText(QStringLiteral("Ctrl"));
    f.check(4)->setChecked(true);
    f.text(4)->setText(QStringLiteral("b"));
    f.check(6)->setChecked(true);
    f.combo(6)->setCurrentText(QStringLiteral("Meta"));
    f.text(6)->setText(QStringLiteral("K9"));
    f.text(7)->setText(QStringLiteral("X"));

    if (way == QLatin1String("close"))
        f.dialog->close();
    else if (way == QLatin1String("Esc"))
        QTest::keyClick(f.dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(f.button(qPrintable(way)), Qt::LeftButton);
    QTRY_VERIFY(!f.dialog);

    QCOMPARE(f.stored(0), QStringLiteral("1|Ctrl|1"));
    QCOMPARE(f.stored(3), QStringLiteral("0|Alt|4"));
    QCOMPARE(f.stored(4), QStringLiteral("1|Alt|b"));
    QCOMPARE(f.stored(6), QStringLiteral("1|Meta|K9"));
    QCOMPARE(f.stored(7), QStringLiteral("0|Alt|X"));
    // Ctrl+1, Alt + key code 98, and K without a modifier, held from now on.
    QCOMPARE(f.fake.hotkeys.held.size(), 3);
    QCOMPARE(f.fake.hotkeys.held.value(1), (RecordingHotkeys::Combination{Hotkeys::Control, 49}));
    QCOMPARE(f.fake.hotkeys.held.value(5), (RecordingHotkeys::Combination{Hotkeys::Alt, 98}));
    QCOMPARE(f.fake.hotkeys.held.value(7),
             (RecordingHotkeys::Combination{Hotkeys::NoModifier, 75}));

    if (balloon) {
        QCOMPARE(f.tray.balloons.size(), 1);
        QCOMPARE(f.tray.balloons[0].title, QStringLiteral("恭喜"));
        QCOMPARE(f.tray.balloons[0].text,
                 QStringLiteral("快捷键设置成功！如不能立即生效,请重新启动本程序！"));
        QCOMPARE(f.tray.balloons[0].icon, Tray::TrayPicture);
    } else {
        QVERIFY(f.tray.balloons.isEmpty());
    }
}

void TstFrmSet::refusingStoreIsReported_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("writesLeft"); // -1: the store refuses the batch
    QTest::newRow("确定, not writable")
        << "Command1" << Registry::AccessDenied << "设置文件不可写" << -1;
    QTest::newRow("取消, not writable")
        << "Command2" << Registry::AccessDenied << "设置文件不可写" << -1;
    QTest::newRow("确定, busy") << "Command1" << Registry::Busy
                                << "设置文件正被其他程序占用,请稍后再试" << -1;
    // The disk fills up in the middle of the second row: the first row
    // is not kept either.
    QTest::newRow("确定, disk full midway") << "Command1" << Registry::DiskFull << "磁盘已满" << 4;
}

void TstFrmSet::refusingStoreIsReported()
{
    QFETCH(QString, button);
    QFETCH(long, code);
    QFETCH(QString, reason);
    QFETCH(int, writesLeft);

    Fixture f;
    f.open();
    f.fake.registry.refuseWritesFrom(writesLeft, code);
    f.fake.registry.calls.clear();
    f.check(0)->setChecked(true);
    f.check(1)->setChecked(true);
    QTest::mouseClick(f.button(qPrintable(button)), Qt::LeftButton);
    QTRY_VERIFY(!f.dialog);

    // One balloon that says so and why, never "设置成功"; after the first
    // refusal no further value is tried.
    QCOMPARE(f.tray.balloonTexts(),
             QStringList{QStringLiteral("快捷键设置保存失败,") + reason + QStringLiteral("！")});
    QCOMPARE(f.fake.registry.calls.filter(QStringLiteral("set ")).size(),
             writesLeft < 0 ? 0 : writesLeft + 1);
    QCOMPARE(f.tray.balloons[0].title, QStringLiteral("提示"));
    f.fake.registry.setRefuseWrites(false);
    QCOMPARE(f.stored(0), QStringLiteral("||"));
    QCOMPARE(f.stored(1), QStringLiteral("||"));
    // The rows still hold for this run.
    QVERIFY(f.service.isRegistered(2));
}

void TstFrmSet::modifierKeptAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint>("modifier"); // what the row then holds
    QTest::newRow("ctrl in lower case: stored so, no modifier")
        << "ctrl" << uint(Hotkeys::NoModifier);
    QTest::newRow("Sh is not completed to Shift") << "Sh" << uint(Hotkeys::NoModifier);
    QTest::newRow("Ctrl as listed") << "Ctrl" << uint(Hotkeys::Control);
}

void TstFrmSet::modifierKeptAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(uint, modifier);
    Fixture f;
    f.open();
    f.check(0)->setChecked(true);
    QComboBox* combo = f.combo(0);
    f.dialog->activateWindow();
    combo->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog));
    combo->clearEditText();
    QTest::keyClicks(combo->lineEdit(), typed);
    QCOMPARE(combo->currentText(), typed);
    // Enter takes the text as it stands, and adds nothing to the list.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    if (f.dialog) {
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(combo->count(), 4);
        QTest::mouseClick(f.button("Command1"), Qt::LeftButton);
    }
    QTRY_VERIFY(!f.dialog);
    QCOMPARE(f.stored(0), QStringLiteral("1|%1|1").arg(typed));
    QCOMPARE(f.fake.hotkeys.held.value(1), (RecordingHotkeys::Combination{modifier, 49}));
}

QTEST_MAIN(TstFrmSet)
#include "tst_frmset.moc"
