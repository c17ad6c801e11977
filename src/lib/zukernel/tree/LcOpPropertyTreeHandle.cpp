/*
 * Deletes property tree items from the top down, each destructor dropping its own children, while
 * the caches are left alone.
 */
#include "tree/LcOpPropertyTreeHandle.h"

LcOpPropertyTreeHandle::~LcOpPropertyTreeHandle()
{
    DropChildren();
}

void LcOpPropertyTreeHandle::DropChildren()
{
    for (LcOpPropertyTreeHandle *child : m_children)
        delete child;
    m_children.clear();
    m_children_built = 0;
}

void LcOpPropertyTreeHandle::Release()
{
    if (m_ref_count > 1)
        --m_ref_count;
    else
        delete this;
}
