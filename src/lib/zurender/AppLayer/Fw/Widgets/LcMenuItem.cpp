#include "Widgets/LcMenuItem.h"

#include "limemman.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QAction>
#include <QMenu>
#include <new>

namespace
{
// Whether mask admits the kind: the kit's test answers the mask itself.
bool Admits(_LtEntityMask *mask, _LtEntity *entity)
{
    const LtNat32 kind = LiEntityGetType(entity, nullptr);
    return LiEntityMaskFlagOperation(mask, 4, kind) == mask;
}
} // namespace

void *LcMenuItem::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcMenuItem::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

void *LcMenuItem::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcMenuItem::operator delete[](void *block)
{
    operator delete(block);
}

LcMenuItem::LcMenuItem(_LtEntityMask *mask, int separator, int popup)
    : m_separator(separator), m_popup(popup), m_mask(mask)
{}

LcMenuItem::~LcMenuItem()
{
    for (unsigned i = 0; i < m_childCount; ++i)
        delete m_children[i];
}

unsigned LcMenuItem::AddMenuItem(LcMenuItem *child)
{
    if (m_childCount >= kMaxChildren)
        return 2;
    m_children[m_childCount++] = child;
    return 0;
}

void LcMenuItem::SetID(unsigned id, int recursive)
{
    m_id = id;
    if (recursive)
        for (unsigned i = 0; i < m_childCount; ++i)
            if (m_children[i])
                m_children[i]->SetID(id, recursive);
}

void LcMenuItem::SetMenuStringInternal(const QString &text)
{
    m_text = text.toUtf8();
}

LcMenuItem *LcMenuItem::GetItemFromID(unsigned id)
{
    if (m_id == id)
        return this;
    if (!m_popup)
        return nullptr;
    for (unsigned i = 0; i < m_childCount; ++i)
        if (LcMenuItem *found = m_children[i] ? m_children[i]->GetItemFromID(id) : nullptr)
            return found;
    return nullptr;
}

unsigned LcMenuItem::InitialiseRCMStruct(_rclickmenu *record, unsigned *nextId, _LtEntity *entity)
{
    LtMenuItemInfo &item = record->item;
    item.cbSize = LtMenuItemInfo::kRecordSize;
    item.fMask = LtMenuItemInfo::kMaskIdType;
    item.hSubMenu = nullptr;
    const auto takeId = [&] {
        item.wID = *nextId;
        SetID(*nextId, 0);
        ++*nextId;
    };
    if (m_separator) {
        item.fType = LtMenuItemInfo::kTypeSeparator;
        item.dwTypeData = nullptr;
        takeId();
    } else {
        SetMenuStringInternal(GetMenuString());
        item.dwTypeData = GetMenuStringInternal();
        item.fType = LtMenuItemInfo::kTypeString;
        takeId();
        if (m_popup) {
            item.fMask = LtMenuItemInfo::kMaskIdTypeSubMenu;
            QMenu *sub = CreateSubMenu(nextId, entity);
            if (!sub)
                return 2;
            item.hSubMenu = sub;
        }
    }
    item.hbmpChecked = nullptr;
    return 0;
}

QMenu *LcMenuItem::CreateSubMenu(unsigned *nextId, _LtEntity *entity)
{
    QMenu *menu = nullptr;
    for (unsigned i = 0; i < m_childCount; ++i) {
        LcMenuItem *child = m_children[i];
        if (!child || (entity && !Admits(m_mask, entity)))
            continue;
        _rclickmenu entry{};
        if (child->InitialiseRCMStruct(&entry, nextId, entity) != 0)
            continue;
        if (!menu)
            menu = new QMenu;
        if (entry.item.fType == LtMenuItemInfo::kTypeSeparator) {
            menu->addSeparator()->setData(entry.item.wID);
        } else if (entry.item.hSubMenu) {
            // The child's own sub-menu becomes part of this one.
            entry.item.hSubMenu->setTitle(QString::fromUtf8(entry.item.dwTypeData));
            entry.item.hSubMenu->setParent(menu, entry.item.hSubMenu->windowFlags());
            menu->addMenu(entry.item.hSubMenu)->setData(entry.item.wID);
        } else {
            menu->addAction(QString::fromUtf8(entry.item.dwTypeData))->setData(entry.item.wID);
        }
    }
    return menu;
}
