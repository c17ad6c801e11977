// LcOpAnimSequenceFactoryPlugin: the kind of plug-in that makes animation
// sequences, the timed views an animation export renders frame by frame.
// The export picks a factory by its internal name, asks whether it can make
// a sequence now, and pairs every Create with a Destroy of the same factory.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOpAnimSequence;
class LcUWideStringBuffer;

class LcOpAnimSequenceFactoryPlugin : public LcOpPlugin
{
public:
    LcOpAnimSequenceFactoryPlugin(const LcOpAnimSequenceFactoryPlugin &other) = default;
    LcOpAnimSequenceFactoryPlugin &operator=(const LcOpAnimSequenceFactoryPlugin &other) = default;

    // A new sequence of the review; none when it cannot be made.
    virtual LcOpAnimSequence *Create(LcOpState *state) = 0;
    // Deletes a sequence this factory made; none is ignored.
    virtual void Destroy(LcOpAnimSequence *sequence) = 0;
    // A short name of what the sequence shows, for suggested file names.
    virtual void GetShortName(LcUWideStringBuffer *out, LcOpState *state) = 0;
    // 1 when a sequence can be made now.
    virtual int CanCreate(LcOpState *state) = 0;
    // Why CanCreate refused, in the user's language.
    virtual void GetErrorReason(LcUWideStringBuffer *out) = 0;

protected:
    // Capability bits 0.
    LcOpAnimSequenceFactoryPlugin(const char *name, int version)
        : LcOpPlugin(ePLUGIN_ANIM_SEQ_FACTORY, 0, name, version)
    {}
};
