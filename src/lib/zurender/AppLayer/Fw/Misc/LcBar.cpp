#include "Misc/LcBar.h"

#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "CWidgets/LcBaseWnd.h"
#include "Misc/LfToolBarResource.h"
#include "Utils/LfCommandPrompt.h"
#include "Utils/LcResourceScope.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPalette>
#include <QToolButton>

namespace
{
// The property that keeps a button's style on its action.
constexpr const char *kStyleProperty = "lcButtonStyle";
} // namespace

LcBar::LcBar(QWidget *handled, unsigned kind, const QString *name, LcToolBarMgr *manager, QWidget *parent)
    : QToolBar(parent), m_handled(handled), m_kind(kind), m_name(name ? *name : QString()), m_manager(manager)
{
    setWindowTitle(m_name);
    setIconSize(QSize(16, 16));
    ReadColours();
}

LcBar::~LcBar()
{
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
}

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
    connect(button, &QAction::triggered, this, [this, command] { Dispatch(command); });
    connect(button, &QObject::destroyed, this, [this, command, button] {
        if (const auto found = m_commands.find(command); found != m_commands.end() && found->second == button)
            m_commands.erase(found);
    });
    m_commands.emplace(command, button);
    return button;
}

QAction *LcBar::AddBarSeparator()
{
    QAction *separator = addSeparator();
    separator->setProperty(kStyleProperty, kSeparator);
    return separator;
}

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

void LcBar::CheckButton(unsigned command, int check)
{
    if (QAction *button = CommandButton(command); button && button->isCheckable())
        button->setChecked(check != 0);
}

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
        // The drop-down arrow of a button that opens a menu of its own.
        if (!button->menu())
            button->setMenu(new QMenu(this));
        if (auto *tool = qobject_cast<QToolButton *>(widgetForAction(button)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

QWidget *LcBar::GetHandledWindow() const
{
    if (m_handled)
        return m_handled;
    return m_toolBar ? static_cast<QWidget *>(m_toolBar->GetHandledWindow()) : nullptr;
}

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

void LcBar::ReadColours()
{
    const QPalette &p = palette();
    m_face = p.color(QPalette::Button);
    m_highlight = p.color(QPalette::Light);
    m_shadow = p.color(QPalette::Dark);
    m_light = p.color(QPalette::Midlight);
    if (m_light == m_face)
        m_light = m_highlight;
}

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
    const bool done = QToolBar::event(e);
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show)
        KeepNoCloseBox();
    return done;
}
