// LcOpShadFragMaterialElement: the appearances the reviewer gave to items
// of the model in place of the materials the model assigns, as review data.
// The static operations override and reset appearances, each fragment under
// a fragment lock of the state. Writing groups the overridden items by the
// appearance they show, one record per appearance; reading restores the
// model's own appearances and then gives each record's items its
// appearance again.
#pragma once

#include "container/LcUConstPtrVector.h"
#include "element/LcOpElementT.h"

class LcOaPathLink;
class ZuglAppearance;

class LcOpShadFragMaterialElement : public LcOpElementT<LcOpShadFragMaterialElement>
{
public:
    static constexpr const char *kClassName = "LcOpShadFragMaterialElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x17313;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_FRAG_MATERIAL;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_PARTS;

    // Most records and paths per record a damaged copy may reserve before
    // reading them.
    static constexpr int kMaxReserve = 4096;

    void CopyFrom(const LcOpElement *) override {}
    // With an item (a fragment) its appearance through the context's table
    // of drawing-layer nodes (Nat32); without one the context's partition's
    // overridden items.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;
    void UpdateModel(LcOpModelAction *action) override;
    LcOpElementCopy *CreateCopy() const override;
    int Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const override;
    int Apply(const LcOpElementCopy *copy, LcOaPartition *partition) override;

    // Each does nothing without a state.
    static void Override(LcOpState *state, const LcOaPathLink *path, ZuglAppearance *appearance);
    static void Override(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths,
                         ZuglAppearance *appearance);
    static void Reset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths);
    static void ResetAll(LcOpState *state);

private:
    static void DoOverride(LcOpState *state, const LcOaPathLink *path, ZuglAppearance *appearance);
    static void DoOverride(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths,
                           ZuglAppearance *appearance);
    static void DoReset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths);
};
