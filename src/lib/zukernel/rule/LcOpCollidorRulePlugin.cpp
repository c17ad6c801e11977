#include "rule/LcOpCollidorRulePlugin.h"

LcOpCollidorRulePlugin::LcOpCollidorRulePlugin(const char *name, unsigned bits, int version)
    : LcOpRulePlugin(name, eRULE_COLLIDOR, bits, version)
{}

void LcOpCollidorRulePlugin::ApplyRule(LcOpRule *, LcOpState *, int) {}

void *LcOpCollidorRulePlugin::BeginTest(const LcOcdCollidorTest *, const LcOpRule *, LcOpState *)
{
    return nullptr;
}

int LcOpCollidorRulePlugin::Ignore(void *, LcOaFragment *, LcOaFragment *)
{
    return 0;
}

int LcOpCollidorRulePlugin::Ignore2(void *, const LcOcdPartitionCollidorResult *)
{
    return 0;
}

void LcOpCollidorRulePlugin::Result(void *, LcOcdPartitionCollidorResult *) {}

void LcOpCollidorRulePlugin::EndTest(void *, const LcOcdCollidorTest *) {}
