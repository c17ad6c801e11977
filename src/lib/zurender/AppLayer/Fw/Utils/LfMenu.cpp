/*
 * Edits context menus in place: one function takes out surplus separators, the other narrows a
 * new-entity sub-menu to what an entity may hold. The second walks a fixed table that pairs kinds
 * with command numbers, tests each kind against a kit mask and drops the actions that fail. What
 * survives decides whether the sub-menu stays, goes or is replaced by a single action. Both
 * functions return 0 whatever they did.
 */
#include "Utils/LfMenu.h"

#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

unsigned LfMenuTidySeparators(QMenu *menu)
{
    if (!menu)
        return 0;
    // Each pass removes at most one action and then reads the list afresh, since the old copy
    // still holds the removed one. With S for a separator, S A S S B S loses its first, then the
    // second of the pair, then the last; the fourth pass finds nothing and ends the loop.
    for (bool removed = true; removed;) {
        removed = false;
        const QList<QAction *> actions = menu->actions();
        QAction *remove = nullptr;
        bool afterSeparator = false, anyItem = false;
        for (int i = 0; i < actions.size() && !remove; ++i) {
            QAction *a = actions[i];
            if (a->menu())
                continue;
            if (a->isSeparator()) {
                if (!anyItem || afterSeparator)
                    remove = a;
                afterSeparator = true;
            } else {
                anyItem = true;
                afterSeparator = false;
            }
        }
        // The end is looked at only once the forward scan has found nothing to remove.
        if (!remove) {
            // The last plain entry may be a separator.
            for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i) {
                if (actions[i]->menu())
                    continue;
                if (actions[i]->isSeparator())
                    remove = actions[i];
                break;
            }
        }
        if (remove) {
            menu->removeAction(remove);
            // Removing only detaches the action; it is deleted just when this menu is its parent,
            // so an action owned elsewhere survives.
            if (remove->parent() == menu)
                delete remove;
            removed = true;
        }
    }
    return 0;
}

namespace
{
// The kit's access variable and its write bit, the child-kind mask, and
// the empty mask.
constexpr LtNat32 kAccessVariable = 0x8000A, kWriteBit = 0x2, kChildKinds = 25;
constexpr LtNat32 kMaskIntersect = 1, kMaskTest = 4;
// A marker value, not an address: it may be compared with but never read through.
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);

// The new-entity commands by the kind they create, in the order tested.
struct KindCommand
{
    LtNat32 kind;
    int command;
};
constexpr KindCommand kNewCommands[] = {
    {1, 1049},   {21, 1153}, {3, 1050},  {15, 1164},  {4, 1051},  {192, 1062}, {193, 1063},
    {194, 1065}, {8, 1055},  {23, 1165}, {195, 1064}, {19, 1066}, {18, 1067},  {199, 1069},
    {198, 1068}, {5, 1052},  {6, 1053},  {7, 1054},   {14, 1061}, {9, 1056},   {10, 1057},
    {17, 1098},  {16, 1100}, {20, 1113}, {11, 1058},  {12, 1059}, {13, 1060},  {22, 1154},
};

// The text of the single command left: the kind's name, or for the light
// kinds the light menu's texts.
int SingleCommandText(LtNat32 kind, int command)
{
    switch (command) {
    case 1062:
        return 8203;
    case 1063:
        return 8204;
    case 1064:
        return 8205;
    case 1065:
        return 8206;
    case 1068:
    case 1069:
        return 8202; // the light types without a key of their own
    default:
        // Kind 3 gives text 423. The table's kinds above 24 all have their command handled above,
        // so they do not reach the 0.
        return kind <= 24 ? static_cast<int>(kind) + 420 : 0;
    }
}

bool Writable(_LtEntity *entity)
{
    LtData access{};
    return LiEntityGetVariable(entity, kAccessVariable, &access) == 0 && (access.value.n32 & kWriteBit);
}

void RemoveAction(QMenu *menu, QAction *action)
{
    menu->removeAction(action);
    if (action->parent() == menu)
        delete action;
}
} // namespace

unsigned LfMenuNewEntityItems(QMenu *menu, int position, _LtEntity *entity, _LtEntityMask *mask)
{
    if (!menu || position < 0 || position >= menu->actions().size())
        return 0;
    QAction *item = menu->actions()[position];
    LtData childKinds{};
    _LtEntityMask *kinds = nullptr;
    // kinds stays null when the entity is missing, not writable or its mask cannot be read, and a
    // null mask removes the item below.
    if (entity && Writable(entity) && LiEntityGetVariable(entity, kChildKinds, &childKinds) == 0)
        kinds = static_cast<_LtEntityMask *>(childKinds.value.ptr);
    if (kinds && mask) {
        // Only the kinds both the entity and the caller name.
        const int count = LiEntityMaskGetFlags(mask, nullptr);
        // The first call, without a buffer, only asks for the count; the second fills the buffer.
        // A caller's mask without flags admits nothing, not everything.
        std::vector<LtNat32> flags(count > 0 ? static_cast<std::size_t>(count) : 0);
        if (count > 0)
            LiEntityMaskGetFlags(mask, flags.data());
        kinds = count > 0
                    ? LiEntityMaskOperation(kinds, kMaskIntersect, static_cast<LtNat32>(count), flags.data())
                    : kEmptyMask;
    }
    QMenu *sub = item->menu();
    if (!kinds || kinds == kEmptyMask || !sub) {
        RemoveAction(menu, item);
        return 0;
    }
    std::vector<KindCommand> kept;
    // Actions are found by the command number in their data, so their order in the sub-menu does
    // not matter; those with a command outside the table are neither tested nor counted.
    for (const KindCommand &row : kNewCommands) {
        QAction *found = nullptr;
        for (QAction *a : sub->actions())
            if (!a->isSeparator() && a->data().toInt() == row.command)
                found = a;
        if (!found)
            continue;
        // The test counts as passed when the kit gives back the very mask it was handed.
        if (LiEntityMaskFlagOperation(kinds, kMaskTest, row.kind) == kinds)
            kept.push_back(row);
        else
            RemoveAction(sub, found);
    }
    if (kept.empty()) {
        RemoveAction(menu, item);
    } else if (kept.size() == 1) {
        std::string text;
        LfGetNotifyResourceString(SingleCommandText(kept[0].kind, kept[0].command), text);
        auto *single = new QAction(QString::fromStdString(text), menu);
        single->setData(kept[0].command);
        // The new action goes in first because the old item marks the place and may be deleted by
        // the removal.
        menu->insertAction(item, single);
        RemoveAction(menu, item);
    }
    return 0;
}
