/*
 * Edits a number with a wheel that is dragged sideways, each pixel worth one step. A press takes
 * the start value from the box, moves add the distance from an anchor point, and the release
 * writes the result through ApplyValue. The step comes from a right-click menu, into which the
 * range limits are put for each showing and from which they are taken out afterwards. Three points
 * steer a drag: m_press for the picture, m_anchor for the value and m_current for the latest
 * position.
 */
#include "SubWidgets/LcShdrThumbEdit.h"

#include "Api/LcApplication.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcStepMenu.h"
#include "SubWidgets/LfArgControl.h"
#include "SubWidgets/LfNumberText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "limemman.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <new>

LcShdrThumbEdit::LcShdrThumbEdit(int liveUpdate, QWidget *parent)
    : QAbstractButton(parent), m_liveUpdate(liveUpdate)
{}

LcShdrThumbEdit::~LcShdrThumbEdit()
{
    delete m_menu;
    delete m_box;
    delete m_label;
}

bool LcShdrThumbEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QAbstractButton::event(event);
}

void LcShdrThumbEdit::InitialiseWheel(bool integer)
{
    // Held for the whole function, so it spans both the image loading and the menu creation.
    LcResourceScope scope;
    m_images.Load(palette());
    resize(LcThumbImages::kWidth, LcThumbImages::kHeight);
    m_shown = isEnabled() ? LcThumbImages::kFrame600 : LcThumbImages::kDisabled630;
    if (integer)
        m_step = 1;
    m_menuNumber = integer ? 17 : 14;
    // The menu is created once and kept; the destructor deletes it. The steps sit in the submenu
    // of its first action, so an empty menu leaves the wheel without a popup.
    if (LcApplication *app = LfApp(); app && !m_menu)
        m_menu = static_cast<QMenu *>(app->CreateMenu(m_menuNumber));
    if (QMenu *popup = m_menu && !m_menu->actions().isEmpty() ? m_menu->actions().first()->menu() : nullptr)
        LfStepMenuCheck(popup, m_step);
}

LcEdit *LcShdrThumbEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                    int rowHeight, unsigned editorWord, int rowTop, void *font,
                                    const char *label, unsigned short linkedArgument, unsigned linkFlags)
{
    (void)editorWord;
    if (Bind(entity, argument, linkedArgument, linkFlags) != 0)
        return nullptr;
    m_rowTop = rowTop;
    m_rowHeight = rowHeight;
    // Must follow Bind, since the value type decides between whole steps and fractions, and
    // precede Layout, which keeps the size the wheel gets here.
    InitialiseWheel(m_valueType == 1 || m_valueType == 2);
    QWidget *parent = parentWidget();
    m_label = LfArgMakeLabel(parent, argument, label, font, nextChildId);
    m_box = new LcEdit(this, m_valueType, m_currentValue, m_minimum, m_maximum, parent);
    LfArgNameChild(m_box, nextChildId);
    if (font)
        m_box->setFont(*static_cast<const QFont *>(font));
    m_box->show();
    LfArgAddToolTip(parent, m_box, argument);
    if (m_autoLayout)
        Layout(1);
    repaint();
    return m_box;
}

double LcShdrThumbEdit::GetControlValue()
{
    return m_box ? m_box->GetValue() : m_currentValue;
}

void LcShdrThumbEdit::ShowValue()
{
    if (m_box)
        m_box->SetValue(m_shownValue);
}

void LcShdrThumbEdit::Refresh()
{
    LoadValue();
    ShowValue();
}

void LcShdrThumbEdit::Layout(int enabled)
{
    (void)enabled;
    LayoutRow(m_rowTop, m_rowHeight, m_label, 0, this, kKeepSize, m_box, m_hideValueBox ? kHide : 0);
}

unsigned LcShdrThumbEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}

double LcShdrThumbEdit::ValueUnderMouse(int x, bool *clamped) const
{
    // With the anchor at 40, a step of 0.1 and a current value of 2, x = 55 gives 15 * 0.1 + 2 =
    // 3.5. A maximum of 3 would turn that into 3 and set clamped.
    double v = (x - m_anchor.x()) * m_step + m_currentValue;
    // Only bounds that are finite numbers hold, so the wheel never shows a
    // value that is none.
    *clamped = true;
    if (std::isfinite(m_maximum) && v > m_maximum)
        v = m_maximum;
    else if (std::isfinite(m_minimum) && v < m_minimum)
        v = m_minimum;
    else
        *clamped = false;
    // A sum that is no finite number falls back to the value the drag last counted from.
    return std::isfinite(v) ? v : m_currentValue;
}

void LcShdrThumbEdit::UpdateBitmap()
{
    // Counted from the press and not from the anchor, which moves along during live update and
    // would make the picture jump back.
    m_shown = m_enabled ? LcThumbImages::FrameFor(m_current.x() - m_press.x()) : LcThumbImages::kDisabled630;
    repaint();
}

void LcShdrThumbEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (QMenu *popup = PrepareStepMenu()) {
            QAction *chosen = popup->exec(event->globalPosition().toPoint());
            // The command is read from the action before the call, because OnMenuCommand deletes
            // the range items and the chosen action may be one of them. A dismissed menu sends 0,
            // so the clean-up still runs.
            OnMenuCommand(chosen ? chosen->data().toInt() : 0);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_press = m_anchor = m_current = p;
    m_dragging = 1;
    grabMouse();
    // Starting from the box lets a number typed there, but not yet written, be the base of the
    // drag.
    m_currentValue = m_shownValue = m_box ? m_box->GetValue() : m_currentValue;
    m_pending = 0;
}

void LcShdrThumbEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint p = event->position().toPoint();
    // Only sideways movement counts; a purely vertical move writes nothing.
    const bool moved = p.x() != m_anchor.x();
    if (moved && !m_liveUpdate)
        m_pending = 1;
    m_current = p;
    bool clamped = false;
    const double v = ValueUnderMouse(p.x(), &clamped);
    // At a bound the wheel stops turning.
    if (!clamped)
        UpdateBitmap();
    if (m_box) {
        m_box->SetValue(v);
        m_box->repaint();
    }
    if (moved && m_liveUpdate) {
        ApplyValue(1);
        // After a live write the next move counts only the distance from here. Without live update
        // the anchor stays at the press, so a mouse that overshot a bound must come back by the
        // overshoot before the value changes again.
        m_anchor = p;
    }
}

void LcShdrThumbEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = 0;
    releaseMouse();
    bool clamped = false;
    // Uses the position of the last move, not that of the release event. A click without a move
    // has a distance of 0 and so keeps the value taken at the press, within the bounds.
    const double v = ValueUnderMouse(m_current.x(), &clamped);
    m_currentValue = v;
    if (m_box)
        m_box->SetValue(v);
    if (parentWidget())
        parentWidget()->setFocus();
    ApplyValue(0);
}

void LcShdrThumbEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_enabled = isEnabled();
        // The picture is derived from the one shown before, so m_shown has to be updated here and
        // not worked out in paintEvent.
        m_shown = LcThumbImages::AfterEnableChange(m_shown);
        repaint();
    }
    QAbstractButton::changeEvent(event);
}

void LcShdrThumbEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_images.Paint(painter, rect(), m_shown, false, palette());
}

QMenu *LcShdrThumbEdit::PrepareStepMenu()
{
    QMenu *popup = m_menu && !m_menu->actions().isEmpty() ? m_menu->actions().first()->menu() : nullptr;
    if (!popup)
        return nullptr;
    // Clears what an earlier showing may have left, so the range items never pile up.
    RemoveRangeItems(popup);
    LfStepMenuCheck(popup, m_step);
    std::string minimum, maximum;
    // A limit beyond 100000 in size gets a text without a number; -100000 itself is still printed.
    if (m_minimum < -100000) {
        LfGetNotifyResourceString(8614, minimum);
    } else {
        LfGetNotifyResourceString(8529, minimum);
        minimum += " " + LfFormatFixed3(m_minimum);
    }
    if (m_maximum > 100000) {
        LfGetNotifyResourceString(8615, maximum);
    } else {
        LfGetNotifyResourceString(8530, maximum);
        maximum += " " + LfFormatFixed3(m_maximum);
    }
    // Taken before anything is inserted: both the minimum and its separator go in front of this
    // action, giving minimum, separator, steps, separator, maximum. In an empty popup it is null,
    // and Qt then appends instead.
    QAction *first = popup->actions().isEmpty() ? nullptr : popup->actions().first();
    auto *low = new QAction(QString::fromStdString(minimum), popup);
    low->setData(10000);
    popup->insertAction(first, low);
    QAction *separator = popup->insertSeparator(first);
    separator->setData(10002);
    popup->addSeparator()->setData(10003);
    popup->addAction(QString::fromStdString(maximum))->setData(10001);
    LfStepMenuTrimToRange(popup, m_minimum, m_maximum);
    return popup;
}

void LcShdrThumbEdit::RemoveRangeItems(QMenu *popup)
{
    // actions() returns a list by value, so removing from the popup does not disturb the loop. The
    // numbers 10000 to 10003 are the two limits and two separators added by PrepareStepMenu.
    for (QAction *action : popup->actions()) {
        const int id = action->data().toInt();
        if (action->data().isValid() && id >= 10000 && id <= 10003) {
            popup->removeAction(action);
            delete action;
        }
    }
}

void LcShdrThumbEdit::OnMenuCommand(int command)
{
    // A command that stands for no step leaves m_step as it was, while the range items are removed
    // either way.
    if (const double step = LfStepOfCommand(command); step > 0) {
        m_step = step;
    }
    if (QMenu *popup = m_menu && !m_menu->actions().isEmpty() ? m_menu->actions().first()->menu() : nullptr)
        RemoveRangeItems(popup);
}
