// SelectTestKit: a review state over a tree of groups (every link of it
// listed), with the lock set of the automation layer, for the selection and
// find tests; selections and find specifications wrapped under its locks.
#pragma once

#include <random>
#include <vector>

#include "../values/ValueTestKit.h"
#include "find/FindTestModel.h"
#include "find/tkOpSelection.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"

namespace selecttest
{

// What a new document tells every watcher of the scene.
inline void NewScene(LcOpState &state, LcOpLockTable &table)
{
    (void)state;
    LcOpLock *w = table.LockWrite(0x20000, 1);
    table.Update(w, 0x20000);
    table.Unlock(w);
}

// A partition of groups `fanout` wide and `depth` deep under the root.
struct TreeModel
{
    findtest::FindTestState state;
    LcOaPartition *root;
    std::vector<const LcOaPathLink *> links; // every link but the root's, depth first

    TreeModel(int fanout, int depth)
    {
        root = new LcOaPartition;
        root->Ref();
        state.m_root = root;
        Grow(root, fanout, depth);
        root->BuildRunPaths();
        Collect(root->GetRootLink());
        InstallLockSet(&state);
    }
    ~TreeModel()
    {
        state.Elements().Clear();
        root->Unref();
    }
    TreeModel(const TreeModel &) = delete;
    TreeModel &operator=(const TreeModel &) = delete;

    static void Grow(LcOaGroup *parent, int fanout, int depth)
    {
        if (depth == 0)
            return;
        for (int i = 0; i < fanout; ++i) {
            auto *g = new LcOaGroup;
            parent->AddChild(g);
            Grow(g, fanout, depth - 1);
        }
    }
    void Collect(const LcOaPathLink *link)
    {
        for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling()) {
            links.push_back(c);
            Collect(c);
        }
    }
    LcOcomLockSet &Set() { return *LcOcomLockSet::Of(&state); }
    void NewDocument() { NewScene(state, state.Table()); }

    // Up to `most` distinct links in random order.
    LcOpSelection Random(std::mt19937 &rng, int most)
    {
        std::vector<const LcOaPathLink *> pool = links;
        std::shuffle(pool.begin(), pool.end(), rng);
        int n = std::uniform_int_distribution<int>(0, most)(rng);
        LcOpSelection s;
        for (int i = 0; i < n; ++i)
            s.AddPathKnownUnique(pool[static_cast<std::size_t>(i)]);
        return s;
    }
};

// A selection wrapper bound to `selection` under `lock`.
inline LcAuPtr<IDispatch> Wrap(LcOpSelection *selection, const LcOcomLockRef &lock, bool own)
{
    IDispatch *made = nullptr;
    EXPECT_TRUE(tkOpSelection::Make(selection, lock, own, &made));
    return LcAuPtr<IDispatch>::Adopt(made);
}

inline LcOpSelection *SelectionOf(IDispatch *w)
{
    return tkOpSelection::Unwrap(w, false);
}

} // namespace selecttest
