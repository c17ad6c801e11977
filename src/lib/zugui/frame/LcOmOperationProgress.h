// LcOmOperationProgress: the progress of a long operation the user started
// from the main window and waits for, an animation export for instance. It
// tells how far the operation has come as "<title> (<percent>%)", each time
// the whole percent changes, to whoever shows it (the frame's message
// pane), and an empty text once the operation ends.
//
// Between the operation's steps (never inside one of its sub-operations,
// such as the rendering of a frame, which owns the OpenGL context) the
// application's pending events run, so that windows repaint and the text
// shows. Input does not reach the program meanwhile, since a click or a key
// could start anything on the review the operation works on: an
// application event filter swallows mouse, key, wheel, touch, context-menu
// and close events, except the Escape key, which cancels the operation.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "progress/LcOpSimpleProgress.h"

class QEvent;

class LcOmOperationProgress : public QObject, public LcOpSimpleProgress
{
public:
    // shown gets the progress text; the operation starts at once.
    LcOmOperationProgress(const QString &title, std::function<void(const QString &)> shown);
    // Ends the operation and shows the empty text.
    ~LcOmOperationProgress() override;
    LcOmOperationProgress(const LcOmOperationProgress &) = delete;
    LcOmOperationProgress &operator=(const LcOmOperationProgress &) = delete;

    int BeginSubOp(double fraction, const unsigned short *message) override;
    int EndSubOp(int completed) override;
    int UpdateProgress(double overall, double fraction) override;

    // "message (percent%)".
    static QString ProgressText(const QString &message, int percent);
    // Whether an event is input that waits out the operation.
    static bool IsHeldBack(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_title;
    std::function<void(const QString &)> m_shown;
    int m_percent = -1;
    int m_depth = 0;
    bool m_pumping = false;
};
