/*
 * Turns mouse drags on the wheel into reports to the parent widget and keeps the picture turning
 * meanwhile. A left press grabs the mouse and reports the position with the step, moves choose a
 * new frame and may be reported, and the release ends the drag and reports last. The step comes
 * from the resolution, a direct setter or the right-click menu, which is made in Initialise and
 * trimmed again each time it is offered.
 */
#include "SubWidgets/LcThumbEdit.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "SubWidgets/LcStepMenu.h"
#include "Utils/LcResourceScope.h"
#include "limemman.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <new>

LcThumbEdit::LcThumbEdit(int reportEveryMove, QWidget *parent)
    : QAbstractButton(parent), m_reportEveryMove(reportEveryMove)
{
    setFocusPolicy(Qt::StrongFocus);
}

LcThumbEdit::~LcThumbEdit()
{
    delete m_menu;
}

unsigned LcThumbEdit::Initialise()
{
    LcResourceScope scope;
    m_images.Load(palette());
    resize(LcThumbImages::kWidth, LcThumbImages::kHeight);
    m_shown = isEnabled() ? LcThumbImages::kFrame600 : LcThumbImages::kDisabled630;
    // A second call reloads the pictures but keeps the menu already made, along with the steps
    // trimmed from it.
    if (LcApplication *app = LfApp(); app && !m_menu)
        m_menu = static_cast<QMenu *>(app->CreateMenu(14));
    PrepareStepMenu();
    repaint();
    return 0;
}

void LcThumbEdit::MoveAndSizeToBitmap(int x, int y)
{
    setGeometry(x, y, LcThumbImages::kWidth, LcThumbImages::kHeight);
}

void LcThumbEdit::SetMinMax(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void LcThumbEdit::SetSubRange(double minimum, double maximum)
{
    m_subMinimum = minimum;
    m_subMaximum = maximum;
    m_subRangeSet = 1;
}

void LcThumbEdit::SetResolution(unsigned n)
{
    // Index 0 and index 3 both mean 0.01, and 9 or more falls back to it; SetResolution(5) gives
    // 1.
    static const double kSteps[] = {0.01, 0.0001, 0.001, 0.01, 0.1, 1, 10, 100, 1000};
    m_step = n < 9 ? kSteps[n] : 0.01;
}

QSize LcThumbEdit::sizeHint() const
{
    return QSize(LcThumbImages::kWidth, LcThumbImages::kHeight);
}

QMenu *LcThumbEdit::PrepareStepMenu()
{
    // The step commands sit in the sub-menu of the first action, and LfMenuAction does not
    // descend, so that sub-menu is what must be passed on.
    QMenu *popup = m_menu && !m_menu->actions().isEmpty() ? m_menu->actions().first()->menu() : nullptr;
    if (!popup)
        return nullptr;
    LfStepMenuCheck(popup, m_step);
    LfStepMenuTrimToRange(popup, m_minimum, m_maximum);
    // Without this flag the initial sub-range of 0 to 0 would remove every step, since each one is
    // above 0.
    if (m_subRangeSet)
        LfStepMenuTrimToSubRange(popup, m_subMinimum, m_subMaximum);
    return popup;
}

void LcThumbEdit::OnMenuCommand(int command)
{
    // A command that is no step gives 0 and leaves the step as it was.
    if (const double step = LfStepOfCommand(command); step > 0)
        m_step = step;
}

void LcThumbEdit::Report(unsigned message, int x, int y, bool withStep)
{
    if (!parentWidget())
        return;
    // The record lives on the stack, so a receiver must copy what it needs during the call and not
    // keep the address.
    LtThumbReport record{x, y, LtData{}};
    if (withStep) {
        record.step.type = 4;
        record.step.value.d = m_step;
    }
    LfSendGenMsgToParent(this, kMouseReport, reinterpret_cast<void *>(static_cast<uintptr_t>(message)), this,
                         &record, 0);
}

void LcThumbEdit::UpdateBitmap()
{
    // The distance is taken from the press point, not from the last report, so the frame depends
    // only on where the pointer is now.
    m_shown = m_enabled ? LcThumbImages::FrameFor(m_current.x() - m_press.x()) : LcThumbImages::kDisabled630;
    repaint();
}

void LcThumbEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // exec waits for the user and gives null when the menu is dismissed, which keeps the
        // current step.
        if (QMenu *popup = PrepareStepMenu())
            if (QAction *chosen = popup->exec(event->globalPosition().toPoint()))
                OnMenuCommand(chosen->data().toInt());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    m_press = m_anchor = m_current = p;
    m_dragging = 1;
    // With the grab, moves and the release still arrive once the pointer has left the small wheel.
    grabMouse();
    QAbstractButton::mousePressEvent(event);
    Report(kButtonDown, p.x(), p.y(), true);
}

void LcThumbEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint p = event->position().toPoint();
        // m_anchor is the last position reported, so a repeated event at the same pixel sends
        // nothing. With m_reportEveryMove at 0 the parent hears only the press and the release.
        const bool moved = m_reportEveryMove && p != m_anchor;
        m_current = p;
        UpdateBitmap();
        if (moved) {
            Report(kMouseMove, p.x(), p.y(), false);
            m_anchor = p;
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}

void LcThumbEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // The drag is ended and the grab released before the parent is told, so its handler runs with
    // the mouse free.
    m_dragging = 0;
    releaseMouse();
    QAbstractButton::mouseReleaseEvent(event);
    if (parentWidget())
        parentWidget()->setFocus();
    Report(kButtonUp, p.x(), p.y(), false);
}

void LcThumbEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_enabled = isEnabled();
        // A wheel not yet initialised shows kNone and stays that way; Initialise then picks the
        // picture from isEnabled().
        m_shown = LcThumbImages::AfterEnableChange(m_shown);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void LcThumbEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_images.Paint(painter, rect(), m_shown, m_resizeImage != 0, palette());
}
