#pragma once

#include <QString>

class QApplication;

namespace Skin {
// Puts the skin file (our Qt style sheet) on the whole application. A
// missing, unreadable or broken file leaves Qt's default look; returns
// whether a sheet was applied.
bool attach(QApplication& app, const QString& path);
} // namespace Skin
