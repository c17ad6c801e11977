#pragma once
// LcNvNavigator: the dispatcher with the standard gesture set. Each viewer
// owns one; the window layer feeds it events, installs the timer and state
// callbacks and passes the four navigation key codes (the arrow keys 38, 40,
// 37 and 39) to RegisterDrivers.

#include "driver/LcNvNavDriver.h"

class LcNvNavigator : public LcNvNavDriver
{
public:
    // Component "LcNvNavigator": starts the key, mouse and wheel drivers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcNvNavigator();

    // Fills the tables of all 13 paradigms with the standard gestures.
    void RegisterDrivers(unsigned short forward, unsigned short backward, unsigned short left,
                         unsigned short right);
};
