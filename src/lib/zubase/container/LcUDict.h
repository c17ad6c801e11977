#pragma once

class LcUComponent;

// Component "LcUDict" of the hash dictionaries (LcUVoidPtrDict and the text
// dictionaries). It starts LcUError; the dictionaries take their nodes and
// buckets from LcUMemory, which its user starts. The class has no instances.
class LcUDict
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcUDict() = delete;
};
