// Key drivers: timed steps of one rate operation while a key is held.
#include "driver/LcNvKeyDriver.h"

#include "driver/LcNvModKeyDriver.h"
#include "driver/LcNvNavDriver.h"
#include "error/LcUComponent.h"

namespace
{

// Its answers decide whether a start or stop is passed on to the dispatcher's component.
LcUComponent s_component;

// The sign goes into both factors, so Shift changes the size of a step but not its direction. With
// sign -1.0 the factors are -1.0 and -2.5, and a step of 0.1 seconds hands the operation -0.1, or
// -0.25 with Shift down.
LcNvBaseKeyDriver *Make(LcNvDriver::Style style, LcNvModKeyDriver::Operation op, double sign)
{
    return new LcNvModKeyDriver(style, op, sign, 2.5 * sign);
}

} // namespace

// The dispatcher's component is started only when this component reports true. The result is 1 in
// either case, so it tells the caller nothing about which case occurred.
int LcNvKeyDriver::Initialise()
{
    if (s_component.Initialise("LcNvKeyDriver", "zunav driver/LcNvKeyDriver.cpp"))
        LcNvNavDriver::Initialise();
    return 1;
}

int LcNvKeyDriver::Terminate()
{
    // Mirrors Initialise: the dispatcher's component is stopped only on a true result here, which
    // keeps the calls passed on to it in pairs.
    if (s_component.Terminate())
        LcNvNavDriver::Terminate();
    return 1;
}

int LcNvKeyDriver::IsInitialised()
{
    return s_component.IsInitialised();
}

// The function-local static makes one prototype on the first call and returns the same pointer
// from then on, so a table may hold it without owning it. Style and Operation are pasted behind a
// class qualifier, so the arguments must be bare member names.
#define TK_KEY_DRIVER(Getter, Style, Operation, Sign)                                                        \
    LcNvBaseKeyDriver *LcNvKeyDriver::Getter()                                                               \
    {                                                                                                        \
        static LcNvBaseKeyDriver *const s_driver = Make(LcNvDriver::Style, &LcNvNavDriver::Operation, Sign); \
        return s_driver;                                                                                     \
    }

// The style is only what the driver reports; the operation and sign decide the motion. The two
// roll getters, for example, report the local rotate style but call RollLocal. Signs do not follow
// one rule across the families: left is -1.0 for the world pan and 1.0 for the local pan, so take
// each from its own row.
TK_KEY_DRIVER(GetTiltLocalForwardDriver, eSTYLE_TILT_LOCAL, TiltLocal, 1.0)
TK_KEY_DRIVER(GetTiltLocalBackwardDriver, eSTYLE_TILT_LOCAL, TiltLocal, -1.0)
TK_KEY_DRIVER(GetTiltWorldForwardDriver, eSTYLE_TILT_WORLD, TiltWorld, 1.0)
TK_KEY_DRIVER(GetTiltWorldBackwardDriver, eSTYLE_TILT_WORLD, TiltWorld, -1.0)
TK_KEY_DRIVER(GetRotateLocalLeftDriver, eSTYLE_ROTATE_LOCAL, RotateLocal, 1.0)
TK_KEY_DRIVER(GetRotateLocalRightDriver, eSTYLE_ROTATE_LOCAL, RotateLocal, -1.0)
TK_KEY_DRIVER(GetRollLocalLeftDriver, eSTYLE_ROTATE_LOCAL, RollLocal, 1.0)
TK_KEY_DRIVER(GetRollLocalRightDriver, eSTYLE_ROTATE_LOCAL, RollLocal, -1.0)
TK_KEY_DRIVER(GetDollyWorldForwardDriver, eSTYLE_DOLLY_WORLD, DollyWorld, 1.0)
TK_KEY_DRIVER(GetDollyWorldBackwardDriver, eSTYLE_DOLLY_WORLD, DollyWorld, -1.0)
TK_KEY_DRIVER(GetRotateWorldLeftDriver, eSTYLE_ROTATE_WORLD, RotateWorld, 1.0)
TK_KEY_DRIVER(GetRotateWorldRightDriver, eSTYLE_ROTATE_WORLD, RotateWorld, -1.0)
TK_KEY_DRIVER(GetPanUpWorldForwardDriver, eSTYLE_PAN_WORLD, PanUpWorld, 1.0)
TK_KEY_DRIVER(GetPanUpWorldBackwardDriver, eSTYLE_PAN_WORLD, PanUpWorld, -1.0)
TK_KEY_DRIVER(GetPanRightWorldLeftDriver, eSTYLE_PAN_WORLD, PanRightWorld, -1.0)
TK_KEY_DRIVER(GetPanRightWorldRightDriver, eSTYLE_PAN_WORLD, PanRightWorld, 1.0)
TK_KEY_DRIVER(GetOrbitUpLocalForwardDriver, eSTYLE_ORBIT_LOCAL, OrbitUpLocal, -1.0)
TK_KEY_DRIVER(GetOrbitUpLocalBackwardDriver, eSTYLE_ORBIT_LOCAL, OrbitUpLocal, 1.0)
TK_KEY_DRIVER(GetOrbitRightLocalLeftDriver, eSTYLE_ORBIT_LOCAL, OrbitRightLocal, 1.0)
TK_KEY_DRIVER(GetOrbitRightLocalRightDriver, eSTYLE_ORBIT_LOCAL, OrbitRightLocal, -1.0)
TK_KEY_DRIVER(GetPanUpLocalForwardDriver, eSTYLE_PAN_LOCAL, PanUpLocal, -1.0)
TK_KEY_DRIVER(GetPanUpLocalBackwardDriver, eSTYLE_PAN_LOCAL, PanUpLocal, 1.0)
TK_KEY_DRIVER(GetPanRightLocalLeftDriver, eSTYLE_PAN_LOCAL, PanRightLocal, 1.0)
TK_KEY_DRIVER(GetPanRightLocalRightDriver, eSTYLE_PAN_LOCAL, PanRightLocal, -1.0)
TK_KEY_DRIVER(GetDollyLocalForwardDriver, eSTYLE_DOLLY, DollyLocal, 1.0)
TK_KEY_DRIVER(GetDollyLocalBackwardDriver, eSTYLE_DOLLY, DollyLocal, -1.0)
TK_KEY_DRIVER(GetOrbitUpWorldForwardDriver, eSTYLE_ORBIT_WORLD, OrbitUpWorld, -1.0)
TK_KEY_DRIVER(GetOrbitUpWorldBackwardDriver, eSTYLE_ORBIT_WORLD, OrbitUpWorld, 1.0)
TK_KEY_DRIVER(GetOrbitRightWorldLeftDriver, eSTYLE_ORBIT_WORLD, OrbitRightWorld, 1.0)
TK_KEY_DRIVER(GetOrbitRightWorldRightDriver, eSTYLE_ORBIT_WORLD, OrbitRightWorld, -1.0)

#undef TK_KEY_DRIVER
