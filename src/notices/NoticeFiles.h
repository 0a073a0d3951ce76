#pragma once

#include <QByteArray>
#include <QString>

class CodePage;

// The two notice files: line n of the texts belongs to line n of the links.
// They live in the user's data folder, since the program's own folder is not
// the user's to write on Linux. Text in code page 936, lines ended by CR LF
// (a bare LF ends a line too).
namespace NoticeFiles {

// $XDG_DATA_HOME/lantoshut
QString folder();

inline const QString TextsName = QStringLiteral("SoftConfig.ini");
inline const QString LinksName = QStringLiteral("NetConfig.ini");

// The number of lines; 0 when the file does not exist or is empty. A last
// line without a line end counts.
int FileLineCount(const QString& path);

// Line n (from 1), or "" when the file does not exist or has fewer lines.
QString FileReadLine(const CodePage& codePage, const QString& path, int n);

// Replaces the file with these bytes as a whole: written beside it under
// another name and renamed over it, so a reader sees the old file or the
// new one, never part of one. Creates the folder when it is missing.
bool replace(const QString& path, const QByteArray& bytes);

} // namespace NoticeFiles
