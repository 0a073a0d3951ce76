#pragma once

#include <QPixmap>
#include <QString>

// One of our built-in pictures for a screen of the given scale. Each has an
// "@2x" twin drawn at twice the size, taken on any screen scaled by more
// than one: enlarged, the ordinary picture would be blocky at 2 and soft
// and uneven at 1.5. `path` names the ordinary one (":/clock/colon.png").
QPixmap sharpPicture(const QString& path, qreal ratio);
