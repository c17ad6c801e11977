// LcLBoxOps: the per-axis work of the axis-aligned boxes, written once over
// the number of axes and shared by LcLBox2f and LcLBox3f. Internal to the box
// classes; every function takes the boxes as their min and max corners and
// assumes the boxes it is given are not empty.
#pragma once

namespace LcLBoxOps
{

// Grows [min, max] to hold p.
template <int N, class Pos>
void ExtendByPoint(Pos &min, Pos &max, const Pos &p)
{
    for (int i = 0; i < N; ++i) {
        if (p[i] < min[i])
            min[i] = p[i];
        else if (p[i] > max[i])
            max[i] = p[i];
    }
}

// Grows [min, max] to hold [bmin, bmax].
template <int N, class Pos>
void ExtendByBox(Pos &min, Pos &max, const Pos &bmin, const Pos &bmax)
{
    for (int i = 0; i < N; ++i) {
        if (bmin[i] < min[i])
            min[i] = bmin[i];
        if (bmax[i] > max[i])
            max[i] = bmax[i];
    }
}

// [rmin, rmax] = the overlap of two boxes known to intersect.
template <int N, class Pos>
void Intersect(const Pos &amin, const Pos &amax, const Pos &bmin, const Pos &bmax, Pos &rmin, Pos &rmax)
{
    for (int i = 0; i < N; ++i) {
        rmin[i] = amin[i] > bmin[i] ? amin[i] : bmin[i];
        rmax[i] = amax[i] < bmax[i] ? amax[i] : bmax[i];
    }
}

// Bounds of the transformed corners (p * m + t, row vectors): each output
// axis gathers, per input axis, the smaller and the larger of the two
// products with min and max.
template <int N, class Pos, class Matrix, class Translation>
void TransformBounds(Pos &min, Pos &max, const Matrix &m, const Translation &t)
{
    Pos nmin = min, nmax = max;
    for (int j = 0; j < N; ++j) {
        nmin[j] = t[j];
        nmax[j] = t[j];
        for (int i = 0; i < N; ++i) {
            double e1 = m[i][j] * min[i];
            double e2 = m[i][j] * max[i];
            if (e1 < e2) {
                nmin[j] += e1;
                nmax[j] += e2;
            } else {
                nmin[j] += e2;
                nmax[j] += e1;
            }
        }
    }
    min = nmin;
    max = nmax;
}

} // namespace LcLBoxOps
