// A stand-in for the kit's shader interpreter (module 154): callback
// 0x9A0014 records (name, stub) pairs and 0x9A0016 looks a name up.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

LtStatus FakeInterpreterEntry(LtNat32 query, LtData *answer);
std::vector<std::pair<std::string, LtFunc>> &FakeInterpreterNames();
