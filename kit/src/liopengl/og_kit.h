// The kit calls the renderer makes into other modules: the headers of the
// shader database, shading state, geometry, transforms and views.
#pragma once

#include "ligeom.h"
#include "limeshio.h"
#include "lishader.h"
#include "liview.h"
#include "lixform.h"
#include "si_contx.h"
