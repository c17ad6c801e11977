// The kit of the session-manager suites that reach the shading services:
// the stored-class kit, which runs over the real driver module with its
// images, the real JPEG driver, the kit's virtual machine, the shading
// module, the standard shader set and the interfaces module.
#pragma once

#include "StoredClassFixture.h"

#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "si_entry.h"

class ShadingSessionTest : public StoredClassTest
{};
