#pragma once

class LcUComponent;

// Component "LcUVector" of the growable vectors (LcUVoidPtrVector,
// LcUInt32Vector, LcUNat64Vector, LcUFloatVector and the templates over
// them). The vectors take their storage from LcUMemory, so the memory
// manager must be running while they are used; this component starts it
// (after LcUError) and stops it again. The class has no instances.
class LcUVector
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcUVector() = delete;
};
