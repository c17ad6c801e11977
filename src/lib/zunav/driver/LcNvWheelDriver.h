#pragma once
// LcNvWheelDriver: the process-wide prototypes of the wheel drivers: tilting
// in walk, orbiting up and down in turntable, and zooming towards the focal
// point in the other paradigms that use the wheel. One notch (delta 1/18)
// turns 5 degrees or zooms by 2^(-1/9); Shift makes it 2.5 times as much.

#include "driver/LcNvBaseWheelDriver.h"

class LcNvWheelDriver
{
public:
    // Component "LcNvWheelDriver": starts the dispatcher's component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    static LcNvBaseWheelDriver *GetTiltWorldDriver();
    static LcNvBaseWheelDriver *GetRevDollyLocalDriver();
    static LcNvBaseWheelDriver *GetOrbitUpWorldDriver();
};
