// LcOpShadSceneLightsElement: the root partition's global ambient light as
// review data, captured when written and put back when read. Locked as the
// scene-lights part.
#pragma once

#include "element/LcOpElementT.h"

class LcOpShadSceneLightsElement : public LcOpElementT<LcOpShadSceneLightsElement>
{
public:
    static constexpr const char *kClassName = "LcOpShadSceneLightsElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0x7013;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_SCENE_LIGHTS;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_PARTS;

    void CopyFrom(const LcOpElement *) override {}
    // The ambient colour, a FloatArray of three; the item is not used.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;
};
