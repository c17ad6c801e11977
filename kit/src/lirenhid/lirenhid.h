// The hidden-line renderer (module 25, "lirenhid"): draws the edges of the
// current primitive list as line work, working out for every span of every
// kept edge whether a polygon of the scene hides it, and handing the
// visible (and on request the hidden) spans to the current image driver.
#pragma once

#include "lisystem.h"

enum : LtNat32
{
    kRlHiddenLineModule = 25,
    kRlHiddenLinePass = 0x190001,
    kRlHiddenLineContinuousPass = 0x190002,
};

// Controls of the module.
enum : LtNat32
{
    LI_CONTROL_HL_EDGE_MASK = 0x190001,
    LI_CONTROL_HL_OUTPUT_MASK = 0x190002,
    LI_CONTROL_HL_DEPTH_TOLERANCE = 0x190003,
    LI_CONTROL_HL_REPORT_PRIMITIVE = 0x190004,
    LI_CONTROL_HL_REPORT_EDGE = 0x190005,
    LI_CONTROL_HL_INTERSECTIONS = 0x190006,
    LI_CONTROL_HL_FACING_TOLERANCE = 0x190007,
    LI_CONTROL_HL_PARAMETERS = 0x190008,
    LI_CONTROL_HL_SILHOUETTE_OFFSET = 0x190009,
    LI_CONTROL_HL_CONTINUOUS = 0x19000A,
    LI_CONTROL_HL_CHAIN_TOLERANCE = 0x19000B,
    LI_CONTROL_HL_SILHOUETTE_TOLERANCE = 0x19000F,
    LI_CONTROL_HL_WORLD_OUTPUT = 0x190014,
    LI_CONTROL_HL_CLASSIFY_ALL = 0x190015,
    LI_CONTROL_HL_SEGMENT_WORLD = 0x190016,
    LI_CONTROL_HL_PLANE_TOLERANCE = 0x190017,
    LI_CONTROL_HL_PROGRESS_STEP = 0x190018,
    LI_CONTROL_HL_PROGRESS_DETAIL = 0x190019,
    LI_CONTROL_HL_EXCLUDE_MASK = 0x19001A,
    LI_CONTROL_HL_EXTRA_CONTENTS = 0x19001C,
    LI_CONTROL_HL_POLYGON_ORDER = 0x19001D,
    LI_CONTROL_HL_EXPAND_WHOLE = 0x190064,
    LI_CONTROL_HL_MAX_DEPTH = 0x190065,
    LI_CONTROL_HL_CROSSING_LEAF = 0x190066,
    LI_CONTROL_HL_VISIBILITY_LEAF_SPANS = 0x190067,
    LI_CONTROL_HL_VISIBILITY_LEAF_POLYGONS = 0x190068,
};

// Callback slots of the module.
enum : LtNat32
{
    LI_CALLBACK_HL_ITEM = 0x190003,
    LI_CALLBACK_HL_POLYLINE_SEGMENTS = 0x190009,
    LI_CALLBACK_HL_SPAN_FILTER = 0x19000A,
};

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32 query, LtData *answer);
