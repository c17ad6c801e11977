/*
 * Builds tool bars on demand and keeps a record of each id with its bar. GetToolBar looks for a
 * live record first, then has the subclass make the bar, applies the standard styles and font, and
 * for kinds other than frames merges the buttons into the first bar. Init must set owner and kind
 * before that. The pop-up menu addresses bars by their position in the records, so
 * BuildToolBarMenu and ChooseToolBar have to see the same list.
 */
#include "Managers/LcToolBarMgr.h"

#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"
#include "limemman.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <new>

namespace
{
// Well above 0, which ToolBarMenu passes on when the menu is dismissed, so ChooseToolBar can tell
// that from an entry.
constexpr unsigned kFirstMenuId = 1000;

struct Styles
{
    int id;
    // Zero-based button positions that get the check style.
    std::vector<int> checks;
    // Positions pushed in from the start; the table lists them under checks too.
    std::vector<int> checked;
    // Command ids, not positions, unlike the two lists above.
    std::vector<unsigned> dropDowns;
};

const std::vector<Styles> &StandardStyles()
{
    static const std::vector<Styles> table = {
        {513, {0, 5}, {}, {}},
        {544, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {}},
        {548, {0}, {}, {}},
        {551, {5, 6, 7, 9}, {}, {}},
        {552, {4, 5}, {}, {}},
        {553, {1, 2, 3, 5}, {}, {}},
        {554, {1, 2, 3, 5}, {}, {}},
        {558, {3}, {}, {}},
        {559, {3, 5, 6}, {}, {}},
        {562, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, {1118, 1126}},
        {570, {0, 1, 2}, {0, 1, 2}, {}},
        {573, {0, 1, 2, 3, 5, 6, 7}, {0, 1, 2, 3, 5, 6, 7}, {}},
    };
    return table;
}
} // namespace

void *LcToolBarMgr::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcToolBarMgr::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

LcToolBarMgr::~LcToolBarMgr() = default;

unsigned LcToolBarMgr::Init(QWidget *owner, unsigned kind)
{
    m_owner = owner;
    m_kind = kind;
    return 0;
}

void LcToolBarMgr::Prune()
{
    // A QPointer turns null when its bar is deleted, whoever deleted it.
    std::erase_if(m_records, [](const Record &r) { return r.bar.isNull(); });
}

LcBar *LcToolBarMgr::FindToolBar(int id)
{
    Prune();
    for (const Record &r : m_records)
        if (r.id == id)
            return r.bar.data();
    return nullptr;
}

LcBar *LcToolBarMgr::MakeBar(int id)
{
    auto *bar = new LcBar(m_owner.data(), m_kind, nullptr, this, m_owner.data());
    if (bar->LoadToolBar(static_cast<unsigned>(id)) != 0) {
        delete bar;
        return nullptr;
    }
    return bar;
}

void LcToolBarMgr::SetButtonStyles(int id, LcBar *bar)
{
    if (!bar)
        return;
    for (const Styles &s : StandardStyles()) {
        if (s.id != id)
            continue;
        for (int index : s.checks)
            bar->SetButtonStyle(index, LcBar::kCheck);
        for (int index : s.checked)
            if (QAction *button = bar->Button(index))
                button->setChecked(true);
        // Drop-downs are matched by command: on bar 562 the buttons carrying 1118 and 1126 get the
        // style wherever they stand.
        for (unsigned command : s.dropDowns)
            for (int i = 0; i < bar->ButtonCount(); ++i)
                if (bar->Button(i)->data().toUInt() == command)
                    bar->SetButtonStyle(i, LcBar::kDropDown);
    }
}

LcBar *LcToolBarMgr::GetToolBar(int id)
{
    LcResourceScope scope;
    if (LcBar *found = FindToolBar(id))
        return found;
    if (!m_owner)
        return nullptr;
    LcBar *bar = NewToolBar(id);
    if (!bar)
        return nullptr;
    SetButtonStyles(id, bar);
    if (LcApplication *app = LfApp(); app && app->GetFont())
        bar->setFont(*static_cast<const QFont *>(app->GetFont()));
    // FindToolBar has just pruned, so the first record points to a live bar. After the merge the
    // new record names that same bar, and several ids can share it.
    if (!m_records.empty() && m_kind != LcBar::kFrame)
        bar = Merge(m_records.front().bar.data(), bar);
    m_records.push_back({id, bar, 1});
    return bar;
}

LcBar *LcToolBarMgr::Merge(LcBar *into, LcBar *added)
{
    into->AddBarSeparator();
    for (int i = 0; i < added->ButtonCount(); ++i) {
        QAction *button = added->Button(i);
        if (button->isSeparator()) {
            into->AddBarSeparator();
            continue;
        }
        QAction *copy = into->AddButton(button->data().toUInt(), button->icon());
        const unsigned style = added->ButtonStyle(i);
        // The button just added is the last one. Its style is copied before its checked state
        // because a QAction ignores setChecked while it is not checkable.
        into->SetButtonStyle(into->ButtonCount() - 1, style);
        copy->setChecked(button->isChecked());
        copy->setEnabled(button->isEnabled());
    }
    into->adjustSize();
    delete added;
    return into;
}

unsigned LcToolBarMgr::ArrangeToolBars(QRect *out, int)
{
    QWidget *owner = m_owner.data();
    if (!out || !owner)
        return 0;
    // The room left under the bars that sit at the top of the window.
    QRect room = owner->rect();
    // QRect's bottom is the last row inside, hence the 1: a bar at 0 with height 30 has bottom 29
    // and leaves the room from 30 down. With no visible bar the top stays 0.
    int top = 0;
    Prune();
    for (const Record &r : m_records)
        if (r.bar && r.bar->isVisibleTo(owner) && r.bar->parentWidget() == owner)
            top = std::max(top, r.bar->geometry().bottom() + 1);
    room.setTop(top);
    *out = room;
    return 0;
}

// Entries follow the order of the records, so the entry with id 1002 stands for record 2. Null
// without records.
QMenu *LcToolBarMgr::BuildToolBarMenu() const
{
    if (m_records.empty())
        return nullptr;
    auto *menu = new QMenu;
    unsigned id = kFirstMenuId;
    for (const Record &r : m_records) {
        QAction *entry = menu->addAction(r.bar ? r.bar->Name() : QString());
        entry->setCheckable(true);
        entry->setChecked(r.shown != 0);
        entry->setData(id++);
    }
    return menu;
}

unsigned LcToolBarMgr::ChooseToolBar(unsigned id)
{
    // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
    // id such as the 0 of a dismissed menu.
    if (id < kFirstMenuId || id - kFirstMenuId >= m_records.size())
        return 0;
    Record &r = m_records[id - kFirstMenuId];
    r.shown = !r.shown;
    return r.bar ? ShowToolBar(r.bar.data(), r.shown) : 0;
}

unsigned LcToolBarMgr::ToolBarMenu()
{
    LcResourceScope scope;
    Prune();
    QMenu *menu = BuildToolBarMenu();
    if (!menu)
        return 0;
    QAction *chosen = menu->exec(QCursor::pos());
    // Read before the menu is deleted, since the menu owns the chosen action.
    const unsigned id = chosen ? chosen->data().toUInt() : 0;
    delete menu;
    return ChooseToolBar(id);
}
