// LcOpShadowSupport: what the shadow elements share: the empty class user
// name they register with, the partitions a write or read is about, the
// link that stands for a whole partition, and the old document layout.
#pragma once

#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"

class LcOaPartition;
class LcOpElementRWContext;
class LcOpModelAction;
class LcUReadStream;
class LcUWriteStream;

class LcOpShadowSupport
{
public:
    // Documents before this version keep their paths in path maps written
    // in place instead of the stream's path link map.
    static constexpr int kPathLinkMapVersion = 34;

    static const unsigned short *EmptyUserName();
    // The context's partition, else its state's root partition.
    static LcOaPartition *ContextPartition(const LcOpElementRWContext *context);
    // The state's root partition, else the context's partition.
    static LcOaPartition *RootPartition(const LcOpElementRWContext *context);
    // The link of the partition's own instance: its first instance inside a
    // root partition, or its root link; none before its run paths exist.
    static LcOaPathLink *PartitionLink(const LcOaPartition *partition);
    // The partition a prewrite action writes, when its path-link map starts
    // at one and it asks for the whole model rather than single links; else
    // none.
    static const LcOaPartition *PrewritePartition(LcOpModelAction *action);
    static int IsOldLayout(const LcUWriteStream *stream);
    static int IsOldLayout(const LcUReadStream *stream);

    // Runs change on every fragment under path that which accepts (every
    // one when which is null); with a state each under a fragment lock on
    // parts, and a fragment whose lock is refused is left alone.
    template <class Change>
    static void ForEachFragment(LcOpState *state, const LcOaPathLink *path, unsigned parts,
                                bool (*which)(const LcOaFragment *), Change change)
    {
        if (!path)
            return;
        for (LcOaPathLink::ImplicitFragPathIt it = path->GetImplicitFragPathBegin(); it.IsValid(); ++it)
            for (int i = 0; i < it->GetNumFragments(); ++i) {
                LcOaFragment *fragment = static_cast<LcOaFragment *>(it->GetFragment(i));
                if (!fragment || (which && !which(fragment)))
                    continue;
                if (!state) {
                    change(fragment);
                    continue;
                }
                LcOpAutoLock lock(fragment, state, parts);
                if (lock.IsLocked())
                    change(fragment);
            }
    }
};

// BeginEdit and EndEdit around a scope, when there is a state: the changes
// inside are one edit for the state's watchers and undo.
class LcOpShadowEditBracket
{
public:
    explicit LcOpShadowEditBracket(LcOpState *state) : m_state(state)
    {
        if (m_state)
            m_state->BeginEdit(nullptr);
    }
    ~LcOpShadowEditBracket()
    {
        if (m_state)
            m_state->EndEdit();
    }
    LcOpShadowEditBracket(const LcOpShadowEditBracket &) = delete;
    LcOpShadowEditBracket &operator=(const LcOpShadowEditBracket &) = delete;

private:
    LcOpState *m_state;
};
