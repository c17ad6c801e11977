// LcOpVistrelPlugin: a materials-module plug-in: a materials rule that the
// module applies to a model partition. The rule adaptor serves it to rule
// hosts under the rule's user name and description.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOaPartition;
class LcUWideStringBuffer;

class LcOpVistrelPlugin : public LcOpPlugin
{
public:
    // Type, name and version come with Init.
    LcOpVistrelPlugin() = default;
    LcOpVistrelPlugin(unsigned bits, const char *name, int version);
    LcOpVistrelPlugin(const LcOpVistrelPlugin &other) = default;
    LcOpVistrelPlugin &operator=(const LcOpVistrelPlugin &other) = default;
    void Init(unsigned bits, const char *name, int version);

    void GetUserString(LcUWideStringBuffer *out) { IGetUserString(out); }
    void GetDescription(LcUWideStringBuffer *out) { IGetDescription(out); }
    void Apply(const LcOaPartition *partition, LcOpState *state, unsigned flags)
    {
        IApply(partition, state, flags);
    }

    // Component "LcOpVistrelPlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    // Empty by default.
    virtual void IGetUserString(LcUWideStringBuffer *out);
    virtual void IGetDescription(LcUWideStringBuffer *out);
    // Nothing by default.
    virtual void IApply(const LcOaPartition *partition, LcOpState *state, unsigned flags);
};
