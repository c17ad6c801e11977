// ControlProgressStrip: the strip at the bottom of the control's window
// that shows a long load's progress: the progress message in black on
// pale yellow at the left, and beside it a bar of dotted blue lines as long
// as the fraction done. A native child window of its own, so that it lies
// over the OpenGL window without disturbing the view's picture; shown only
// while a progress runs past its delay.
#pragma once

#include <QString>
#include <QWidget>

class ControlProgressStrip : public QWidget
{
public:
    explicit ControlProgressStrip(QWidget *parent);

    // The height the strip takes: the message's height and 2.
    int StripHeight() const;
    // Shows the strip at the bottom of a client area of that size with the
    // percentage (0 to 100) drawn at once; a negative percentage hides it.
    void ShowPercent(const QString &message, int percent, int clientWidth, int clientHeight);
    int GetPercent() const { return m_percent; }
    // The rectangle the bar may fill (the strip's own coordinates).
    QRect BarRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    int m_percent = -1;
};
