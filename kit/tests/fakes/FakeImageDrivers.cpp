/*
 * Stands in for the image driver registry: a list the tests fill, a current driver, and controls
 * to query or change one. The functions that take a driver fall back to the current one when given
 * null. A choice made with LiDriverSet is checked against the list at each use, so changing the
 * list needs no extra call to forget it.
 */
#include "FakeImageDrivers.h"

std::vector<_LtDriver> &FakeImageDrivers()
{
    static std::vector<_LtDriver> drivers;
    return drivers;
}

int &FakeDriverCapabilityQueries()
{
    static int queries = 0;
    return queries;
}

namespace
{

_LtDriver *&ChosenDriver()
{
    static _LtDriver *chosen = nullptr;
    return chosen;
}

// A chosen driver counts only while it is still one of the installed.
bool Installed(const _LtDriver *driver)
{
    for (const _LtDriver &d : FakeImageDrivers())
        if (&d == driver)
            return true;
    return false;
}

} // namespace

LI_EXPORT _LtDriver *LiDriverGet(void)
{
    // Without a valid choice the first installed driver answers, and null when none is installed.
    if (Installed(ChosenDriver()))
        return ChosenDriver();
    return FakeImageDrivers().empty() ? nullptr : &FakeImageDrivers().front();
}

LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver)
{
    if (!driver || !Installed(driver))
        return 0x20000012;
    ChosenDriver() = driver;
    return 0;
}

LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name)
{
    for (_LtDriver &d : FakeImageDrivers())
        if (name && d.name == name)
            return &d;
    return nullptr;
}

LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value)
{
    if (!driver)
        driver = LiDriverGet();
    if (!driver || !value)
        return 0x20000012;
    switch (code) {
    case 0x1A0001:
        value->type = LtTypeString;
        value->value.str = driver->name.c_str();
        return 0;
    case 0x1A001F:
        // Counted so that a test can tell how often the capabilities were asked for.
        ++FakeDriverCapabilityQueries();
        value->type = LtTypeBitfield;
        value->value.n32 = driver->capabilities;
        return 0;
    case 0x1A0007:
        value->type = LtTypeFloat;
        value->value.d = driver->gamma;
        return 0;
    case 0x1A0003:
        // A driver without an extension refuses the control rather than answering an empty string.
        if (driver->extension.empty())
            return 0x20000012;
        value->type = LtTypeString;
        value->value.str = driver->extension.c_str();
        return 0;
    default:
        // Any other code succeeds only if the driver lists it, and then its value is 1.
        for (LtNat32 answered : driver->controls)
            if (answered == code) {
                value->type = LtTypeNat32;
                value->value.n32 = 1;
                return 0;
            }
        return 0x20000012;
    }
}

// Returns a reference to the function pointer, so a test installs a hook by assigning to the call
// and removes it by assigning null.
void (*&FakeDriverGammaHook())(const _LtDriver *, double)
{
    static void (*hook)(const _LtDriver *, double) = nullptr;
    return hook;
}

LI_EXPORT LtStatus LiDriverSetControl(_LtDriver *driver, LtNat32 code, const LtData *value)
{
    if (!driver)
        driver = LiDriverGet();
    // Gamma is the one control that can be set, and only as a float value on an installed driver.
    if (!driver || !Installed(driver) || !value || code != 0x1A0007 || value->type != LtTypeFloat)
        return 0x20000012;
    driver->gamma = value->value.d;
    // Runs after the new gamma is stored, so the hook sees the same value in the driver and in its
    // argument.
    if (FakeDriverGammaHook())
        FakeDriverGammaHook()(driver, driver->gamma);
    return 0;
}
