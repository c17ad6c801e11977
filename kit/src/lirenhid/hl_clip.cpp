// View clipping for the hidden-line renderer: an edge is cut to the view
// box in homogeneous screen space (0 <= x, y, z <= w), so what reaches the
// crossing stage lies on the screen and in front of the eye; an occluding
// polygon is cut to the near and far planes only, since a polygon beyond
// the image's sides still hides what lies behind it inside the image.
#include "hl_state.h"

#include <cmath>

namespace
{

// The six planes as (coefficients of x, y, z, w): inside when >= 0.
constexpr double kPlanes[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 1}, {0, 1, 0, 0},
                                  {0, -1, 0, 1}, {0, 0, 1, 0},  {0, 0, -1, 1}};

double Side(const double *plane, const double *h)
{
    return plane[0] * h[0] + plane[1] * h[1] + plane[2] * h[2] + plane[3] * h[3];
}

} // namespace

bool RlHiddenLineClipEdge(const double *h0, const double *h1, double *t0, double *t1)
{
    double lo = 0, hi = 1;
    for (const auto &plane : kPlanes) {
        const double a = Side(plane, h0), b = Side(plane, h1);
        if (!std::isfinite(a) || !std::isfinite(b))
            return false;
        if (a < 0 && b < 0)
            return false;
        if (a < 0)
            lo = std::fmax(lo, a / (a - b));
        else if (b < 0)
            hi = std::fmin(hi, a / (a - b));
    }
    if (lo > hi)
        return false;
    *t0 = lo;
    *t1 = hi;
    return true;
}

void RlHiddenLineClipPolygon(const std::vector<double> &homogeneous, std::vector<double> &out)
{
    std::vector<double> in = homogeneous, next;
    for (int k = 4; k < 6 && !in.empty(); ++k) {
        next.clear();
        const size_t n = in.size() / 4;
        for (size_t i = 0; i < n; ++i) {
            const double *a = &in[4 * i], *b = &in[4 * ((i + 1) % n)];
            const double sa = Side(kPlanes[k], a), sb = Side(kPlanes[k], b);
            if (!std::isfinite(sa) || !std::isfinite(sb)) {
                in.clear();
                break;
            }
            if (sa >= 0)
                next.insert(next.end(), a, a + 4);
            if ((sa >= 0) != (sb >= 0)) {
                const double t = sa / (sa - sb);
                for (int j = 0; j < 4; ++j)
                    next.push_back(a[j] + t * (b[j] - a[j]));
            }
        }
        in.swap(next);
    }
    out.clear();
    const size_t n = in.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        const double *h = &in[4 * i];
        const double inv = h[3] != 0 ? 1 / h[3] : 0;
        for (int j = 0; j < 3; ++j)
            out.push_back(h[j] * inv);
    }
}
