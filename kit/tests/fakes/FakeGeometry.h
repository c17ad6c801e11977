// A stand-in for the primitive model module (2): its controls that
// sessions override (0x20004 scale, 0x20005 scale refresh, 0x20040 units),
// a text control (0x20010) and one callback slot (0x20001), each kept as
// the last value set. The module refuses a scale of -7.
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
