// LcOpShadowElements: starts and stops the family of shadow elements, the
// review elements whose value is the state of the loaded model itself
// (override bits, model placement, orientation, ambient light, moved items
// and overridden appearances).
#pragma once

class LcUComponent;

class LcOpShadowElements
{
public:
    // Component "LcOpShadowElements": the element registry, then each class.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    LcOpShadowElements() = delete;
};
