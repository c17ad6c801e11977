/*
 * Keeps a single menu bar that is either installed on the main window or parked in m_kept, and
 * moves it between the two when the shown bit of the style flips. Menu() answers the bar from
 * whichever place holds it, so AddMenu edits it the same way in both. Init has to supply the
 * window before ShowMenu, which does nothing without one.
 */
#include "Managers/LcMenuMgr.h"

#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <memory>

namespace
{
// Searches sub-menus recursively. Separators and entries that open a menu are not compared
// themselves, since their data need not be a command.
bool HoldsCommand(const QList<QAction *> &actions, int command)
{
    for (const QAction *a : actions) {
        if (!a->isSeparator() && !a->menu() && a->data().toInt() == command)
            return true;
        if (a->menu() && HoldsCommand(a->menu()->actions(), command))
            return true;
    }
    return false;
}
} // namespace

LcMenuMgr::~LcMenuMgr()
{
    // A kept bar that is not on the window is the manager's.
    if (m_kept && (!m_window || m_window->menuWidget() != m_kept.data()))
        delete m_kept.data();
}

unsigned LcMenuMgr::Init(QMainWindow *window, unsigned styleLow, unsigned styleHigh)
{
    if (!window)
        return 0x40000002;
    m_window = window;
    m_style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    return 0;
}

QMenuBar *LcMenuMgr::Menu() const
{
    if (m_window && m_window->menuWidget())
        return qobject_cast<QMenuBar *>(m_window->menuWidget());
    return m_kept.data();
}

unsigned LcMenuMgr::ModifyStyle(unsigned styleLow, unsigned styleHigh)
{
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    const bool was = Shown(), now = (style & kMenuShown) != 0;
    m_style = style;
    if (!m_window || was == now)
        return 0;
    if (now && m_kept) {
        m_window->setMenuBar(m_kept.data());
        m_kept = nullptr;
    } else if (!now && m_window->menuWidget()) {
        // The cast gives null when the window's menu widget is not a QMenuBar; that widget then
        // stays where it is.
        m_kept = qobject_cast<QMenuBar *>(m_window->menuWidget());
        if (m_kept) {
            // Detaching comes first because QMainWindow deletes a menu widget it is told to
            // replace.
            m_kept->setParent(nullptr);
            m_window->setMenuWidget(nullptr);
        }
    }
    return 0;
}

unsigned LcMenuMgr::AddMenu(int id)
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    std::unique_ptr<QMenu> loaded(app ? static_cast<QMenu *>(app->CreateMenu(id)) : nullptr);
    if (!loaded || loaded->actions().isEmpty() || !loaded->actions().front()->menu())
        return 0x40000002;
    QMenu *popup = loaded->actions().front()->menu();
    QMenuBar *bar = Menu();
    if (!bar) {
        auto *made = new QMenuBar;
        // The pop-up moves to the new bar because the loaded menu is deleted on return and would
        // take a child pop-up with it.
        popup->setParent(made, popup->windowFlags());
        made->addMenu(popup);
        if (Shown() && m_window)
            m_window->setMenuBar(made);
        else
            m_kept = made;
        return 0;
    }
    // Copied before the new entry goes in, so its indexes describe the old bar: a bar A, B becomes
    // A, new, B, and a bar with only A becomes A, new.
    const QList<QAction *> existing = bar->actions();
    popup->setParent(bar, popup->windowFlags());
    QAction *entry = popup->menuAction();
    if (existing.size() > 1)
        bar->insertAction(existing[1], entry);
    else
        bar->addAction(entry);
    if (HoldsCommand(bar->actions(), kPlaceholderCommand) && !existing.isEmpty()) {
        // The placeholder pop-up goes, with its command.
        QAction *first = existing.front();
        bar->removeAction(first);
        if (first->menu() && first->menu()->parent() == bar)
            first->menu()->deleteLater();
    }
    bar->update();
    return 0;
}

unsigned LcMenuMgr::ShowMenu(int id)
{
    if (!m_window || std::find(m_added.begin(), m_added.end(), id) != m_added.end())
        return 0;
    const unsigned result = AddMenu(id);
    // The id is noted whatever AddMenu answered, so a later call with the same id returns 0
    // without another attempt.
    m_added.push_back(id);
    return result;
}
