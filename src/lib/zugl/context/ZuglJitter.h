#pragma once
// ZuglJitter: sub-pixel offsets for anti-aliasing by accumulation.
//
// A picture drawn n times, each time with its projection shifted by a
// different fraction of a pixel, and the n pictures averaged (see
// ZuglOffscreenContext::Accumulate) has smooth edges. The offsets are the
// jitter tables of the OpenGL Programming Guide for 2, 3, 4, 8, 15, 24 and 66
// samples, each spread about the pixel's centre within half a pixel; n
// passes take the first n offsets of the smallest table that has n.

class ZuglJitter
{
public:
    // The largest table; more passes have no offsets.
    static constexpr int kMaxSamples = 66;

    // The offset of pass (from 0) of passes, in pixels; (0, 0) and 0 for one
    // pass, more than kMaxSamples or a pass outside [0, passes).
    static int Get(int passes, int pass, double *x, double *y);

    // Multiplies the current projection matrix from the left by a shift of
    // (x, y) pixels of a viewport of width × height pixels, i.e. by a
    // translation of (2 x / width, 2 y / height) in clip space. The matrix
    // mode is kept.
    static void ShiftProjection(double x, double y, int width, int height);

private:
    ZuglJitter() = delete;
};
