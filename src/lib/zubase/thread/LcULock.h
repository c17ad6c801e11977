#pragma once

#include "platform/LcUSysLock.h"

class LcUComponent;

// A mutex owned from construction to destruction. It is re-entrant: the
// thread that holds it may lock it again and must unlock it as often.
// Failures of this and the other lock classes are posted as eERROR for the
// component "LcULock" with the object as the data pointer.
class LcULock
{
public:
    LcULock();
    ~LcULock();
    LcULock(const LcULock &) = delete;
    LcULock &operator=(const LcULock &) = delete;

    void Lock();
    void Unlock();

    // Component "LcULock" (depends on LcUError).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    // The component record that the lock classes post their failures for.
    static LcUComponent *GetComponent();

private:
    friend class LcUCondition;

    LcUSysLock m_lock;
};
