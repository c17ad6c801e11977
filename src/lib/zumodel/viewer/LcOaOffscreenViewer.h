// LcOaOffscreenViewer: the scene viewer drawing without a window, into the
// drawing layer's off-screen front and back buffer pair (see
// LcOaOffscreenViewerOf for how it draws and takes redraw requests).
#pragma once

#include "viewer/LcOaOffscreenViewerOf.h"
#include "viewer/LcOaViewer.h"

class LcOaOffscreenViewer : public LcOaOffscreenViewerOf<LcOaViewer>
{};
