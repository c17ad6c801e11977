// LcOpShadNodeAttribsElement: the placement of model partitions inside the
// root partition (transform and linear units), changed with undo. The
// element keeps no value: each change travels as a delta that the element
// framework applies, records and undoes.
#pragma once

#include "element/LcOpDeltaElement.h"
#include "element/LcOpElementT.h"

class LcLTransform3f;
class LcOaPartition;

class LcOpShadNodeAttribsElement : public LcOpElementT<LcOpShadNodeAttribsElement, LcOpDeltaElement>
{
public:
    static constexpr const char *kClassName = "LcOpShadNodeAttribsElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0xF013;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void CopyFrom(const LcOpElement *) override {}
    LcOpDelta *CreateDelta() override;
    void WriteValue(LcOpElementWriteContext *, void *) const override {}
    void ReadValue(LcOpElementReadContext *, void *) override {}
    // Places the delta's partition and keeps the former placement in the
    // delta. A delta whose node is not a partition inside a root is
    // returned unchanged.
    LcOpDelta *ApplyDelta(LcOpDelta *delta) override;

    // Moves a model partition of the state's root partition; 0 when the
    // element does not exist, the partition is not placed in the root
    // partition, or the lock was refused.
    static int UpdateTransform(LcOpState *state, LcOaPartition *partition, const LcLTransform3f &transform,
                               int reverses, int linearUnits);
};
