// The view stand-in's clipping distances, for the programs whose shaders
// read the current view's far clip (a test sets them on its view).
#pragma once

#include "FakeViews.h"

LI_EXPORT LtStatus LiViewSetClipping(LtView view, double nearDistance, double farDistance);
// None asks the current view.
LI_EXPORT LtStatus LiViewGetClipping(LtView view, double *nearDistance, double *farDistance);
