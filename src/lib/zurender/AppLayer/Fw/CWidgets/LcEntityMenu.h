#pragma once
// LcEntityMenu: the right-click menu of the entity list and tree, built
// from the framework's standard entity menu. The control's menu
// configuration keeps or removes each standard command (1045 is never
// shown); the New sub-menu is pruned for the target entity; commands are
// enabled by what the targets allow and what the parent agrees to
// (LFM_UpdateCanDoEntityOp). The tree pastes into exactly one target, the
// list into the first of several.
#include <QMenu>

#include <functional>
#include <memory>
#include <vector>

struct _LtEntity;
struct _LtEntityMask;

class LcEntityMenu
{
public:
    static constexpr unsigned kNew = 1035, kSave = 1036, kCut = 1006, kCopy = 1007, kPaste = 1008,
                              kDelete = 1012, kRename = 1046, kHidden = 1045, kRegenerate = 1029,
                              kApply = 1071, kEdit = 1072;
    static constexpr unsigned kDefaultConfiguration = 0x3FC;

    struct Request
    {
        unsigned configuration = kDefaultConfiguration;
        // The targets; empty when the menu acts on the root alone (then
        // root is judged for paste and the entity commands are greyed).
        std::vector<_LtEntity *> targets;
        _LtEntity *root = nullptr;
        // The kinds the New sub-menu may offer besides what the target may
        // hold (none: what the target may hold).
        _LtEntityMask *newMask = nullptr;
        _LtEntityMask *cutCopyMask = nullptr;
        bool list = false;
        // Whether the parent agrees to a command for the targets.
        std::function<bool(unsigned command)> agrees;
    };

    // Shows the popup at the global point and answers the chosen command
    // (0 for none); tests give their own.
    using Runner = std::function<unsigned(QMenu *popup, QPoint global)>;
    static unsigned Exec(QMenu *popup, QPoint global);

    // Builds the menu; null when the framework has none.
    static std::unique_ptr<QMenu> Build(const Request &request, QMenu **popup);
    // The command of an action of the menu, 0 for none.
    static unsigned CommandOf(const QAction *action);
    static QAction *Find(QMenu *popup, unsigned command);
    // Whether the clipboard holds entities that may go into the entity.
    static bool CanPasteInto(_LtEntity *entity);
};
