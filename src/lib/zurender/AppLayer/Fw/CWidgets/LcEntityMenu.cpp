// The right-click menu of the entity controls.
#include "CWidgets/LcEntityMenu.h"

#include "Api/LcApplication.h"
#include "OLE/LcOleMimeData.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfMenu.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace
{
// The configuration bit that keeps each standard command.
struct Kept
{
    // The command is the number an action carries as its data; the entry stays only while the bit
    // is set in the request's configuration.
    unsigned command, bit;
};
// With the default configuration 0x3FC the bits 0x1, 0x2, 0x400 and 0x800 are clear, so New, Save,
// Apply and Edit leave the menu and the others, except 1045, stay.
constexpr Kept kKept[] = {
    {LcEntityMenu::kNew, 0x1},     {LcEntityMenu::kSave, 0x2},    {LcEntityMenu::kCut, 0x4},
    {LcEntityMenu::kCopy, 0x8},    {LcEntityMenu::kPaste, 0x10},  {LcEntityMenu::kDelete, 0x20},
    {LcEntityMenu::kRename, 0x40}, {LcEntityMenu::kHidden, 0x80}, {LcEntityMenu::kRegenerate, 0x100},
    {LcEntityMenu::kApply, 0x400}, {LcEntityMenu::kEdit, 0x800},
};
constexpr unsigned kNewSubMenuBit = 0x200;
} // namespace

unsigned LcEntityMenu::Exec(QMenu *popup, QPoint global)
{
    // QMenu::exec blocks until the menu closes and gives null when it is dismissed, which
    // CommandOf turns into 0.
    return popup ? CommandOf(popup->exec(global)) : 0;
}

unsigned LcEntityMenu::CommandOf(const QAction *action)
{
    return action ? action->data().toUInt() : 0;
}

QAction *LcEntityMenu::Find(QMenu *popup, unsigned command)
{
    if (!popup)
        return nullptr;
    // Entries that open a sub-menu are passed over, and sub-menus are not searched.
    for (QAction *action : popup->actions())
        if (!action->menu() && CommandOf(action) == command)
            return action;
    return nullptr;
}

bool LcEntityMenu::CanPasteInto(_LtEntity *entity)
{
    // The clipboard can only be asked for once there is an application object.
    const QMimeData *data = qGuiApp ? QGuiApplication::clipboard()->mimeData() : nullptr;
    return entity && !LiEntityIsLeaf(entity) && LfEntityHaveWriteAccess(entity) &&
           LfIsDataFormatAvailable(data, LcOleMimeData::kObjectFormat) &&
           LfIsDataFormatAvailable(data, LcOleMimeData::kHeaderFormat);
}

std::unique_ptr<QMenu> LcEntityMenu::Build(const Request &r, QMenu **out)
{
    LcApplication *app = LfApp();
    // The popup is a sub-menu of this bar, so the caller must hold the returned bar for as long as
    // it uses the pointer put in out.
    std::unique_ptr<QMenu> bar(app ? static_cast<QMenu *>(app->CreateMenu(0)) : nullptr);
    QMenu *popup = nullptr;
    if (bar)
        for (QAction *action : bar->actions())
            if (action->menu()) {
                popup = action->menu();
                break;
            }
    // out is left untouched here, so the caller has to set its pointer to null beforehand.
    if (!popup)
        return nullptr;
    for (const Kept &k : kKept) {
        // 1045 goes whatever the configuration says.
        if (!(r.configuration & k.bit) || k.command == kHidden)
            if (QAction *action = Find(popup, k.command))
                popup->removeAction(action);
    }
    _LtEntity *first = r.targets.empty() ? r.root : r.targets.front();
    // Only the first sub-menu is treated as the New one; the loop ends there, after its entries or
    // the sub-menu itself have changed the action list.
    for (int i = 0; i < popup->actions().size(); ++i) {
        if (!popup->actions()[i]->menu())
            continue;
        if (r.configuration & kNewSubMenuBit)
            LfMenuNewEntityItems(popup, i, first, r.newMask);
        else
            popup->removeAction(popup->actions()[i]);
        break;
    }
    // This has to follow the removals, which can leave separators side by side or at an end.
    LfMenuTidySeparators(popup);

    // A command removed above is not found and is simply passed over, so the calls below need not
    // check the configuration.
    auto enable = [popup](unsigned command, bool on) {
        if (QAction *action = Find(popup, command))
            action->setEnabled(on);
    };
    auto agrees = [&r](unsigned command) { return !r.agrees || r.agrees(command); };
    if (r.targets.empty()) {
        for (unsigned command : {kRename, kCut, kCopy, kDelete, kRegenerate, kApply, kEdit})
            enable(command, false);
        enable(kPaste, CanPasteInto(r.root));
    } else {
        _LtEntityRef *chain = nullptr;
        // Prepending from the back keeps the order: targets A, B, C give the chain A, B, C.
        for (auto it = r.targets.rbegin(); it != r.targets.rend(); ++it)
            chain = LiEntityRefPrepend(chain, *it);
        // No mask lets every kind through, and only the first target is tested against it.
        const bool inCutCopyMask = !r.cutCopyMask || LfEntityInMask(r.cutCopyMask, first);
        const bool one = r.targets.size() == 1;
        enable(kCut, LfEntityCanCut(chain) && agrees(kCut) && inCutCopyMask);
        enable(kCopy, LfEntityCanCopy(chain) && agrees(kCopy) && inCutCopyMask);
        enable(kRename, LfEntityHaveWriteAccess(chain) && agrees(kRename));
        // The tree pastes into exactly one target; the list into the first.
        enable(kPaste, (r.list || one) && CanPasteInto(first) && agrees(kPaste));
        enable(kDelete, LfEntityCanDelete(chain) && agrees(kDelete));
        enable(kRegenerate, LfEntityHaveReadAccess(chain));
        enable(kSave, (r.list || one) && LfEntityIsArchive(first));
        enable(kApply, r.list || one);
        // For the tree, Edit keeps whatever state the framework's menu gave it.
        if (r.list)
            enable(kEdit, LfEntityHaveWriteAccess(chain));
        LiEntityRefDestroy(chain);
    }
    enable(kNew, true);
    if (out)
        *out = popup;
    return bar;
}
