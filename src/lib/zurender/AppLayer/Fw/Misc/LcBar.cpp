/*
 * Builds a toolbar whose buttons are actions keyed by command number, and passes their presses to
 * a window's handler. LoadToolBar and AddButton fill the bar and the command table, by which
 * buttons are later found, enabled and checked. A press goes through Dispatch, a menu arrow
 * through DropDown. The buttons share one style owned by the bar, which reads the bar's colours as
 * it paints. Bars given an LcToolBar also join a static list, which UpdateApplicationBars walks to
 * match application bars to the window they handle at that moment.
 */
#include "Misc/LcBar.h"

#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "CWidgets/LcBaseWnd.h"
#include "Misc/LfToolBarResource.h"
#include "Utils/LfAppHelpers.h"
#include "Utils/LfCommandPrompt.h"
#include "Utils/LcResourceScope.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>

namespace
{
// The property that keeps a button's style on its action.
constexpr const char *kStyleProperty = "lcButtonStyle";
} // namespace

// The flat look of the bar's buttons, over the application's style.
class LcBar::FlatStyle : public QProxyStyle
{
public:
    // Built from the application style's name, not its pointer: a QProxyStyle takes ownership of a
    // style passed by pointer, and would delete the application's own along with the bar.
    explicit FlatStyle(LcBar *bar) : QProxyStyle(QApplication::style()->name()), m_bar(bar) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_PanelButtonTool || !m_bar->IsFlatLook()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // A disabled button is never hot, yet it can still be down, so a disabled checked button
        // keeps its sunken look.
        const bool enabled = option->state & State_Enabled;
        const bool hot = enabled && (option->state & State_MouseOver);
        const bool down = option->state & (State_On | State_Sunken);
        if (!hot && !down) {
            // Up and not hot: as the plain bar paints it.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect &r = option->rect;
        painter->save();
        // Hot and up gives a raised edge on the face colour; down swaps the two edge colours and
        // looks sunken. Down without the mouse over it, as a checked button at rest, is also
        // filled with the light colour.
        painter->fillRect(option->rect, down && !hot ? m_bar->LightColour() : m_bar->FaceColour());
        const QColor topLeft = down ? m_bar->ShadowColour() : m_bar->HighlightColour();
        const QColor bottomRight = down ? m_bar->HighlightColour() : m_bar->ShadowColour();
        painter->setPen(topLeft);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        // Drawn second, so the top right and bottom left corner pixels, shared by both pairs of
        // lines, take this colour.
        painter->setPen(bottomRight);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        if (down && !hot) {
            painter->setPen(m_bar->FaceColour());
            // An outline drawn with a pen covers one pixel past the rectangle.
            painter->drawRect(r.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

    // Draws a disabled picture as an engraving: its ink in the shadow colour, with a highlight
    // copy one pixel down and to the right. The result is opaque, on the face colour.
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap,
                                const QStyleOption *option) const override
    {
        if (mode != QIcon::Disabled || !m_bar->IsFlatLook() || pixmap.isNull())
            return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        // The picture's ink: every visible pixel that is neither the face
        // nor the highlight colour.
        const QImage source = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb face = m_bar->FaceColour().rgb(), highlight = m_bar->HighlightColour().rgb();
        QImage out(source.size(), QImage::Format_ARGB32);
        out.fill(m_bar->FaceColour());
        // The colours from rgb() have full alpha, so the pixel's alpha is forced to 255 before
        // comparing; a half-transparent face pixel would otherwise count as ink.
        const auto ink = [&](int x, int y) {
            const QRgb p = source.pixel(x, y);
            return qAlpha(p) >= 128 && (p | 0xFF000000u) != face && (p | 0xFF000000u) != highlight;
        };
        // The highlight pass must come first, so the shadow wins where they overlap. Ink at (3, 4)
        // gives highlight at (4, 5) and shadow at (3, 4); if (4, 5) is ink too, it ends as shadow.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (ink(x, y) && x + 1 < out.width() && y + 1 < out.height())
                    out.setPixel(x + 1, y + 1, highlight);
        const QRgb shadow = m_bar->ShadowColour().rgb();
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (ink(x, y))
                    out.setPixel(x, y, shadow);
        QPixmap result = QPixmap::fromImage(out);
        // The work is done in device pixels. Without the ratio, a 32 by 32 picture made for ratio
        // 2 would show at 32 instead of 16.
        result.setDevicePixelRatio(pixmap.devicePixelRatio());
        return result;
    }

private:
    LcBar *m_bar;
};

LcBar::LcBar(QWidget *handled, unsigned kind, const QString *name, LcToolBarMgr *manager, QWidget *parent)
    : QToolBar(parent), m_handled(handled), m_parentFrame(parent), m_kind(kind),
      m_name(name ? *name : QString()), m_manager(manager)
{
    setWindowTitle(m_name);
    setIconSize(QSize(16, 16));
    ReadColours();
    m_style = new FlatStyle(this);
}

// Either pointer may be null. With 16 by 16 pictures, no buttons and a style margin of 2, the
// button size is 16 + 2 * 2 + 6 = 26 each way.
void LcBar::GetSizes(QSize *button, QSize *image) const
{
    if (image)
        *image = iconSize();
    if (!button)
        return;
    // The buttons share one size: the first button's, or the picture's
    // with the style's margins while the bar has none.
    for (QAction *action : actions())
        if (!action->isSeparator())
            if (QWidget *widget = widgetForAction(action)) {
                *button = widget->size().isEmpty() ? widget->sizeHint() : widget->size();
                return;
            }
    const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this);
    *button = iconSize() + QSize(2 * margin + 6, 2 * margin + 6);
}

// AddButton gives each button its command number as text, so one such button is enough unless the
// bar shows icons only.
bool LcBar::HasButtonText() const
{
    if (toolButtonStyle() == Qt::ToolButtonIconOnly)
        return false;
    for (QAction *action : actions())
        if (!action->isSeparator() && !action->text().isEmpty())
            return true;
    return false;
}

QStyle *LcBar::ButtonStyle() const
{
    return m_style;
}

namespace
{
// The application bars, for their idle refresh; a bar that went is a null
// entry, dropped at the next refresh.
std::vector<QPointer<LcBar>> &ApplicationBars()
{
    static std::vector<QPointer<LcBar>> bars;
    return bars;
}
} // namespace

LcBar::~LcBar()
{
    if (m_toolBar)
        m_toolBar->ForgetBar(this);
    // The buttons go after this part: they return to the application's
    // style before the bar's own goes.
    for (QToolButton *button : findChildren<QToolButton *>())
        if (button->style() == m_style)
            button->setStyle(nullptr);
    delete m_style;
    m_style = nullptr;
    // The buttons go with the QWidget part, after this part: their
    // destruction must not reach back into the bar's command table.
    for (QAction *action : actions())
        disconnect(action, &QObject::destroyed, this, nullptr);
    m_commands.clear();
}

void LcBar::SetName(const QString &name)
{
    m_name = name;
    setWindowTitle(name);
}

void LcBar::SetDynamic(int dynamic)
{
    m_dynamic = dynamic;
    setMovable(dynamic != 0);
    setFloatable(dynamic != 0);
}

void LcBar::SetFlatLook(int flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    update();
    for (QToolButton *button : findChildren<QToolButton *>())
        button->update();
}

// Appends the buttons listed for the id, a command of 0 standing for a separator: 101, 0, 102
// gives a button, a separator and a button. An id without a list returns 0x40000002 and leaves the
// bar as it was.
unsigned LcBar::LoadToolBar(unsigned id)
{
    const std::vector<unsigned> *buttons = LfToolBarButtons(id);
    if (!buttons)
        return 0x40000002;
    for (unsigned command : *buttons) {
        if (command == 0)
            AddBarSeparator();
        else
            AddButton(command, LfToolBarIcon(command));
    }
    return 0;
}

QAction *LcBar::AddButton(unsigned command, const QIcon &icon)
{
    QAction *button = addAction(icon, QString::number(command));
    button->setData(command);
    // The prompt's two parts: the status text and the tip, as in a frame.
    button->setStatusTip(LfCommandStatusText(command));
    if (const QString tip = LfCommandToolTipText(command); !tip.isEmpty())
        button->setToolTip(tip);
    button->setProperty(kStyleProperty, kButton);
    if (QWidget *tool = widgetForAction(button))
        tool->setStyle(m_style);
    connect(button, &QAction::triggered, this, [this, command] { Dispatch(command); });
    // The table may hold another button under the same command, so the entry goes only if it is
    // this button's.
    connect(button, &QObject::destroyed, this, [this, command, button] {
        if (const auto found = m_commands.find(command); found != m_commands.end() && found->second == button)
            m_commands.erase(found);
    });
    // emplace doesn't overwrite an entry that is already there.
    m_commands.emplace(command, button);
    return button;
}

QAction *LcBar::AddBarSeparator()
{
    QAction *separator = addSeparator();
    separator->setProperty(kStyleProperty, kSeparator);
    return separator;
}

// The index counts separators too; outside the range the result is null.
QAction *LcBar::Button(int index) const
{
    const QList<QAction *> all = actions();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

QAction *LcBar::CommandButton(unsigned command) const
{
    const auto found = m_commands.find(command);
    return found == m_commands.end() ? nullptr : found->second;
}

void LcBar::EnableButton(unsigned command, int enable)
{
    if (QAction *button = CommandButton(command))
        button->setEnabled(enable != 0);
}

// Has effect only on a button made checkable by SetButtonStyle with kCheck. setChecked doesn't
// emit triggered, so no press is dispatched.
void LcBar::CheckButton(unsigned command, int check)
{
    if (QAction *button = CommandButton(command); button && button->isCheckable())
        button->setChecked(check != 0);
}

// An index outside the range reads as a separator.
unsigned LcBar::ButtonStyle(int index) const
{
    const QAction *button = Button(index);
    return button ? button->property(kStyleProperty).toUInt() : kSeparator;
}

void LcBar::SetButtonStyle(int index, unsigned style)
{
    QAction *button = Button(index);
    if (!button || button->isSeparator())
        return;
    button->setProperty(kStyleProperty, style);
    button->setCheckable(style == kCheck);
    if (style == kDropDown) {
        // The drop-down arrow of a button that opens a menu of its own; the
        // arrow is told to the window's handler as a press of the command.
        if (!button->menu()) {
            // Created once per button, so that setting the style again doesn't connect DropDown
            // twice.
            button->setMenu(new QMenu(this));
            const unsigned command = button->data().toUInt();
            connect(button->menu(), &QMenu::aboutToShow, this, [this, command] { DropDown(command); });
        }
        if (auto *tool = qobject_cast<QToolButton *>(widgetForAction(button)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void LcBar::SetLcToolBar(LcToolBar *bar)
{
    // Null only unlinks: the bar stays in the list, and UpdateApplicationBar passes over it.
    m_toolBar = bar;
    if (!bar)
        return;
    std::vector<QPointer<LcBar>> &bars = ApplicationBars();
    if (std::find(bars.begin(), bars.end(), this) == bars.end())
        bars.emplace_back(this);
}

void LcBar::UpdateApplicationBar()
{
    if (m_kind != kApplication || m_handled || !m_toolBar)
        return;
    auto *window = static_cast<QWidget *>(m_toolBar->GetHandledWindow());
    // This must precede UpdateToolBars, or it would overwrite the button states set there.
    for (QAction *button : actions())
        if (!button->isSeparator())
            button->setEnabled(window != nullptr);
    if (LcBaseWnd *base = window ? LfGetBaseWnd(window) : nullptr)
        base->UpdateToolBars(m_toolBar);
}

void LcBar::UpdateApplicationBars()
{
    std::vector<QPointer<LcBar>> &bars = ApplicationBars();
    bars.erase(std::remove(bars.begin(), bars.end(), nullptr), bars.end());
    // A refresh may make or destroy bars: walk a copy.
    const std::vector<QPointer<LcBar>> now = bars;
    // The copies are QPointers too, so a bar destroyed by an earlier refresh in this loop reads as
    // null.
    for (const QPointer<LcBar> &bar : now)
        if (bar)
            bar->UpdateApplicationBar();
}

QWidget *LcBar::GetHandledWindow() const
{
    if (m_handled)
        return m_handled;
    return m_toolBar ? static_cast<QWidget *>(m_toolBar->GetHandledWindow()) : nullptr;
}

// Tries one receiver at a time: m_press if set, and then nothing else; otherwise the handler of
// m_handled, if it has one. The handler gets the attached LcToolBar, or a wrapper that lives only
// for the call.
void LcBar::Dispatch(unsigned command)
{
    LcResourceScope scope;
    if (m_press) {
        m_press(m_handled, this, command);
        return;
    }
    auto *base = dynamic_cast<LcBaseWnd *>(m_handled);
    LcHandler *handler = base ? base->GetHandler() : nullptr;
    if (!handler)
        return;
    if (m_toolBar) {
        handler->OnButtonPress(*m_toolBar, command);
        return;
    }
    LcToolBar wrapped(this);
    handler->OnButtonPress(wrapped, command);
}

// Unlike Dispatch, asks GetHandledWindow, so it also finds the window through m_toolBar, and it
// doesn't go through m_press.
void LcBar::DropDown(unsigned command)
{
    LcResourceScope scope;
    // Frames, dialogs and containers take a bar's drop-down notice; a plain
    // window does not.
    auto *owner = dynamic_cast<LcBaseWnd *>(GetHandledWindow());
    LcHandler *handler = owner ? owner->GetHandler() : nullptr;
    if (!handler)
        return;
    LcToolBar wrapped(this);
    handler->OnButtonPress(wrapped, command);
}

void LcBar::ReadColours()
{
    const QPalette &p = palette();
    m_face = p.color(QPalette::Button);
    m_highlight = p.color(QPalette::Light);
    m_shadow = p.color(QPalette::Dark);
    m_light = p.color(QPalette::Midlight);
    // Keeps the fill of a checked button distinct from the face-coloured outline drawn inside it.
    if (m_light == m_face)
        m_light = m_highlight;
}

// Applies only while the bar floats as a window of its own. Changing a window flag hides the
// widget, hence show(). The Show event leads back here through event(), but the flag is clear by
// then, which ends the recursion.
void LcBar::KeepNoCloseBox()
{
    if (isWindow() && (windowFlags() & Qt::WindowCloseButtonHint)) {
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        show();
    }
}

void LcBar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange)
        ReadColours();
    QToolBar::changeEvent(e);
}

bool LcBar::event(QEvent *e)
{
    // The base class goes first, so the window flags are checked after QToolBar has dealt with the
    // event.
    const bool done = QToolBar::event(e);
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show)
        KeepNoCloseBox();
    return done;
}
