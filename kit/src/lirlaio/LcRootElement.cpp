/*
 * Hands out the ring's records in link order, blanking each node it leaves.
 */
#include "LcRootElement.h"

RlArchiveValue LcRootElement::Next()
{
    RlArchiveValue taken;
    if (m_done)
        return taken;
    taken = m_current->record;
    m_current->record = RlArchiveValue{};
    m_current = m_current->next;
    m_done = m_current == nullptr;
    return taken;
}
