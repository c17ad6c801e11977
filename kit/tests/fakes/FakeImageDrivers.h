// Stand-ins for the driver module's lookup of image drivers: drivers by
// name with capability bits (0x100 reads, 0x200 writes) and a file
// extension, and the kit's current driver.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

struct _LtDriver
{
    std::string name;
    LtNat32 capabilities;
    std::string extension;
};

// The installed drivers; a test fills it. The current one is the one
// LiDriverSet chose, else the first.
std::vector<_LtDriver> &FakeImageDrivers();
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
// Capability enquiries answered so far.
int &FakeDriverCapabilityQueries();
