#include "Widgets/LcRClickMenuItems.h"

#include "Api/LcBaseWindow.h"
#include "Api/LcFwTypes.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QMenu>

namespace
{
// Value id of a control's selected entity reference.
constexpr unsigned kSelectedReference = 6;
} // namespace

LcRClickMenuItems::~LcRClickMenuItems()
{
    FreeSubMenus();
}

unsigned LcRClickMenuItems::Add(LcMenuItem *item)
{
    if (!item || m_count >= kMaxItems)
        return LcFw::kFailed;
    m_items[m_count++] = item;
    return 0;
}

void LcRClickMenuItems::DeleteItems()
{
    FreeSubMenus();
    for (unsigned i = 0; i < m_count; ++i)
        delete m_items[i];
    m_count = 0;
}

void LcRClickMenuItems::FreeSubMenus()
{
    for (QPointer<QMenu> &menu : m_subMenus) {
        delete menu.data();
        menu = nullptr;
    }
}

unsigned LcRClickMenuItems::Build(const LcBaseWindow &widget, _rclickmenu **records, SelectFunc select,
                                  EnableFunc enable)
{
    FreeSubMenus();
    unsigned filled = 0, nextId = 0;
    if (records)
        *records = m_records;
    LtData value{};
    if (widget.GetValue(kSelectedReference, &value) != 0 || !value.value.ptr)
        return 0;
    auto *reference = static_cast<_LtEntityRef *>(value.value.ptr);
    _LtEntity *entity = reference->entity;
    LtNat32 subType = 0;
    LtNat32 kind = LiEntityGetType(entity, &subType);
    if (subType != 0)
        kind = subType;
    for (unsigned i = 0; i < m_count; ++i) {
        LcMenuItem *item = m_items[i];
        if (LiEntityMaskFlagOperation(item->GetEntityMask(), 4, kind) != item->GetEntityMask()) {
            item->SetID(LcMenuItem::kLeftOutId, 0);
            continue;
        }
        _rclickmenu &record = m_records[filled];
        record = _rclickmenu{};
        record.select = select;
        record.enable = enable;
        record.cleanup = nullptr;
        if (item->InitialiseRCMStruct(&record, &nextId, entity) == 0) {
            m_subMenus[filled] = record.item.hSubMenu;
            ++filled;
        }
    }
    return filled;
}

LcMenuItem *LcRClickMenuItems::Find(unsigned id) const
{
    // Items left out carry this id; no entry of the menu does.
    if (id == LcMenuItem::kLeftOutId)
        return nullptr;
    for (unsigned i = 0; i < m_count; ++i)
        if (LcMenuItem *found = m_items[i]->GetItemFromID(id))
            return found;
    return nullptr;
}
