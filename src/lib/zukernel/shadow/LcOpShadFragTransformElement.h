// LcOpShadFragTransformElement: the placements the reviewer gave to items
// of the model (items moved by the user), as review data. The static
// operations move and reset fragments, each under a fragment lock of the
// state so that watchers hear of it and the element is marked touched. The
// element holds nothing: writing captures every fragment path whose
// transform is overridden, reading resets the partition and moves the
// recorded items again.
#pragma once

#include "container/LcUConstPtrVector.h"
#include "element/LcOpElementT.h"

class LcLTransform3f;
class LcOaPathLink;

class LcOpShadFragTransformElement : public LcOpElementT<LcOpShadFragTransformElement>
{
public:
    static constexpr const char *kClassName = "LcOpShadFragTransformElement2";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x17313;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_FRAG_TRANSFORM;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_PARTS;

    void CopyFrom(const LcOpElement *) override {}
    // With an item (a fragment): a Bitfield (1 reverses, 2 dynamic, 4
    // overridden) and, when overridden, its local-to-world matrix. Without
    // one: the context's partition's overridden items.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;
    void UpdateModel(LcOpModelAction *action) override;
    LcOpElementCopy *CreateCopy() const override;
    int Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const override;
    int Apply(const LcOpElementCopy *copy, LcOaPartition *partition) override;

    // Each does nothing without a state.
    static void Override(LcOpState *state, const LcOaPathLink *path, const LcLTransform3f &transform);
    static void Reset(LcOpState *state, const LcOaPathLink *path);
    static void Reset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths);
    static void ResetAll(LcOpState *state);

private:
    // These also run without a state: then no lock and no edit bracket.
    static void DoOverride(LcOpState *state, const LcOaPathLink *path, const LcLTransform3f &transform);
    static void DoReset(LcOpState *state, const LcOaPathLink *path);
    static void DoReset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths);
};
