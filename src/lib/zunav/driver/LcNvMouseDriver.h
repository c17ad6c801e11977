#pragma once
// LcNvMouseDriver: the process-wide prototypes of the mouse drivers that the
// standard gesture set enters into the dispatcher's tables. Each getter makes
// its prototype on the first call; the prototypes live until the process ends.
//
// The drivers read the mouse in four ways: timed drivers whose rate grows with
// the square of the distance from the press point (swivel, walk, fly, world
// pan), absolute drivers that recompute the view from the view at the press
// (grab pan, dolly, roll, zoom box), and trackballs whose motion can spin on
// after a fast release (examine, orbit world, turntable). A host adds a
// driver of its own by deriving from one of the public bases
// (LcNvRelMouseDriver, LcNvDragMouseDriver, LcNvAbsMouseDriver,
// LcNvAnimatedOrbitMouseDriver, or LcNvDeltaMouseDriver for motion since the
// previous event) and entering a prototype into a paradigm's table.

#include "driver/LcNvBaseMouseDriver.h"

class LcNvMouseDriver
{
public:
    // Component "LcNvMouseDriver": starts the dispatcher's component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    static LcNvBaseMouseDriver *GetSwivelDriver();
    static LcNvBaseMouseDriver *GetSwivelWorldDriver();
    static LcNvBaseMouseDriver *GetWalkDriver();
    static LcNvBaseMouseDriver *GetFlyDriver();
    static LcNvBaseMouseDriver *GetRollFlyDriver();
    static LcNvBaseMouseDriver *GetPanWorldDriver();
    static LcNvBaseMouseDriver *GetPanWorldAbsDriver();
    static LcNvBaseMouseDriver *GetExamineDriver();
    static LcNvBaseMouseDriver *GetOrbitWorldDriver();
    static LcNvBaseMouseDriver *GetTurntableDriver();
    static LcNvBaseMouseDriver *GetPanLocalDriver();
    static LcNvBaseMouseDriver *GetDollyLocalDriver();
    static LcNvBaseMouseDriver *GetRevDollyLocalDriver();
    static LcNvBaseMouseDriver *GetZoomBoxDriver();
    static LcNvBaseMouseDriver *GetRollLocalDriver();
};
