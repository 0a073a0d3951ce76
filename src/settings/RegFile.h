#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class CodePage;

// Settings as a .reg text file, the format the Windows registry editor reads
// and writes, so a user can move settings between machines and edit them by
// hand. Export writes string values as hex(1): bytes, since only the exact
// stored bytes (with their zero padding) read back the same everywhere.
namespace RegFile {

// The first line of every file.
inline const QString Header = QStringLiteral("Windows Registry Editor Version 5.00");

// "HKLM", "HKEY_LOCAL_MACHINE", "hkcu", …; false for any other hive.
bool hiveFromName(const QString& name, Registry::Hive* hive);
QString hiveName(Registry::Hive hive); // the long name

// Splits "HKLM\Software\LantoShut" into its hive and key path (which is
// empty for a bare hive); false when the hive is not one we keep.
bool splitKeyName(const QString& keyName, Registry::Hive* hive, QString* path);

// REG_SZ, REG_BINARY, …, REG_TYPE_<decimal> for types without a name.
QString typeName(std::uint32_t type);

// Why a key path or value name may not be stored, or "" when it may. A NUL
// ends the name wherever it is handed on as C text (the store would keep
// less than was asked), and a line break cannot stand in a .reg file, so an
// export would drop the value or fail. `what` starts the message ("the value
// name").
QString nameFault(QStringView name, const QString& what);

struct Operation {
    enum class Kind { CreateKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    Registry::Hive hive = Registry::LocalMachine;
    QString keyPath;
    QString name; // "" is the unnamed value (@)
    std::uint32_t type = Registry::None;
    QByteArray data;
    int line = 0;

    bool operator==(const Operation&) const = default;
};

struct ParseResult {
    QList<Operation> operations;
    int errorLine = 0; // 0 when the whole file is good
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads a whole file: UTF-16LE with its byte order mark, or UTF-8 with or
// without one. "text" values are stored the way the settings store writes
// text (ModReg's encoding in codePage), so a hand-written file behaves as the
// user expects. The first error stops the parse; no operation of a bad file
// is returned.
ParseResult parse(const QByteArray& file, const CodePage& codePage);

// Applies parsed operations as one batch: all of them land or none does.
// Returns the first failing registry code (0 on success); *failedLine names
// the file line of the operation that failed.
long apply(Registry& registry, const QList<Operation>& operations, int* failedLine);

struct Value {
    QString name;
    std::uint32_t type = Registry::Sz;
    QByteArray data;
};
struct Key {
    Registry::Hive hive = Registry::LocalMachine;
    QString path;
    QList<Value> values;
};

// The file for these keys in their order: UTF-16LE with byte order mark and
// CRLF line ends. Fails (empty result, *error set) for a name with a line
// break, which the format cannot hold.
QByteArray write(const QList<Key>& keys, QString* error);

} // namespace RegFile
