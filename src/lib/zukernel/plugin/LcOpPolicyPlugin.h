// LcOpPolicyPlugin: a plug-in that sets up the background and lighting of a
// review as a site's policy asks. Both operations do nothing by default;
// outside modules implement them.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcNvViewPoint;
class LcOaPartition;

class LcOpPolicyPlugin : public LcOpPlugin
{
public:
    LcOpPolicyPlugin(unsigned bits, const char *name, int version);
    LcOpPolicyPlugin(const LcOpPolicyPlugin &other) = default;
    LcOpPolicyPlugin &operator=(const LcOpPolicyPlugin &other) = default;

    virtual void SetupBackground(int mode, int flags, double red, double green, double blue);
    virtual void SetupLighting(const LcOaPartition *partition, const LcNvViewPoint *viewpoint);

    // Component "LcOpPolicyPlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
};
