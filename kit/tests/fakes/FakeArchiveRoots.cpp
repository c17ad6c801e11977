/*
 * Answers archive root queries from a map and a list that a test fills and reads directly. Both
 * are function-local statics that nothing here clears, so entries outlast a test unless it removes
 * them.
 */
#include "FakeArchiveRoots.h"

#include "sn_entty.h"

#include <cstring>

std::map<LtEntity, LtNat32> &FakeArchiveRoots()
{
    static std::map<LtEntity, LtNat32> roots;
    return roots;
}

std::vector<LtEntity> &FakeArchivesModified()
{
    static std::vector<LtEntity> modified;
    return modified;
}

LtNat32 RlArchiveRootGetFlags(LtEntity entity)
{
    auto it = FakeArchiveRoots().find(entity);
    // Only the low 24 bits are answered: 0x1000001 comes back as 1.
    return it == FakeArchiveRoots().end() ? 0 : it->second & 0xFFFFFF;
}

LtStatus RlArchiveRootMarkModified(LtEntity entity)
{
    // An entity missing from the map is not recorded, yet the answer is still 0.
    if (FakeArchiveRoots().count(entity))
        FakeArchivesModified().push_back(entity);
    return 0;
}

LtEntity RlArchiveLookup(const char *path)
{
    for (const auto &[root, flags] : FakeArchiveRoots()) {
        const char *name = RlEntityGetName(root);
        if (path && name && std::strcmp(name, path) == 0)
            return root;
    }
    return nullptr;
}
