// Thumbnails of materials, light studios and render styles: each kind has a
// fixed preview scene (geometry, lights, background and a session view),
// built the first time a thumbnail of that kind is asked for and kept
// until the session manager terminates. The entity being shown is brought
// into its scene for one render and taken out again, so the scenes do not
// grow however many thumbnails are drawn. Internal to the kit.
#pragma once

#include "lisesman.h"

struct _LtImage;
struct _LtShader;
struct LtReference;

// A preview scene: the kit primitives of its preview geometry (a ring of
// references, the primitives owned by their entities), the scene entity
// and the session view that renders it.
struct RlThumbnailScene
{
    LtReference *primitives;
    LtEntity scene;
    LtEntity view;
};

// The flat square that shows a material whose colour is an image.
struct RlThumbnailPlane
{
    LtEntity primitive;
    LtEntity material;
    LtEntity view;
};

// The thumbnail state of the session manager.
struct RlThumbnailState
{
    LtEntity root;
    LtEntity archive;
    RlThumbnailScene *material;
    RlThumbnailPlane *plane;
    RlThumbnailScene *studio;
    RlThumbnailScene *style;
    LtNat32 properties[2];
    _LtShader *none[2];
    LtNat32 width, height;
    LtNat32 flags;
};

// The state; none before initialise. For tests.
const RlThumbnailState *RlThumbnailsState();

// Draws the thumbnail of a material (type 3), light studio (6) or render
// style (17) into a new image that replaces the caller's on success; on a
// failed render the caller keeps its image. Flags bit 0x1 lets a material
// whose colour is an image be drawn on the flat square. 0x20000012 for
// any other entity.
LI_EXPORT LtStatus RlThumbnailRender(LtEntity entity, LtNat32 flags, _LtImage **image);
// The preview scene's primitives for type 3, 6 or 17 (built when needed);
// 0x20000012 and none for any other type.
LI_EXPORT LtStatus RlThumbnailScenePrimitives(LtNat32 type, LtReference **primitives);
// Copies of the preview scene (first out) and of its view's configuration
// (second out), each only when asked for; 0x20000012 for another type or
// a view without a configuration, 0x20000006 when a copy fails.
LI_EXPORT LtStatus RlThumbnailSceneCopy(LtNat32 type, LtEntity *scene, LtEntity *configuration);

// Component steps: initialise (0x20000012 when done already), start
// (makes the "$Thumbnails" directory and archive), purge and terminate
// (0x20000012 before initialise).
LtStatus RlThumbnailsInitialise();
LtStatus RlThumbnailsStart();
LtStatus RlThumbnailsPurge();
LtStatus RlThumbnailsTerminate();
