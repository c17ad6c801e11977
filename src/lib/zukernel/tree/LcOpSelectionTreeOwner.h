// LcOpSelectionTreeOwner: whoever shows a selection tree (a tree control,
// the automation model, the kernel's tree watcher) and must hear when the
// tree changes. The tree calls Update with bits that say what to refresh.
#pragma once

class LcOpSelectionTreeInterface;

class LcOpSelectionTreeOwner
{
public:
    // Bits of Update.
    enum UpdateBits : unsigned
    {
        // The tree's items may have changed: rebuild.
        eUPDATE_ITEMS = 0x01,
        // The review's selection changed: mark the selected items again.
        eUPDATE_SELECTION = 0x02,
        // Item names may have changed (always both bits).
        eUPDATE_NAMES = 0x0C,
        // Item colours and icons may have changed (always both bits).
        eUPDATE_ICONS = 0x30,
        // Everything changed.
        eUPDATE_ALL = 0xFF
    };

    LcOpSelectionTreeOwner() = default;
    LcOpSelectionTreeOwner(const LcOpSelectionTreeOwner &) = default;
    LcOpSelectionTreeOwner &operator=(const LcOpSelectionTreeOwner &) = default;
    virtual ~LcOpSelectionTreeOwner() = default;

    virtual void Update(unsigned bits, LcOpSelectionTreeInterface *tree) = 0;
};
