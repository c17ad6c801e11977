// LcOpShadOverridesElement: the hide, show and material override bits that
// the reviewer set on nodes of the loaded model, as review data. The element
// holds nothing itself: writing captures the override byte of every
// instance that has one, reading clears the partition's overrides and puts
// the recorded ones back. Locked as the node-overrides part, so any write
// lock on that part marks it touched.
#pragma once

#include "element/LcOpElementT.h"

class LcOpShadOverridesElement : public LcOpElementT<LcOpShadOverridesElement>
{
public:
    static constexpr const char *kClassName = "LcOpShadOverridesElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x17313;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NODE_OVERRIDES;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_PARTS;

    // The model is the value: there is nothing to copy.
    void CopyFrom(const LcOpElement *) override {}
    // With an item (a node) its override byte alone; without one the
    // context's partition's overrides.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;
    void UpdateModel(LcOpModelAction *action) override;
    LcOpElementCopy *CreateCopy() const override;
    // 0 for a copy of another class.
    int Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const override;
    int Apply(const LcOpElementCopy *copy, LcOaPartition *partition) override;
};
