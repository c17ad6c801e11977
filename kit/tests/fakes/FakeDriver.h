// A stand-in for the kit's driver module (module 26): its only service
// here is the text output in callback slot 0x1A0017, which records every
// text it is given.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

LtStatus FakeDriverEntry(LtNat32 query, LtData *answer);
std::vector<std::string> &FakeDriverTexts();
