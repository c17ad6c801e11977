#include "plugin/LcOpCollidorPlugin.h"

LcOpCollidorPlugin::LcOpCollidorPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_COLLIDOR, bits, name, version)
{}

void LcOpCollidorPlugin::Init(unsigned bits, const char *name, int version)
{
    LcOpPlugin::Init(ePLUGIN_COLLIDOR, bits, name, version);
}

void LcOpCollidorPlugin::BeginTest() {}

void LcOpCollidorPlugin::EndTest() {}

int LcOpCollidorPlugin::Ignore(LcOaFragment *, LcOaFragment *, LcOpState *)
{
    return 0;
}

int LcOpCollidorPlugin::Ignore2(const LcOcdPartitionCollidorResult *, LcOpState *)
{
    return 0;
}

void LcOpCollidorPlugin::Result(LcOcdPartitionCollidorResult *, LcOpState *) {}
