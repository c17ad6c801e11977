#pragma once
// LcRect: a plain rectangle. Width and height are not normalised: a
// rectangle whose right lies left of its left has a negative width.
struct LcRect
{
    LcRect(int l = 0, int t = 0, int r = 0, int b = 0) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int left;
    int top;
    int right;
    int bottom;
};
