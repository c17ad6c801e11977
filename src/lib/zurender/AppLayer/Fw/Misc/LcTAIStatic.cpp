#include "Misc/LcTAIStatic.h"

#include <QPixmap>

LcTAIStatic::LcTAIStatic(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool LcTAIStatic::ShowsBitmap() const
{
    return !pixmap().isNull();
}

QSize LcTAIStatic::BitmapSize() const
{
    return pixmap().size();
}
