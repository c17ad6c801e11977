#pragma once
// LcTAIStatic: one part of a text-and-image control, a label that shows
// either its text or a bitmap. Before it paints, the host's callback
// handler is asked for the part's brush (ProcessWindowsMessage with the
// static control kind, no device context and the part's window): a nonzero
// answer is a QBrush the host keeps, and the part is filled with it;
// without one the part paints no background of its own, and the control's
// shows through.
#include <QLabel>

class LcTAIStatic : public QLabel
{
public:
    // The control kind of a static's colour question.
    static constexpr long kStaticColour = 6;

    explicit LcTAIStatic(QWidget *parent = nullptr);
    // Whether the part shows a bitmap, and the bitmap's size.
    bool ShowsBitmap() const;
    QSize BitmapSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
