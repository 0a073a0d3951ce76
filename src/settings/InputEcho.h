#pragma once

#include <QString>
#include <QStringView>

// Text from outside (a command-line argument, a line of a file) quoted back
// in a message. A terminal acts on control characters instead of showing
// them, so an escape sequence in a bad argument could rewrite the screen or
// ring the bell; and a rejected line can be megabytes long.
namespace InputEcho {

// Longest piece of input a message quotes back, in characters.
inline constexpr qsizetype MaxLength = 80;

// Every control character (C0, DEL, C1) as \xNN and the Unicode line and
// paragraph separators as \uNNNN; everything else as it is.
QString escaped(QStringView text);

// The first MaxLength characters of text, escaped, and "…" when text went
// on.
QString shortened(QStringView text);

// shortened(text) in double quotes.
QString quoted(QStringView text);

} // namespace InputEcho
