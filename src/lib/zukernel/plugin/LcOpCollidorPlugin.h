// LcOpCollidorPlugin: an interference-test plug-in: it filters the
// interferences an interference test finds and receives the ones kept. The
// interference-test module outside the kernel calls it, and the rule
// adaptor serves it to rule hosts.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOaFragment;
class LcOcdPartitionCollidorResult;
class LcUWideString;

class LcOpCollidorPlugin : public LcOpPlugin
{
public:
    // Type, name and version come with Init.
    LcOpCollidorPlugin() = default;
    LcOpCollidorPlugin(unsigned bits, const char *name, int version);
    LcOpCollidorPlugin(const LcOpCollidorPlugin &other) = default;
    LcOpCollidorPlugin &operator=(const LcOpCollidorPlugin &other) = default;
    void Init(unsigned bits, const char *name, int version);

    // What the filter does, as the rule editor shows it.
    virtual void GetDescription(LcUWideString *out) = 0;
    virtual void BeginTest();
    virtual void EndTest();
    // Nonzero to ignore an interference between two fragments (with
    // eCAP_COLLIDOR_IGNORE); 0 by default.
    virtual int Ignore(LcOaFragment *first, LcOaFragment *second, LcOpState *state);
    // Nonzero to ignore an interference judged on its full result (with
    // eCAP_COLLIDOR_IGNORE_SLOW); 0 by default.
    virtual int Ignore2(const LcOcdPartitionCollidorResult *result, LcOpState *state);
    // Receives each interference that was kept.
    virtual void Result(LcOcdPartitionCollidorResult *result, LcOpState *state);
};
