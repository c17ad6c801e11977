// Render attributes and the list of their owner nodes.
#include "attribute/LcOaRenderAttribute.h"

#include <algorithm>

#include "error/LcUComponent.h"

// Keeps the modified flags of a render attribute and, for a dynamic one, passes changes on to the
// nodes that hold it. A null m_owners means not dynamic, and then adding, removing and notifying
// do nothing. SetModified is the path for a change: it updates the flags, then calls Notify.
int LcOaRenderAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

} // namespace

LcOaRenderAttribute::LcOaRenderAttribute(unsigned modifyFlag)
{
    m_flags = (m_flags & ~unsigned(eLOCAL_MODIFIED_MASK)) | (modifyFlag & eLOCAL_MODIFIED_MASK) | eRENDER;
}

LcOaRenderAttribute::~LcOaRenderAttribute()
{
    // Frees the list alone; the nodes in it are not owned.
    delete m_owners;
}

int LcOaRenderAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaRenderAttribute::InternalSizeOf() const
{
    return sizeof(LcOaRenderAttribute);
}

void LcOaRenderAttribute::Notify(unsigned int flags)
{
    if (!m_owners)
        return;
    // An owner's Notify never changes the list, but a copy keeps the walk
    // safe should a notified node drop the attribute.
    std::vector<LcOaSceneBase *> owners(*m_owners);
    for (LcOaSceneBase *owner : owners)
        owner->Notify(flags);
}

void LcOaRenderAttribute::SetDynamic(int dynamic)
{
    if (dynamic && !m_owners)
        m_owners = new std::vector<LcOaSceneBase *>;
    else if (!dynamic && m_owners) {
        // The entries are lost: making the attribute dynamic again starts with an empty list, and
        // nodes must be added anew.
        delete m_owners;
        m_owners = nullptr;
    }
}

void LcOaRenderAttribute::SetModified()
{
    unsigned flag = GetModifyFlag();
    // Replaces the local modified bits and keeps the others. Owners are told afterwards, so they
    // see the new state.
    m_flags = (m_flags & ~unsigned(eLOCAL_MODIFIED_MASK)) | (flag & eLOCAL_MODIFIED_MASK);
    Notify(flag);
}

void LcOaRenderAttribute::AddOwner(LcOaSceneBase *owner)
{
    // Duplicates are kept: a node added twice is notified twice and needs two removals.
    if (m_owners)
        m_owners->push_back(owner);
}

void LcOaRenderAttribute::RemoveOwner(LcOaSceneBase *owner)
{
    if (!m_owners)
        return;
    auto it = std::find(m_owners->begin(), m_owners->end(), owner);
    if (it != m_owners->end())
        m_owners->erase(it);
}

int LcOaRenderAttribute::Initialise()
{
    if (s_component.Initialise("LcOaRenderAttribute", "LcOaRenderAttribute.cpp")) {
        LcOaAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaRenderAttribute", LcOaAttribute::GetClassType(), nullptr);
    }
    return 1;
}

int LcOaRenderAttribute::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaAttribute::Terminate();
    }
    return 1;
}

int LcOaRenderAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}
