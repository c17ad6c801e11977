#include "plugin/LcOpInputPlugin.h"

LcOpInputPlugin::LcOpInputPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_INPUT, bits, name, version)
{}
