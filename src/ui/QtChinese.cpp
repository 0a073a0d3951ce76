/*
 * Loads Qt's own Simplified Chinese translation from Qt's translations folder and installs it on
 * the whole application.
 */
#include "ui/QtChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtChinese(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // A translator that failed to load or install is deleted here; a loaded one stays owned by
        // the application.
        delete translator;
        return false;
    }
    return true;
}
