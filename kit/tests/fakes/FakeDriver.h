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
