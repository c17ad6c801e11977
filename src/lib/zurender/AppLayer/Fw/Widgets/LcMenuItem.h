#pragma once
// LcMenuItem: an entry that an application adds to the right-click menu of
// an entity list, tree or preview. A derived class gives the text, says
// whether the entry is enabled and acts when it is chosen. An item is
// offered only for entities whose kind its mask admits; it may be a
// separator or a pop-up of up to 50 children, which it owns.
//
// Every time the item is offered it takes the next command id of the menu
// being built (a pop-up before its children); an item left out gets id
// 10000, which no entry carries.
#include "Widgets/LtRClickMenu.h"

#include <QString>
#include <QByteArray>

struct _LtEntity;
struct _LtEntityMask;
struct _LtEntityRef;

class LcMenuItem
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    static constexpr unsigned kMaxChildren = 50;
    static constexpr unsigned kLeftOutId = 10000;

    explicit LcMenuItem(_LtEntityMask *mask = reinterpret_cast<_LtEntityMask *>(5), int separator = 0,
                        int popup = 0);
    virtual ~LcMenuItem();
    LcMenuItem(const LcMenuItem &) = delete;
    LcMenuItem &operator=(const LcMenuItem &) = delete;

    virtual QString GetMenuString() = 0;
    // 0 enabled, 1 greyed, 2 disabled.
    virtual int MenuItemEnable(_LtEntityRef *reference, void *control) = 0;
    virtual void MenuItemSelect(_LtEntityRef *reference, void *control) = 0;

    // 0, or 2 (nothing added) when the item already holds 50 children.
    // The item owns the child.
    unsigned AddMenuItem(LcMenuItem *child);
    void SetID(unsigned id, int recursive);
    unsigned GetID() const { return m_id; }
    _LtEntityMask *GetEntityMask() const { return m_mask; }
    int IsSeparator() const { return m_separator; }
    int IsPopup() const { return m_popup; }
    unsigned GetChildCount() const { return m_childCount; }
    void SetMenuStringInternal(const QString &text);
    // Valid until the text is set again.
    const char *GetMenuStringInternal() const { return m_text.constData(); }
    // This item when its id matches, else (pop-ups only) the first child
    // that matches, searched depth first; null otherwise.
    LcMenuItem *GetItemFromID(unsigned id);
    // Fills record for this item, taking ids from *nextId: 0, or 2 when a
    // pop-up has no entry to show. A pop-up's sub-menu belongs to the
    // caller.
    unsigned InitialiseRCMStruct(_rclickmenu *record, unsigned *nextId, _LtEntity *entity);

private:
    QMenu *CreateSubMenu(unsigned *nextId, _LtEntity *entity);

    QByteArray m_text;
    int m_separator;
    int m_popup;
    LcMenuItem *m_children[kMaxChildren] = {};
    unsigned m_childCount = 0;
    unsigned m_id = 0;
    _LtEntityMask *m_mask;
};
