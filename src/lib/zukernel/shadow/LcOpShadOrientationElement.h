// LcOpShadOrientationElement: the root partition's up and north directions
// as review data. Writing stores the model's present directions and reading
// puts the stored ones back, so a document, a saved view or an undo step
// carries the orientation the reviewer gave the model.
#pragma once

#include "element/LcOpElementT.h"

class LcOpShadOrientationElement : public LcOpElementT<LcOpShadOrientationElement>
{
public:
    static constexpr const char *kClassName = "LcOpShadOrientationElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x7011;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void CopyFrom(const LcOpElement *) override {}
    // Up, then north, each a FloatArray of three; the item is not used.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;
};
