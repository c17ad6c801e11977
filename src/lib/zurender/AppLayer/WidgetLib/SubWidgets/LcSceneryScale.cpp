/*
 * Edits one scale factor with a thumb wheel and a value box. The wheel is a plain child widget;
 * its painting and mouse input arrive through eventFilter, which passes them to the press, move
 * and release handlers. While dragging, m_value stays at the number the drag began with and each
 * move is computed from it, so the moves do not add up rounding. The release stores the result.
 * Numbers committed in the box come in as messages and go through TakeFromBox, and both ways tell
 * the parent through Report.
 */
#include "SubWidgets/LcSceneryScale.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcStepMenu.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LcResourceScope.h"
#include "SubWidgets/LfSceneryRow.h"
#include "Utils/LfTexts.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdint>

namespace
{
constexpr uintptr_t kKeyDown = 0x100, kEnter = 13;
constexpr double kFinestStep = 0.00001;
// The text of the finest step's menu item.
constexpr int kFinestStepText = 9526;

// The step entries sit in the submenu of the menu's first action. Null when there is no menu, no
// action or no submenu, which callers take as having no step menu.
QMenu *Popup(QMenu *menu)
{
    return menu && !menu->actions().isEmpty() ? menu->actions().first()->menu() : nullptr;
}
} // namespace

LcSceneryScale::LcSceneryScale(QWidget *parent) : QWidget(parent) {}

LcSceneryScale::~LcSceneryScale()
{
    delete m_menu;
    delete m_box;
    delete m_wheel;
    delete m_caption;
}

bool LcSceneryScale::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QWidget::event(event);
}

double LcSceneryScale::StepOfCommand(int command)
{
    return command == kFinestStepCommand ? kFinestStep : LfStepOfCommand(command);
}

unsigned LcSceneryScale::Initialise(unsigned *nextChildId, unsigned messageCode, int left, int top,
                                    double value, void *font)
{
    LcResourceScope scope;
    m_messageCode = messageCode;
    m_left = left;
    m_top = top;
    m_font = font;
    m_value = m_valueAtPress = m_reported = value;
    const QFont *qfont = static_cast<const QFont *>(font);

    delete m_caption;
    m_caption = LfMakeSceneryRowCaption(this, qfont, nextChildId);

    delete m_wheel;
    m_wheel = new QWidget(this);
    // The filter has to be in place before the wheel is shown, since eventFilter does the wheel's
    // painting.
    m_wheel->installEventFilter(this);
    m_images.Load(palette());
    m_wheel->setGeometry(40, 0, LcThumbImages::kWidth, LcThumbImages::kHeight);
    m_shown = m_images.IsLoaded() ? LcThumbImages::kFrame600 : LcThumbImages::kNone;
    LfArgNameChild(m_wheel, nextChildId);
    m_wheel->show();

    // The library's menu 14 starts at 0.0001; scenery scales also take the
    // finer step, which goes first.
    if (LcApplication *app = LfApp(); app && !m_menu)
        m_menu = static_cast<QMenu *>(app->CreateMenu(14));
    // The menu is kept when Initialise runs again, so the lookup stops the finest step from being
    // added twice.
    if (QMenu *popup = Popup(m_menu); popup && !LfMenuAction(popup, kFinestStepCommand)) {
        std::string text;
        LfGetNotifyResourceString(kFinestStepText, text);
        auto *finest = new QAction(QString::fromStdString(text), popup);
        finest->setData(kFinestStepCommand);
        // A null position makes insertAction append, which covers an empty submenu.
        popup->insertAction(popup->actions().isEmpty() ? nullptr : popup->actions().first(), finest);
    }
    CheckStep();

    delete m_box;
    m_box = LfMakeSceneryRowBox(this, m_minimum, m_maximum, m_value, qfont, 40 + LcThumbImages::kWidth,
                                nextChildId);
    setGeometry(left, top, 80 + LcThumbImages::kWidth, 16);
    show();
    repaint();
    return 0;
}

void LcSceneryScale::CheckStep()
{
    QMenu *popup = Popup(m_menu);
    if (!popup)
        return;
    LfStepMenuCheck(popup, m_step);
    // The added item is checked separately from the library's entries. Comparing doubles exactly
    // works here because StepOfCommand hands out the same constant.
    if (QAction *finest = LfMenuAction(popup, kFinestStepCommand)) {
        finest->setCheckable(true);
        finest->setChecked(m_step == kFinestStep);
    }
}

QMenu *LcSceneryScale::PrepareStepMenu()
{
    CheckStep();
    return Popup(m_menu);
}

void LcSceneryScale::OnMenuCommand(int command)
{
    // A command that stands for no step gives 0 and leaves the current step as it is.
    if (const double step = StepOfCommand(command); step > 0)
        m_step = step;
    CheckStep();
}

// The negated comparison is also true for NaN, which then falls back to m_value instead of passing
// as a number. Otherwise 1500 becomes 1000 and 0 becomes 0.001.
double LcSceneryScale::Clamp(double v) const
{
    if (!(v <= m_maximum))
        return std::isnan(v) ? m_value : m_maximum;
    return v < m_minimum ? m_minimum : v;
}

// Counts from the press point, not from the last move: 25 pixels to the right with step 0.01 and a
// start of 1 give 1.25, and moving back to the press point gives 1 again.
double LcSceneryScale::ValueUnderMouse() const
{
    return (m_current.x() - m_anchor.x()) * m_step + m_value;
}

// The parent receives a pointer, so the number goes into a member that outlives the call. It
// cannot be m_value, which must keep the start of the drag while moves are reported.
void LcSceneryScale::Report(double value, int dragging)
{
    if (!parentWidget())
        return;
    m_reported = value;
    LfSendGenMsgToParent(this, m_messageCode, &m_reported, this,
                         reinterpret_cast<void *>(static_cast<uintptr_t>(dragging)), 0);
}

void LcSceneryScale::OnWheelPress(const QPoint &global)
{
    m_anchor = m_current = global;
    m_dragging = 1;
    // With the mouse grabbed, moves and the release still reach the wheel after the pointer has
    // left it. Global coordinates keep the distance independent of where the wheel lies.
    m_wheel->grabMouse();
    m_value = m_valueAtPress = m_box ? m_box->GetValue() : m_value;
}

void LcSceneryScale::OnWheelMove(const QPoint &global)
{
    if (!m_dragging)
        return;
    m_current = global;
    const double raw = ValueUnderMouse();
    const double v = Clamp(raw);
    // Within the range the wheel turns with the pointer; at a bound it
    // stops on the frame it shows.
    if (v == raw && m_images.IsLoaded()) {
        m_shown = LcThumbImages::FrameFor(m_current.x() - m_anchor.x());
        m_wheel->repaint();
    }
    if (m_box)
        m_box->SetValue(v);
    Report(v, 1);
}

void LcSceneryScale::OnWheelRelease()
{
    if (!m_dragging)
        return;
    m_dragging = 0;
    m_wheel->releaseMouse();
    // Must run once per drag: ValueUnderMouse adds the distance to m_value, so a second call after
    // this assignment would add it again. The distance is that of the last move; the release
    // position is not read.
    m_value = Clamp(ValueUnderMouse());
    if (m_box)
        m_box->SetValue(m_value);
    // A drag that returns to its start has sent its moves with 1 but sends no closing report with
    // 0.
    if (m_value != m_valueAtPress)
        Report(m_box ? m_box->GetValue() : m_value, 0);
}

// Answering true keeps the event from the wheel's own handlers. Events of other objects and kinds
// not handled here go on to QWidget.
bool LcSceneryScale::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_wheel)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_wheel);
        if (m_images.IsLoaded())
            m_images.Paint(painter, m_wheel->rect(), m_shown, false, palette());
        else
            painter.fillRect(m_wheel->rect(), palette().button());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            OnWheelPress(mouse->globalPosition().toPoint());
        } else if (mouse->button() == Qt::RightButton) {
            if (QMenu *popup = PrepareStepMenu())
                if (QAction *chosen = popup->exec(mouse->globalPosition().toPoint()))
                    OnMenuCommand(chosen->data().toInt());
        }
        return true;
    }
    case QEvent::MouseMove:
        OnWheelMove(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            OnWheelRelease();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void LcSceneryScale::SetValue(double v)
{
    m_value = v;
    if (m_box)
        m_box->SetValue(v);
}

// The window title keeps the whole text, while the caption gets at most its first 31 characters.
void LcSceneryScale::SetCaption(const QString &text)
{
    setWindowTitle(text);
    if (m_caption)
        m_caption->SetCaption(text.left(31));
}

void LcSceneryScale::Show(bool show)
{
    for (QWidget *w : {static_cast<QWidget *>(m_box), m_wheel, static_cast<QWidget *>(m_caption)})
        if (w)
            w->setVisible(show);
}

void LcSceneryScale::Relayout()
{
    if (!m_autoLayout || !m_caption || !m_box || !parentWidget())
        return;
    const int width = parentWidget()->width() - m_left;
    const LtSceneryRowPlaces places = LfSceneryRowPlaces(this, m_font, width);
    const int h = places.height;
    setGeometry(m_left, m_top, width, std::max(h, LcThumbImages::kHeight));
    m_caption->setGeometry(places.caption);
    // The wheel keeps its size, centred in its place.
    const int middle = places.middle.left() + places.middle.width() / 2;
    // A place starting at 100 and 60 wide has its middle at 130, so a wheel 40 wide would go to
    // 110.
    m_wheel->move(middle - m_wheel->width() / 2, (h - m_wheel->height()) / 2);
    m_box->setGeometry(places.box);
}

void LcSceneryScale::TakeFromBox()
{
    if (!m_box)
        return;
    // Only a number that differs from the value before is told.
    const double before = m_value;
    // Enter followed by leaving the box reports once, because the second call finds m_value
    // already equal to the box.
    m_value = m_box->GetValue();
    if (m_value != before) {
        m_valueAtPress = m_value;
        Report(m_value, 0);
    }
}

unsigned LcSceneryScale::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        Relayout();
    return 0;
}

unsigned LcSceneryScale::LFM_UpdateMessage(unsigned message, long wParam)
{
    if (message == kKeyDown && wParam == static_cast<long>(kEnter))
        TakeFromBox();
    return 0;
}

unsigned LcSceneryScale::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == LcEdit::kCommitted) {
        TakeFromBox();
        return 0;
    }
    return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
}
