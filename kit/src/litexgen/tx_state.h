// The texture generation module's context: its controls and the numbers of
// the current run, shared by the entry and the passes.
#pragma once

#include "litexgen.h"

#include <set>
#include <string>
#include <vector>

struct _LtDriver;

struct RlTexGenContext
{
    double texelSize = 0.0;
    double maximumExtent = 0.0;
    LtNat32 primitiveLimit = 0;
    LtBoolean square = 0;
    LtBoolean powerOfTwo = 0;
    _LtDriver *driver = nullptr;
    LtBoolean listOrder = 0;
    LtBoolean destroySources = 0;
    std::string baseName = "tex/text";
    double storedValue = 0.25;
    LtNat32 minimumPixels = 100;

    LtNat32 fileCounter = 0;
    LtNat32 converted = 0;
    LtNat32 subdivisions = 0;
    LtNat32 unknownStates = 0;
    LtNat32 polygons = 0;
    LtNat32 groups = 0;
    std::string lastFileName;
    std::vector<std::string> fileNames;
    _LtDriver *initialDriver = nullptr;
    LtNat32 stateProperty = 0;
    // The state records made since the last restore.
    std::set<RlTexGenState *> records;
};

RlTexGenContext *RlTexGenContextGet();
LtStatus RlTexGenGenerateRun();
LtStatus RlTexGenRestoreRun();
// Frees every state record with the material it made (at terminate).
void RlTexGenRelease(RlTexGenContext *c);
// The next texture file's name and the file opened for it (none on a
// failure, with its status).
LtStatus RlTexGenFileOpen(RlTexGenContext *c, std::string *name, FILE **file);
