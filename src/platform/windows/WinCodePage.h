#pragma once

#include "platform/CodePage.h"

// Code page 936 through the system's own conversion functions, one character
// at a time so that the result does not depend on how Windows treats a bad
// sequence: each invalid byte becomes one '?', a character the code page
// lacks (a whole surrogate pair included) one '?', and nothing is guessed.
class WinCodePage final : public CodePage {
public:
    QByteArray fromUnicode(const QString& text) const override;
    QString toUnicode(const QByteArray& bytes) const override;
};
