// Preview images of materials, shaders, decals, foregrounds, backgrounds
// and scenes: the session views they are rendered through and the
// material class's own icon scene. Internal to the kit.
#pragma once

#include "lisesman.h"

struct _LtImage;

// The side of every preview image.
constexpr LtNat32 kRlPreviewSize = 48;

// An application session view for previews: it follows the current
// session, renders through the session manager's image driver (the
// current driver when that is not installed) with no output device, on a
// copy of the kit view (the caller keeps its view), 48 by 48 pixels with
// the render method given. None when it cannot be made.
LtEntity RlPreviewViewCreate(const char *name, void *view, LtNat32 method);
// Renders the view into a new image: on success the caller's image (when
// there is one) is destroyed and the new one takes its place; on failure
// the new image is destroyed and the caller's kept. The view keeps no
// pointer to the image afterwards. 0x20000006 when no image can be made,
// else the render's status.
LtStatus RlPreviewViewRender(LtEntity view, _LtImage **image);

// The entities of the material class's icon scene, made on the first
// preview and kept until the class terminates.
struct RlMaterialIconScene
{
    LtEntity sphere;
    LtEntity scene;
    LtEntity view;
    LtEntity plane;
    LtEntity planeMaterial;
    LtEntity imageScene;
    LtEntity imageView;
};

// Builds the scene; none when the record cannot be allocated.
RlMaterialIconScene *RlMaterialIconSceneCreate();
// Destroys the scene's entities and frees the record.
void RlMaterialIconSceneDestroy(RlMaterialIconScene *scene);
// Destroys the entities of every preview scene made so far (the
// material class's and the foreground and background classes'), before
// the classes of the entities they hold terminate.
void RlPreviewScenesRelease();
// Renders the preview of a material entity into a new image that replaces
// the caller's on success: the flat square for a colour of shader-index
// number 25, the sphere for anything else.
LtStatus RlMaterialEntityIconRender(LtEntity material, _LtImage **image);
