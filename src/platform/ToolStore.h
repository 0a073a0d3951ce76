#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The settings store as the command-line tool opens it, on each system its
// own way: a command that only reads never writes, one that only changes
// values never makes a store, a store that cannot be used says why in the
// user's terms, and the keys and values can be listed for export.
class ToolStore {
public:
    struct KeyInfo {
        Registry::Hive hive;
        QString path;
    };
    struct ValueInfo {
        QString name;
        std::uint32_t type;
        QByteArray data; // as Registry::queryValue gives it
    };

    virtual ~ToolStore() = default;

    // Where the store is, in the words of the tool's help.
    static QString location();

    // nullptr, with the reason in *error, when the store cannot be used.
    static std::unique_ptr<ToolStore> open(bool mayWrite, bool mayCreate, QString* error);

    virtual Registry& registry() = 0;
    // Every write will be refused; describe(AccessDenied) says why.
    virtual bool isReadOnly() const = 0;

    // The keys at and below root in hive (when allHives: all of the
    // program's keys in both hives), HKLM before HKCU, parents before
    // children and siblings in name order, with their names as stored.
    virtual QList<KeyInfo> keys(bool allHives, Registry::Hive hive, const QString& root) = 0;
    // The values of an open key in the order of their names.
    virtual QList<ValueInfo> values(Registry::Handle key) = 0;

    // What this store has to say about a result code of its registry, or
    // "" where the code's plain meaning is all there is.
    virtual QString describe(long code) const = 0;
};

// The program's arguments after its name, as the user typed them.
QStringList toolArguments(int argc, char* argv[]);

// True when standard output is a terminal (a console window on Windows)
// rather than a file or a pipe.
bool standardOutputIsTerminal();

// Makes standard output and standard error carry bytes exactly as written:
// a .reg file is UTF-16, and Windows would otherwise turn each of its 0x0A
// bytes into two; the tools' lines end the same on every system.
void setBinaryStandardOutput();
