// LcOpCurrentAnimSequenceFactory: the kernel's own animation-sequence
// factory, "zupcuranim", whose sequences play the current animation; the
// animation export's default source. It holds nothing: whoever registers it
// with the plug-in database creates it.
#pragma once

#include "plugin/LcOpAnimSequenceFactoryPlugin.h"

class LcOpCurrentAnimSequenceFactory : public LcOpAnimSequenceFactoryPlugin
{
public:
    static constexpr const char *kName = "zupcuranim";
    static constexpr int kVersion = 1;
    static constexpr const char *kNoAnimationKey = "zupqel_current_anim_no_anim";
    static constexpr const char *kDisplayNameKey = "zupqel_current_anim_factory_name";

    LcOpCurrentAnimSequenceFactory() : LcOpAnimSequenceFactoryPlugin(kName, kVersion) {}

    // Registers one factory with the plug-in database unless a plug-in of
    // its name is registered already; a host calls it once the database has
    // loaded its plug-ins. The answer is the factory the database holds
    // under the name, null when the database is not started, memory runs
    // out or the name belongs to a plug-in of another kind.
    static LcOpAnimSequenceFactoryPlugin *LoadPlugin();
    LcOpCurrentAnimSequenceFactory(const LcOpCurrentAnimSequenceFactory &other) = default;
    LcOpCurrentAnimSequenceFactory &operator=(const LcOpCurrentAnimSequenceFactory &other) = default;

    // A new LcOpCurrentAnimSequence; none when memory runs out.
    LcOpAnimSequence *Create(LcOpState *state) override;
    void Destroy(LcOpAnimSequence *sequence) override;
    // The current animation's name; "???" without one.
    void GetShortName(LcUWideStringBuffer *out, LcOpState *state) override;
    // 1 when the state has a current animation with at least one child.
    int CanCreate(LcOpState *state) override;
    void GetErrorReason(LcUWideStringBuffer *out) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
};
