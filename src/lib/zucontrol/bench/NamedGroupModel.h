// The model the selection benchmarks search: `n` leaf groups, 16 below each
// of n / 16 groups, each named "n<number>", under a review state with the
// automation lock set.
#pragma once

#include <string>
#include <vector>

#include "find/FindTestModel.h"
#include "lock/LcOcomLockSet.h"

namespace benchmodel
{
// Widens each char to one UTF-16 unit, which is right for ASCII only; the names made here are "n"
// and digits.
inline std::u16string U(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

struct NamedGroupModel
{
    findtest::FindTestState state;
    LcOaPartition *root;
    std::vector<const LcOaPathLink *> leaves, middles;

    // The division drops a remainder: n = 40 gives 2 groups and 32 leaves, and n below 16 gives an
    // empty root. One counter numbers groups and leaves in creation order, so the first group is
    // "n0" with leaves "n1" to "n16" and the second is "n17" with "n18" to "n33".
    explicit NamedGroupModel(int n)
    {
        root = new LcOaPartition;
        root->Ref();
        state.m_root = root;
        int number = 0;
        for (int g = 0; g < n / 16; ++g) {
            auto *mid = new LcOaGroup;
            Name(mid, number++);
            root->AddChild(mid);
            for (int c = 0; c < 16; ++c) {
                auto *leaf = new LcOaGroup;
                Name(leaf, number++);
                mid->AddChild(leaf);
            }
        }
        // Runs once the tree is complete, as the walk below collects the path links reached from
        // the root link.
        root->BuildRunPaths();
        for (const LcOaPathLink *m = root->GetRootLink()->GetFirstChild(); m; m = m->GetNextSibling()) {
            middles.push_back(m);
            for (const LcOaPathLink *l = m->GetFirstChild(); l; l = l->GetNextSibling())
                leaves.push_back(l);
        }
        InstallLockSet(&state);
    }
    ~NamedGroupModel()
    {
        // The find cache and the state's elements go while the partition is still referenced; the
        // root's reference is given up last.
        LcOpFindCache::DeleteFindCache(&state);
        state.Elements().Clear();
        root->Unref();
    }
    NamedGroupModel(const NamedGroupModel &) = delete;
    NamedGroupModel &operator=(const NamedGroupModel &) = delete;

    static void Name(LcOaNode *node, int number)
    {
        std::u16string name = U("n" + std::to_string(number));
        node->SetUserName(reinterpret_cast<const unsigned short *>(name.c_str()));
    }
    const LcOcomLockRef &Permanent() { return LcOcomLockSet::Of(&state)->GetPermanent(); }
};
} // namespace benchmodel
