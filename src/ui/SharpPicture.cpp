/*
 * Chooses the "@2x" twin of a .png picture on a scaled screen, or else the ordinary picture.
 */
#include "ui/SharpPicture.h"

QPixmap sharpPicture(const QString& path, qreal ratio)
{
    if (ratio > 1.0 && path.endsWith(QLatin1String(".png"))) {
        QPixmap fine(path.chopped(4) + QLatin1String("@2x.png"));
        if (!fine.isNull()) {
            fine.setDevicePixelRatio(2.0);
            return fine;
        }
    }
    return QPixmap(path);
}
