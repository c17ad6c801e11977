// A stand-in for the kit's driver module (module 26): the text output in
// callback slot 0x1A0017, which records every text it is given, and
// control 0x1A000E, the image the current image driver renders into.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

LtStatus FakeDriverEntry(LtNat32 query, LtData *answer);
std::vector<std::string> &FakeDriverTexts();
// The image control 0x1A000E last set (none at initialise).
void *&FakeDriverImage();

// The interrupt test in callback slot 0x1A001A, offered only while a test
// sets a count (at or above 0): the test answers 0 that many times, then
// non-zero. -1 (the initial value) leaves the slot empty.
int &FakeDriverInterruptAfter();
