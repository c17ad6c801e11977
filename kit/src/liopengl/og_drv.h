// The OpenGL driver's calls (module 116) that the renderer makes. The
// driver is a module of its own, linked wherever the renderer is.
#pragma once

#include "../liogldrv/liogldrv.h"
