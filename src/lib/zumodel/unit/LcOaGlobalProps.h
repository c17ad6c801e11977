#pragma once
// LcOaGlobalProps: the display settings that value formatting takes (the
// unit preferences). A process-wide default instance serves comparisons that
// display values to order them.

#include "unit/LcOaUnitProps.h"

class LcOaGlobalProps
{
public:
    // Component "LcOaGlobalProps": starts LcOaUnit.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcOaGlobalProps() = default;

    // The settings every default-constructed instance has.
    static const LcOaGlobalProps &GetDefault();

    LcOaUnitProps m_unit_props;
};
