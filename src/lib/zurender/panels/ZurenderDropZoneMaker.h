#pragma once
// The maker of the model drop zones that the module installs on its
// session views: the zone over the 3D view when the review has a viewer
// window, over the selection tree while the selection-tree bar shows a
// tree, and over the selection sets when the main frame has their bar.
#include "view/ZurenderTarnwickDropZone.h"

struct ZurenderStateFacade;

// The zone of the kind for the facade; null when its target is missing.
ZurenderTarnwickDropZone *ZurenderMakeDropZone(ZurenderTarnwickDropZone::Kind kind,
                                               ZurenderStateFacade *facade);
// Makes ZurenderMakeDropZone the session views' maker.
void ZurenderInstallDropZoneMaker();
