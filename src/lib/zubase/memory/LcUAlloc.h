#pragma once
// Abstract general-purpose allocator. Allocate returns a block of at least
// size bytes (size >= 1), aligned to 16 bytes, or null; Deallocate takes the
// block back with the same size.

class LcUComponent;

class LcUAlloc
{
public:
    virtual ~LcUAlloc();
    virtual void *Allocate(unsigned size) = 0;
    virtual void Deallocate(void *block, unsigned size) = 0;

    // Component "LcUAlloc": creates and destroys the default instance.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    // The process's default allocator, null before Initialise.
    static LcUAlloc *GetDefault();
};
