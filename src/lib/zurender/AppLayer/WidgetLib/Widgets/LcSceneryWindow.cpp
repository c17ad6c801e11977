/*
 * Follows one scenery pointer through exchange, removal and change messages, and leaves reading
 * and showing its values to the derived window's TakeScenery. Each handler then passes its message
 * on to LcCWnd.
 */
#include "Widgets/LcSceneryWindow.h"

#include "Widgets/LfSceneryValues.h"

using namespace LfScenery;

LcSceneryWindow::LcSceneryWindow(QWidget *parent, double start)
    : LcCWnd(parent), m_values{start, start, start}
{}

LcSceneryWindow::~LcSceneryWindow() = default;

unsigned LcSceneryWindow::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    if (FollowsExchange(how) && oldEntity && oldEntity == m_scenery && IsOfType(newEntity, kSceneryType))
        TakeScenery(newEntity, true);
    return LcCWnd::LFM_ExchangeEntity(oldEntity, newEntity, how);
}

unsigned LcSceneryWindow::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (entity && entity == m_scenery)
        m_scenery = nullptr;
    return LcCWnd::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryWindow::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // The changed entity is not compared with the scenery: bit 0x2000 alone makes it be read
    // again.
    if ((flags & 0x2000) && m_scenery)
        TakeScenery(m_scenery, false);
    return LcCWnd::LFM_EntityChanged(entity, flags);
}
