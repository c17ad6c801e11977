#pragma once
// LcNvKeyDriver: the process-wide prototypes of the key drivers. Each applies
// one rate operation of the navigation base for as long as its key is held,
// by the real time elapsed since the previous step (times 2.5 with Shift), so
// the speed does not depend on the tick or auto-repeat rate. The signs are
// those of the standard bindings, also where they differ from the names.

#include "driver/LcNvBaseKeyDriver.h"

class LcNvKeyDriver
{
public:
    // Component "LcNvKeyDriver": starts the dispatcher's component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    static LcNvBaseKeyDriver *GetTiltLocalForwardDriver();
    static LcNvBaseKeyDriver *GetTiltLocalBackwardDriver();
    static LcNvBaseKeyDriver *GetTiltWorldForwardDriver();
    static LcNvBaseKeyDriver *GetTiltWorldBackwardDriver();
    static LcNvBaseKeyDriver *GetRotateLocalLeftDriver();
    static LcNvBaseKeyDriver *GetRotateLocalRightDriver();
    static LcNvBaseKeyDriver *GetRollLocalLeftDriver();
    static LcNvBaseKeyDriver *GetRollLocalRightDriver();
    static LcNvBaseKeyDriver *GetDollyWorldForwardDriver();
    static LcNvBaseKeyDriver *GetDollyWorldBackwardDriver();
    static LcNvBaseKeyDriver *GetRotateWorldLeftDriver();
    static LcNvBaseKeyDriver *GetRotateWorldRightDriver();
    static LcNvBaseKeyDriver *GetPanUpWorldForwardDriver();
    static LcNvBaseKeyDriver *GetPanUpWorldBackwardDriver();
    static LcNvBaseKeyDriver *GetPanRightWorldLeftDriver();
    static LcNvBaseKeyDriver *GetPanRightWorldRightDriver();
    static LcNvBaseKeyDriver *GetOrbitUpLocalForwardDriver();
    static LcNvBaseKeyDriver *GetOrbitUpLocalBackwardDriver();
    static LcNvBaseKeyDriver *GetOrbitRightLocalLeftDriver();
    static LcNvBaseKeyDriver *GetOrbitRightLocalRightDriver();
    static LcNvBaseKeyDriver *GetPanUpLocalForwardDriver();
    static LcNvBaseKeyDriver *GetPanUpLocalBackwardDriver();
    static LcNvBaseKeyDriver *GetPanRightLocalLeftDriver();
    static LcNvBaseKeyDriver *GetPanRightLocalRightDriver();
    static LcNvBaseKeyDriver *GetDollyLocalForwardDriver();
    static LcNvBaseKeyDriver *GetDollyLocalBackwardDriver();
    static LcNvBaseKeyDriver *GetOrbitUpWorldForwardDriver();
    static LcNvBaseKeyDriver *GetOrbitUpWorldBackwardDriver();
    static LcNvBaseKeyDriver *GetOrbitRightWorldLeftDriver();
    static LcNvBaseKeyDriver *GetOrbitRightWorldRightDriver();
};
