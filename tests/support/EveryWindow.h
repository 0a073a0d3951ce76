#pragma once

#include <QString>
#include <QStringList>

// Every window of the program as a user reaches it: the menu entries that
// open them, and the class names of all of them, the main window and the
// warning card (which a test makes itself) included. Tests that look at
// every window take them from here, so a new window is looked at by all.
namespace EveryWindow {

inline const QStringList menuItems{
    QStringLiteral("MnuTime"),   QStringLiteral("MnuSetSys"),   QStringLiteral("MnuKey"),
    QStringLiteral("MnuAbout"),  QStringLiteral("MMnuNong"),    QStringLiteral("MMnuDjs"),
    QStringLiteral("MMnuNote"),  QStringLiteral("MMnuClock"),   QStringLiteral("MMnuShut"),
    QStringLiteral("MMnuPromt"), QStringLiteral("MMnuSection"), QStringLiteral("MMnuRun")};

inline const QStringList classNames{
    QStringLiteral("FrmMain"),    QStringLiteral("FrmTime"),     QStringLiteral("FrmSetMain"),
    QStringLiteral("FrmSet"),     QStringLiteral("FrmAbout"),    QStringLiteral("FrmNong"),
    QStringLiteral("FrmTimeing"), QStringLiteral("FrmDest"),     QStringLiteral("FrmLocka"),
    QStringLiteral("FrmShut"),    QStringLiteral("FrmPromt"),    QStringLiteral("FrmPart"),
    QStringLiteral("FrmRun"),     QStringLiteral("FrmShutPromt")};

} // namespace EveryWindow
