// LcLPick: the component record of the pick volumes.
#pragma once

#include "error/LcUComponent.h"

class LcLPick
{
public:
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

private:
    LcLPick() = delete;
    static LcUComponent m_component;
};
