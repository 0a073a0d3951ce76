#pragma once

#include "platform/CodePage.h"

// Code page 936 through glibc's iconv.
class IconvCodePage final : public CodePage {
public:
    QByteArray fromUnicode(const QString& text) const override;
    QString toUnicode(const QByteArray& bytes) const override;
};
