// The names of one settings section, each once whatever its case.

#include "registry/LcUSysRegistrySectionHandle.h"

#include "registry/LcUSysRegistryStore.h"

// Gathers the names of a section and then walks them. A case-folded set drops repeats on the way
// in, and Start has to run before the walk, because without an iterator the handle reads as
// already at its end.
LcUSysRegistrySectionHandle::LcUSysRegistrySectionHandle() : m_iterator(nullptr) {}

LcUSysRegistrySectionHandle::~LcUSysRegistrySectionHandle()
{
    delete m_iterator;
}

int LcUSysRegistrySectionHandle::IsValid() const
{
    return m_iterator && m_iterator->IsValid();
}

const char *LcUSysRegistrySectionHandle::GetKey() const
{
    return IsValid() ? m_iterator->GetKey() : nullptr;
}

void LcUSysRegistrySectionHandle::Next()
{
    if (IsValid())
        m_iterator->Next();
}

void LcUSysRegistrySectionHandle::AddName(const char *name)
{
    if (!name || !*name)
        return;
    // The set decides whether a name is new, so the spelling added first is the one listed.
    if (m_folded.insert(LcUSysRegistryStore::FoldName(name)).second)
        m_names.Enter(name, nullptr);
}

void LcUSysRegistrySectionHandle::Start()
{
    delete m_iterator;
    m_iterator = new LcUStrVoidPtrDictIt(m_names.Begin());
}
