// Stand-ins for kit modules that the session manager needs installed: the
// JPEG driver (79), which only answers the module protocol.
#pragma once

#include "lisystem.h"

#include <functional>
#include <map>
#include <vector>

LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer);
