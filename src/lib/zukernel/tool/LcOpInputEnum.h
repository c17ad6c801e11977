// LcOpInputEnum: the cursors that input handlers and navigation ask the
// host to show. An empty class that only scopes the enumeration; the input
// handlers and the viewers' navigation input derive from it. A host maps
// 1 to 20 to its own cursor shapes and 10 to the system arrow.
#pragma once

class LcOpInputEnum
{
public:
    enum Cursor
    {
        // No opinion: the next handler or navigation decides.
        eCURSOR_NONE = 0,
        eCURSOR_WALK = 1,
        eCURSOR_FLY = 2,
        eCURSOR_ORBIT = 3,
        eCURSOR_LOOK = 4,
        eCURSOR_EXAMINE = 5,
        eCURSOR_PAN = 6,
        eCURSOR_ZOOM = 7,
        eCURSOR_TURNTABLE = 8,
        eCURSOR_FOCUS = 9,
        eCURSOR_ARROW = 10,
        eCURSOR_ZOOM_BOX = 11,
        eCURSOR_MEASURE = 12,
        eCURSOR_HYPERLINK = 13,
        eCURSOR_PAN_WORLD = 14,
        eCURSOR_ROLL = 15,
        // Navigation has no driver for the buttons held.
        eCURSOR_NO_DRIVER = 16,
        eCURSOR_MEASURE_EDGE = 17,
        eCURSOR_MEASURE_VERTEX = 18,
        eCURSOR_REDLINE = 19,
        eCURSOR_REDLINE_ERASE = 20
    };
};
