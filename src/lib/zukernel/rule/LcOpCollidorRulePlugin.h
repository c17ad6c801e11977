// LcOpCollidorRulePlugin: the interference-test family of rule plug-ins.
// Besides carrying rules (which does nothing for this family), each filters
// the pairs and results of an interference test through a context it makes
// when the test begins.
#pragma once

#include "rule/LcOpRulePlugin.h"

class LcOaFragment;
class LcOcdCollidorTest;
class LcOcdPartitionCollidorResult;

class LcOpCollidorRulePlugin : public LcOpRulePlugin
{
public:
    LcOpCollidorRulePlugin(const char *name, unsigned bits, int version);
    LcOpCollidorRulePlugin(const LcOpCollidorRulePlugin &other) = default;
    LcOpCollidorRulePlugin &operator=(const LcOpCollidorRulePlugin &other) = default;

    void ApplyRule(LcOpRule *rule, LcOpState *state, int flags) override;

    // The test's context; null by default.
    virtual void *BeginTest(const LcOcdCollidorTest *test, const LcOpRule *rule, LcOpState *state);
    // Nonzero to ignore a pair of fragments; 0 by default.
    virtual int Ignore(void *context, LcOaFragment *first, LcOaFragment *second);
    // Nonzero to ignore a result; 0 by default.
    virtual int Ignore2(void *context, const LcOcdPartitionCollidorResult *result);
    virtual void Result(void *context, LcOcdPartitionCollidorResult *result);
    virtual void EndTest(void *context, const LcOcdCollidorTest *test);
};
