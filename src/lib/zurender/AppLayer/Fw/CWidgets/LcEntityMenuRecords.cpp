// A widget's own commands in the entity tree's and list's right-click menu.
#include "CWidgets/LcEntityMenuRecords.h"

#include "Api/LcApplication.h"
#include "Utils/LfAppHelpers.h"

#include <QMenu>

#include <algorithm>
#include <cstring>

namespace
{
// The records whose prompts the framework's menu hook answers now.
const LcEntityMenuRecords *g_current = nullptr;

// What the enable function answers: greyed (1) or disabled (2) leave the
// entry unusable.
constexpr int kGreyed = 1, kDisabled = 2;
} // namespace

// The records, the targets and the popup are kept as plain pointers, so they must stay valid until
// the destructor has run, which reads the records and takes entries out of the popup.
LcEntityMenuRecords::LcEntityMenuRecords(QMenu *popup, _rclickmenu *records, unsigned count,
                                         _LtEntityRef *targets, void *control, unsigned notice,
                                         unsigned firstId)
    : m_popup(popup), m_firstId(firstId), m_records(records), m_targets(targets), m_control(control)
{
    // Leaving here keeps m_ids empty and the hook as it was, so Dispatch finds nothing and the
    // destructor has nothing to undo.
    if (!popup || !records)
        return;
    m_ids.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        _rclickmenu &record = records[i];
        // The own id is stored even when the item cannot go in, which keeps m_ids in step with the
        // records by index.
        m_ids.push_back(record.item.wID);
        const unsigned id = m_firstId + i;
        const LtMenuItemInfo &item = record.item;
        const QString text = QString::fromUtf8(item.dwTypeData ? item.dwTypeData : "");
        QAction *action = nullptr;
        if (item.cbSize != LtMenuItemInfo::kRecordSize) {
            action = nullptr;
        } else if (item.fType & LtMenuItemInfo::kTypeSeparator) {
            action = popup->addSeparator();
        } else if (item.hSubMenu) {
            // The shift makes a sub-menu entry with own id 5 come back as 11505 when firstId is
            // 11500.
            ShiftIds(item.hSubMenu, static_cast<int>(m_firstId));
            item.hSubMenu->setTitle(text);
            action = popup->addMenu(item.hSubMenu);
        } else {
            action = popup->addAction(text);
        }
        if (!action) {
            if (LcApplication *app = LfApp())
                app->Notify(notice, control, nullptr, nullptr);
        } else {
            // An entry that opens a sub-menu gets its id too; the destructor finds each entry by
            // this number.
            action->setData(id);
        }
        if (action && record.enable)
            action->setEnabled(
                (record.enable(static_cast<int>(m_ids[i]), targets, control) & (kGreyed | kDisabled)) == 0);
    }
    g_current = this;
    // The former hook is kept so that the destructor can put it back.
    m_previousHook = LfSetStatusMessageHook(Prompt);
}

LcEntityMenuRecords::~LcEntityMenuRecords()
{
    if (g_current == this) {
        LfSetStatusMessageHook(m_previousHook);
        g_current = nullptr;
    }
    for (unsigned i = 0; i < m_ids.size(); ++i) {
        _rclickmenu &record = m_records[i];
        if (record.cleanup)
            record.cleanup(&record, m_control);
        // The sub-menu goes back to its owner with its own ids.
        if (record.item.hSubMenu)
            ShiftIds(record.item.hSubMenu, -static_cast<int>(m_firstId));
        const QList<QAction *> actions = m_popup->actions();
        for (QAction *action : actions)
            if (action->data().toUInt() == m_firstId + i) {
                m_popup->removeAction(action);
                // The action of a sub-menu belongs to that QMenu and must outlive this object; the
                // actions made by addAction and addSeparator are deleted here.
                if (!action->menu())
                    delete action;
                break;
            }
    }
}

void LcEntityMenuRecords::ShiftIds(QMenu *menu, int by)
{
    // Only entries that can be chosen are renumbered; the shift goes down through nested menus,
    // and a second call with the negative amount restores the ids.
    for (QAction *action : menu->actions()) {
        if (action->menu())
            ShiftIds(action->menu(), by);
        else if (!action->isSeparator())
            action->setData(static_cast<unsigned>(static_cast<int>(action->data().toUInt()) + by));
    }
}

bool LcEntityMenuRecords::MenuItemContainsID(const QMenu *menu, unsigned id)
{
    if (!menu)
        return false;
    for (const QAction *action : menu->actions()) {
        if (action->menu() ? MenuItemContainsID(action->menu(), id)
                           : !action->isSeparator() && action->data().toUInt() == id)
            return true;
    }
    return false;
}

bool LcEntityMenuRecords::Dispatch(unsigned command, bool targetsForSubMenus)
{
    for (unsigned i = 0; i < m_ids.size(); ++i) {
        _rclickmenu &record = m_records[i];
        // The sub-menu's ids are still shifted at this point, so the command can be compared with
        // them as it came from the menu.
        const bool inSubMenu = record.item.hSubMenu && MenuItemContainsID(record.item.hSubMenu, command);
        if (command == m_firstId + i || inSubMenu) {
            // A choice inside a sub-menu reaches the top-level record, with
            // the record's own id.
            if (record.select)
                record.select(static_cast<int>(m_ids[i]),
                              !targetsForSubMenus || inSubMenu ? m_targets : nullptr, m_control);
            // The command counts as handled even if the record has no select function.
            return true;
        }
    }
    return false;
}

unsigned LcEntityMenuRecords::StatusMessage(unsigned id, char *buffer, int size) const
{
    // The test against m_firstId comes first because the unsigned subtraction would wrap for a
    // smaller id.
    if (id < m_firstId || id - m_firstId >= m_ids.size() || !buffer || size <= 0)
        return 0x40000002;
    const char *text = m_records[id - m_firstId].item.dwTypeData;
    if (!text)
        return 0x40000002;
    // The text is cut to leave room for the closing zero: with size 5, "Open file" becomes "Open".
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 0;
}

int LcEntityMenuRecords::Prompt(int id, char *buffer, int size)
{
    // The hook is a plain function without an object, so g_current supplies one; a negative id is
    // turned away before the cast to unsigned.
    return g_current && id >= 0
               ? static_cast<int>(g_current->StatusMessage(static_cast<unsigned>(id), buffer, size))
               : 0x40000002;
}
