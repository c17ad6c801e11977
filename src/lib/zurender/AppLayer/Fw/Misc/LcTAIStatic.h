#pragma once
// LcTAIStatic: one part of a text-and-image control, a label that shows
// either its text or a bitmap. Its background is the control's: the label
// paints none of its own.
#include <QLabel>

class LcTAIStatic : public QLabel
{
public:
    explicit LcTAIStatic(QWidget *parent = nullptr);
    // Whether the part shows a bitmap, and the bitmap's size.
    bool ShowsBitmap() const;
    QSize BitmapSize() const;
};
