#pragma once
// LcOwMaterialNameIndex: the materials of one list by their wide names. A
// material in a list enters the list's index and tells it of every change
// of its name, so that a look-up by name costs the same however long the
// list grows. A name may be held by several materials (a list read from a
// file keeps what it finds); the index answers all of them.

#include <string>
#include <unordered_map>
#include <vector>

class LcOwMaterial;

class LcOwMaterialNameIndex
{
public:
    void Enter(LcOwMaterial *material);
    void Leave(LcOwMaterial *material);
    // The materials of that name (null is a name of its own), in no order;
    // null when none.
    const std::vector<LcOwMaterial *> *Find(const unsigned short *name) const;
    int GetNumNames() const { return (int)m_names.size(); }

private:
    static std::u16string Key(const unsigned short *name);

    std::unordered_map<std::u16string, std::vector<LcOwMaterial *>> m_names;
};
