#pragma once
// LcUSysRegistrySectionHandle: the names of one section, as collected by
// LcUSysRegistry::OpenSection, walked with IsValid, GetKey and Next.

#include <string>
#include <unordered_set>

#include "container/LcUStrVoidPtrDict.h"
#include "container/LcUStrVoidPtrDictIt.h"

class LcUSysRegistrySectionHandle
{
public:
    LcUSysRegistrySectionHandle();
    ~LcUSysRegistrySectionHandle();

    LcUSysRegistrySectionHandle(const LcUSysRegistrySectionHandle &) = delete;
    LcUSysRegistrySectionHandle &operator=(const LcUSysRegistrySectionHandle &) = delete;

    // Whether a name is current.
    int IsValid() const;
    // The current name, or null past the end.
    const char *GetKey() const;
    void Next();

private:
    friend class LcUSysRegistry;

    // Adds a name unless a name equal to it without regard to case is present.
    void AddName(const char *name);
    // Puts the walk at the first name.
    void Start();

    LcUStrVoidPtrDict m_names;
    // The case-folded names of m_names, so that adding a name stays O(1).
    std::unordered_set<std::string> m_folded;
    LcUStrVoidPtrDictIt *m_iterator;
};
