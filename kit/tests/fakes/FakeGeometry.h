// A stand-in for the geometry module's entry (module 2): it starts and
// terminates the module's state, property tables and contents as the
// module's entry does, and stands in for its controls that sessions
// override (0x20004 scale, 0x20005 scale refresh, 0x20040 units), a text
// control (0x20010), one callback slot (0x20001), each kept as the last
// value set, and the units' factors. The module refuses a scale of -7.
#pragma once

#include "lisystem.h"

LtStatus FakeGeometryEntry(LtNat32 query, LtData *answer);
// Geometry states made and not yet destroyed; the current one starts as
// none.
int &FakeGeometryStatesLive();
// A function a test can put into slot 0x20001.
void FakeGeometryCallback();
// Units factors: 1 metres (1.0), 5 millimetres (0.001), 9 the scaled units
// (this factor).
double &FakeScaledUnitsFactor();
LI_EXPORT LtStatus LiUnitsGetArg(LtNat32 units, LtNat32 argument, LtNat32 reserved, LtData *value);
