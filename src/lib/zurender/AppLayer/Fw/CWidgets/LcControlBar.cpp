// The control bar: a dock widget that sizes the widgets it carries.
#include "CWidgets/LcControlBar.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcSize.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Utils/LcApplicationFriend.h"
#include "Widgets/LcWidgetControlBar.h"

#include <QMainWindow>
#include <QResizeEvent>

#include <new>

namespace
{
// The bar styles kept: alignment, floating and the rest of the bar's own.
constexpr unsigned kBarStyleMask = 0x40FFFF;
constexpr unsigned kFloatingStyle = 0x4;
// The docked frame round the widgets: left, top, and what the right and
// bottom edges keep.
constexpr int kFrameLeft = 3, kFrameTop = 10, kFrameWidth = 9, kFrameHeight = 16;
} // namespace

LcControlBar::LcControlBar(QWidget *parent) : QDockWidget(parent)
{
    // Floating or docking can leave the size as it was and so bring no resize event; this signal
    // makes sure PositionChanged still sees the new state. With the bar as context, the connection
    // ends with it.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // Docked again: the dock area takes the docking width back.
        if (!floating)
            if (auto *frame = qobject_cast<QMainWindow *>(parentWidget()))
                frame->resizeDocks({this}, {m_docking.width()}, Qt::Horizontal);
        PositionChanged();
    });
}

LcControlBar::~LcControlBar()
{
    // After DestroyWindow the chain has already run and m_destroyed makes this a no-op; a bar
    // deleted in another way, say by its parent, reports its end here.
    RunDestroyChain();
}

int LcControlBar::Create(QWidget *parent, unsigned style, unsigned id)
{
    m_floating = QSize(250, 600);
    m_docking = QSize(250, 600);
    m_barStyle = style & kBarStyleMask;
    m_id = id;
    if (parent && parentWidget() != parent)
        setParent(parent);
    setAttribute(Qt::WA_StyledBackground);
    setGeometry(0, 0, 80, 80);
    return 1;
}

int LcControlBar::IsProbablyFloating() const
{
    // A bar counts as docked only as a child of a QMainWindow: a parent of another class gives 1
    // before the style and Qt's own isFloating are asked.
    const auto *frame = qobject_cast<const QMainWindow *>(parentWidget());
    if (!frame || isWindow())
        return 1;
    return (m_barStyle & kFloatingStyle) || isFloating() ? 1 : 0;
}

void LcControlBar::OnSizedOrDocked(int cx, int cy, int floating, int)
{
    LcApplication *app = LfApp();
    if (!app)
        return;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        LcWidget *widget = app->WidgetFromWinObject(child);
        if (!widget || !(widget->GetStyle() & kAutoResize))
            continue;
        // Docked at 250 by 600, a child goes to (3, 10) with 241 by 584, which leaves 6 on the
        // right and 6 at the bottom. The docked height is read from the bar itself, not from cy.
        if (floating)
            child->setGeometry(0, 0, cx, cy);
        else
            child->setGeometry(kFrameLeft, kFrameTop, cx - kFrameWidth, height() - kFrameHeight);
        child->update();
    }
    if (auto *own = dynamic_cast<LcWidgetControlBar *>(app->WidgetFromWinObject(this)))
        own->BarFloated(IsProbablyFloating());
}

QSize LcControlBar::CalcDynamicLayout(int length, unsigned mode)
{
    // Docking questions are answered from m_docking and store nothing. A stretched bar takes
    // 0x7FFF along the stretch: kHorzDock, kStretch and kHorz with 250 by 600 give 32767 by 600.
    if (mode & (kHorzDock | kVertDock)) {
        if (mode & kStretch)
            return (mode & kHorz) ? QSize(0x7FFF, m_docking.height()) : QSize(m_docking.width(), 0x7FFF);
        return m_docking;
    }
    if (mode & kMruWidth)
        return m_floating;
    // From here on the call stores as well as answers: the length replaces one side of the
    // floating size, and of the docking size when its flag is set.
    if (mode & kLengthY) {
        m_floating.setHeight(length);
        if (m_flags & kHeightDocks)
            m_docking.setHeight(length);
        return {m_floating.width(), length};
    }
    m_floating.setWidth(length);
    if (m_flags & kWidthDocks)
        m_docking.setWidth(length);
    return {length, m_floating.height()};
}

void LcControlBar::PositionChanged()
{
    const int floating = IsProbablyFloating();
    const QSize now = size();
    // The starting values, 0xFFFF by 0xFFFF and 3, stand for no real state, as floating is 0 or 1,
    // so the first call gives 1 | 2 = 3 and lays the children out.
    const int changed = (now != m_lastSize ? 1 : 0) | (floating != m_lastFloating ? 2 : 0);
    if (!changed)
        return;
    // Stored before the layout, so a call that comes back in from it finds nothing changed and
    // stops; kResizeControl reads the same values later.
    m_lastSize = now;
    m_lastFloating = floating;
    OnSizedOrDocked(now.width(), now.height(), floating, changed);
}

void LcControlBar::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    // A floating bar that the user resizes takes the new size as its
    // floating size, and as its docking size as far as the flags say.
    if (IsProbablyFloating()) {
        // CalcDynamicLayout takes one side at a time, so 400 by 500 needs two calls: mode 0 stores
        // the width 400, kLengthY the height 500.
        CalcDynamicLayout(event->size().width(), 0);
        CalcDynamicLayout(event->size().height(), kLengthY);
    }
    PositionChanged();
}

void LcControlBar::moveEvent(QMoveEvent *event)
{
    QDockWidget::moveEvent(event);
    PositionChanged();
}

unsigned LcControlBar::LFM_ModifyControl(unsigned id, void *value, int children)
{
    switch (id) {
    case kResizeControl:
        OnSizedOrDocked(m_lastSize.width(), m_lastSize.height(), m_lastFloating, 0);
        return 0;
    case kFlagsControl:
        m_flags = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        return 0;
    case kDockingControl:
        if (const auto *s = static_cast<const LcSize *>(value))
            m_docking = QSize(s->cx, s->cy);
        return 0;
    case kFloatingControl:
        if (const auto *s = static_cast<const LcSize *>(value))
            m_floating = QSize(s->cx, s->cy);
        return 0;
    default:
        return LcMsgMap::LFM_ModifyControl(id, value, children);
    }
}

bool LcControlBar::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QDockWidget::event(e);
}

void LcControlBar::RunDestroyChain()
{
    if (m_destroyed)
        return;
    // Set before anything is sent, so a destroy call that returns to this bar ends at the check
    // above.
    m_destroyed = true;
    LcApplication *app = LfApp();
    if (!app || !app->IsInitialised())
        return;
    bool underFramework = false, passedContainer = false;
    // The climb stops at the nearest dialog or frame. A container of base type 12 or 13 on the way
    // is enough by itself to send the message through the parent; with neither, the application is
    // told directly.
    for (QWidget *p = parentWidget(); p && !underFramework; p = p->parentWidget()) {
        if (app->DialogFromWinObject(p) || app->FrameFromWinObject(p))
            underFramework = true;
        else if (LcWidget *owner = app->WidgetFromWinObject(p);
                 owner && (owner->GetBaseType() == 12 || owner->GetBaseType() == 13))
            passedContainer = true;
    }
    if (underFramework || passedContainer)
        LfSendGenMsgToParent(this, LcFwId::LFM_DestroyWidget, this, nullptr, nullptr, 0);
    else
        LcApplicationFriend::DestroyWidget(app, this);
}

void LcControlBar::DestroyWindow()
{
    if (m_destroyed)
        return;
    // The chain climbs the parent links, so it runs while the bar is still in place; deleteLater
    // then waits for the event loop, so calls still running on the bar can finish.
    RunDestroyChain();
    hide();
    deleteLater();
}

long LcControlBar::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                   unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(21);
    auto *bar = new (std::nothrow) LcControlBar(static_cast<QWidget *>(parent));
    if (!bar)
        return 0x40000006;
    auto *own = dynamic_cast<LcWidgetControlBar *>(widget);
    if (!bar->Create(static_cast<QWidget *>(parent),
                     own ? static_cast<unsigned>(own->GetControlBarStyle()) : 0,
                     own ? static_cast<unsigned>(own->GetControlBarID()) : 0)) {
        delete bar;
        return 0x40000002;
    }
    bar->setWindowTitle(QString::fromUtf8(title ? title : ""));
    bar->show();
    widget->SetWindow(bar);
    return 0;
}
