#include "Misc/LcTAIStatic.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"

#include <QBrush>
#include <QPainter>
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

void LcTAIStatic::paintEvent(QPaintEvent *event)
{
    LcApplication *app = LfApp();
    LcCallBackHandler *host = app ? app->GetCallBackHandler() : nullptr;
    const long answer = host ? host->ProcessWindowsMessage(
                                   kStaticColour, 0, reinterpret_cast<long>(static_cast<QWidget *>(this)))
                             : 0;
    if (answer) {
        // The fill's painter ends before the label paints with its own.
        QPainter painter(this);
        painter.fillRect(rect(), *reinterpret_cast<const QBrush *>(answer));
        painter.end();
    }
    QLabel::paintEvent(event);
}
