// Stand-ins for the driver module's lookup of image drivers: drivers by
// name with capability bits (0x1 an image driver, 0x100 reads, 0x200
// writes), a file extension and the further controls each answers (as
// the session views test them to tell the kind of a driver), and the
// kit's current driver, which LiDriverSet changes.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

struct _LtDriver
{
    std::string name;
    LtNat32 capabilities;
    std::string extension;
    std::vector<LtNat32> controls = {};
    // The gamma (control 0x1A0007, a float), which can be set.
    double gamma = 1.0;
};

// The installed drivers; a test fills it. The current one is the one
// LiDriverSet chose, else the first.
std::vector<_LtDriver> &FakeImageDrivers();
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);
// Sets the gamma of an installed driver (anything else is refused) and
// tells the hook, when there is one, the driver and the new value.
LI_EXPORT LtStatus LiDriverSetControl(_LtDriver *driver, LtNat32 code, const LtData *value);
void (*&FakeDriverGammaHook())(const _LtDriver *driver, double gamma);
// Capability enquiries answered so far.
int &FakeDriverCapabilityQueries();
