// LcOpStandardElements: the component that registers the kernel's own
// element classes at start, in a fixed order, and unregisters them at the
// last stop. Only its static members are used.
#pragma once

class LcOpStandardElements
{
public:
    // The first start starts the element component and registers the
    // classes; 1 on the first start, else 0.
    static int Initialise();
    // The last stop unregisters them and stops the element component.
    static int Terminate();
    static int IsInitialised();

private:
    LcOpStandardElements() = default;
};
