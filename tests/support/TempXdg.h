#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// Points the XDG folders of this process at a fresh temporary folder, so a
// test never reads or writes the user's own settings.
class TempXdg {
public:
    TempXdg()
    {
        const QString base = m_dir.path();
        qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toUtf8());
        qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    }
    QString path() const { return m_dir.path(); }
    QString storePath() const
    {
        return m_dir.path() + QStringLiteral("/config/lantoshut/registry.sqlite3");
    }

private:
    QTemporaryDir m_dir;
};
