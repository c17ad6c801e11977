// LcOpRegistry: the process-wide settings that the review kernel reads from
// the settings store before anything else of it runs - where and whether the
// log is written, the limits of the paging policy, a forced user-interface
// language - and the "Options" sections where plug-ins and kernel parts keep
// their option values, one value per property named by its internal name.
//
// Every start-up setting is read with its default written back when the
// store lacks it, so a first start leaves the whole table in the user's
// settings file for the user to edit.
#pragma once

#include "registry/LcUSysRegistry.h"

class LcOaPropertyVector;
class LcUStringBuffer;

class LcOpRegistry
{
public:
    // Component "LcOpRegistry": starts the strings, the settings store, the
    // paging policy and the resources, then reads the start-up settings.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // section = "Options\\" name.
    static void MakeOptionsSection(LcUStringBuffer *section, const char *name);
    // Each property's value under its internal name in name's options section.
    static void WriteOptions(const char *name, const LcOaPropertyVector &properties,
                             LcUSysRegistry::Mode mode);
    // Each property takes the value stored under its internal name; a
    // missing or empty one leaves the property as it was.
    static void ReadOptions(const char *name, LcOaPropertyVector *properties, LcUSysRegistry::Mode mode);

private:
    LcOpRegistry() = delete;
};
