#pragma once
// LcRClickMenuItems: the right-click menu items of one entity widget and
// the records it hands its control. Building the records offers each item
// whose mask admits the kind of the entity under the click; an item left
// out gets the id no entry carries. The sub-menus of pop-ups belong to the
// items' owner and live until the next build or the owner's end, so a
// control may show them while its menu is up.
#include "Widgets/LcMenuItem.h"
#include "Widgets/LtRClickMenu.h"

#include <QPointer>
#include <QWidget>

class LcBaseWindow;

class LcRClickMenuItems
{
public:
    static constexpr unsigned kMaxItems = 50;
    using SelectFunc = void (*)(int, _LtEntityRef *, void *);
    using EnableFunc = int (*)(int, _LtEntityRef *, void *);

    LcRClickMenuItems() = default;
    ~LcRClickMenuItems();
    LcRClickMenuItems(const LcRClickMenuItems &) = delete;
    LcRClickMenuItems &operator=(const LcRClickMenuItems &) = delete;

    // 0, or 0x40000002 for a null item or when 50 items are held.
    unsigned Add(LcMenuItem *item);
    unsigned Count() const { return m_count; }
    LcMenuItem *Item(unsigned index) const { return index < m_count ? m_items[index] : nullptr; }
    // Deletes the items (for an owner that owns them).
    void DeleteItems();

    // Fills the records for a click on the selected entity reference of
    // widget's control (value 6): the number of records, with their address
    // in *records. No selected entity gives 0 records.
    unsigned Build(const LcBaseWindow &widget, _rclickmenu **records, SelectFunc select, EnableFunc enable);
    // The first item that carries id, or null.
    LcMenuItem *Find(unsigned id) const;

private:
    void FreeSubMenus();

    LcMenuItem *m_items[kMaxItems] = {};
    unsigned m_count = 0;
    _rclickmenu m_records[kMaxItems] = {};
    QPointer<QMenu> m_subMenus[kMaxItems];
};
