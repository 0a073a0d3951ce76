#pragma once

#include <QByteArray>
#include <QString>

// Text as the Chinese Windows ANSI functions see it: code page 936.
class CodePage {
public:
    virtual ~CodePage() = default;

    // Characters that code page 936 cannot hold become '?', as on Windows.
    virtual QByteArray fromUnicode(const QString& text) const = 0;
    // Bytes that are not valid code page 936 become '?'; every byte of the
    // input yields at least part of a character, none is dropped.
    virtual QString toUnicode(const QByteArray& bytes) const = 0;
};
