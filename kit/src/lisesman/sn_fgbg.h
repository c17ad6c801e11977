// The foreground class (class 18) and the background class (class 19): an
// entity holding one foreground shader (class 0x50006, a fog or depth cue
// laid over the rendered image) or one background shader (class 0x50007,
// what is seen behind the scene) in a shader description, with a preview
// image. The two classes share their code and differ in class number,
// archive tag, the kind of child they take and the preview they render.
// Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_shdes.h"

class LcUnknownElement;

struct RlForegroundBackgroundRecord
{
    LtShaderDesc description;
    // The prepared shader, or none until an update prepares it.
    LtShader prepared;
    LtImage preview;
    // Stored content of the element this kit does not interpret.
    LcUnknownElement *element;
};

// An entity holding a duplicate of the shader (the caller keeps its own);
// none when the shader cannot be had or memory runs out.
LI_EXPORT LtEntity RlForegroundEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlBackgroundEntityCreate(const char *name, LtShader shader);
// A record holding the description and the preview image, made for a
// reader that makes the entity itself; none when memory runs out.
LI_EXPORT RlForegroundBackgroundRecord *RlForegroundRecordCreate(LtShaderDesc description, LtImage preview);
LI_EXPORT RlForegroundBackgroundRecord *RlBackgroundRecordCreate(LtShaderDesc description, LtImage preview);

// Renders the entity's 48 by 48 preview through the kit's icon scenes and
// keeps it as the entity's preview image.
LtStatus RlForegroundBackgroundRenderThumbnail(LtEntity entity);

LtStatus RlForegroundBackgroundClassInitialise();
LtStatus RlForegroundBackgroundClassPurge();
LtStatus RlForegroundBackgroundClassTerminate();
// Destroys the preview's icon scene, made on the first preview.
void RlForegroundBackgroundIconRelease();
// Records of both classes alive (for tests of freeing).
LtNat32 RlForegroundBackgroundRecordCount();
