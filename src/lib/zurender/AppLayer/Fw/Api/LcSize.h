#pragma once
// LcSize: a plain size, the horizontal then the vertical extent.
struct LcSize
{
    LcSize(int cxValue = 0, int cyValue = 0) : cx(cxValue), cy(cyValue) {}
    int cx;
    int cy;
};
