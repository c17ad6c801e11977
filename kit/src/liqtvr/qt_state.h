// The QuickTime VR module's one state record: its controls, the render
// hook, the view saved while a movie runs, and the counters and sample
// sizes of the movie being written. Internal to the kit.
#pragma once

#include "liqtvr.h"

#include <string>
#include <vector>

struct _LtView;
struct _LtShader;

struct RlQtvrState
{
    double panStart = 0, panEnd = 360, panInitial = 180;
    LtNat32 columns = 36;
    double tiltMin = -90, tiltMax = 90, tiltInitial = 0;
    LtNat32 rows = 19;
    // The user-data texts; empty is none.
    std::string information, rights, source;
    bool hasInformation = false, hasRights = false, hasSource = false;
    LtNat32 action = 0x200001;
    LtNat32 windowWidth = 440, windowHeight = 220;
    LtNat32 strips = 32;
    LtBoolean resetBounds = 0;
    FILE *file = nullptr;
    LtNat32 panoramaWidth = 2496;
    LtBoolean lightsFollow = 0;
    LtNat32 zoom = 0;
    double panoramaTilt = 0;
    _LtShader *renderStyle = nullptr;
    LtQtvrRenderHook hook = nullptr;

    // While a movie runs.
    _LtView *savedView = nullptr;
    _LtView *workView = nullptr;
    std::vector<LtNat32> sampleSizes;
    uint64_t sampleTotal = 0;
    double fieldOfView = 0;
    LtNat32 panoramaHeight = 0;
};

RlQtvrState *RlQtvrStateGet();
