// LcOgBoundedCurve2d: end points, closure, inversion and isocurve
// intersections of the parameter-space free-form curves, found numerically
// span by span.
#include "curve/LcOgBoundedCurve2d.h"

#include <cmath>
#include <vector>

#include "curve/LcOgCurveSearch.h"
#include "curve/LcOgIsocurve2d.h"
#include "vector/LcLVec.h"

namespace
{

// Samples per span for the searches: enough to separate the crossings of a
// polynomial piece of moderate degree with a line.
const int kSamplesPerSpan = 16;

} // namespace

LcLPos2f LcOgBoundedCurve2d::StartPoint() const
{
    double t0, t1;
    Bounds(&t0, &t1);
    return Value(t0);
}

LcLPos2f LcOgBoundedCurve2d::EndPoint() const
{
    double t0, t1;
    Bounds(&t0, &t1);
    return Value(t1);
}

int LcOgBoundedCurve2d::ComputeIsClosed(int)
{
    m_closed = StartPoint().Equals(EndPoint(), LcLVec::m_resabs) ? 1 : 0;
    return m_closed;
}

double LcOgBoundedCurve2d::Parameter(const LcLPos2f &q) const
{
    double t0, t1;
    Bounds(&t0, &t1);
    if (!(t1 > t0))
        return t0;
    auto dist2 = [this, &q](double t) {
        LcLPos2f p;
        if (!D0(t, &p))
            return -1.0;
        return (p - q).Length2();
    };
    // Sample each polynomial piece, then refine only around the nearest
    // sample of all.
    std::vector<double> breaks(SpanBreaks(nullptr, 0));
    int n = SpanBreaks(breaks.data(), static_cast<int>(breaks.size()));
    if (n < 2)
        return t0;
    int bestSpan = 0;
    double bestValue = -1.0;
    for (int i = 0; i + 1 < n; ++i)
        for (int k = 0; k <= kSamplesPerSpan; ++k) {
            double t = breaks[i] + (breaks[i + 1] - breaks[i]) * k / kSamplesPerSpan;
            double d = dist2(t);
            if (d >= 0.0 && (bestValue < 0.0 || d < bestValue)) {
                bestSpan = i;
                bestValue = d;
            }
        }
    // The nearest point can sit just across a span break: search the spans
    // on both sides of the best one.
    double a = breaks[bestSpan > 0 ? bestSpan - 1 : 0];
    double b = breaks[bestSpan + 2 < n ? bestSpan + 2 : n - 1];
    int spans = (bestSpan > 0 ? 1 : 0) + 1 + (bestSpan + 2 < n ? 1 : 0);
    return LcOgCurveSearch::Nearest(dist2, a, b, spans * kSamplesPerSpan);
}

int LcOgBoundedCurve2d::Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const
{
    std::vector<double> breaks(SpanBreaks(nullptr, 0));
    int n = SpanBreaks(breaks.data(), static_cast<int>(breaks.size()));
    if (n < 2)
        return 0;
    const int axis = iso->Type() == eUISOCURVE ? 0 : 1;
    const double position = iso->Position();
    // Signed distance of the curve point from the isocurve's line.
    auto g = [this, axis, position](double t) {
        LcLPos2f p;
        if (!D0(t, &p))
            return 0.0;
        return p[axis] - position;
    };

    int found = 0, samples = 0, zeros = 0;
    auto add = [&](double t) {
        LcLPos2f uv = Value(t);
        uv[axis] = position;
        AddIntersection(uv, t, iso->Parameter(uv), list);
        ++found;
    };
    double prevT = breaks[0];
    double prevG = g(prevT);
    ++samples;
    if (prevG == 0.0) {
        ++zeros;
        add(prevT);
    }
    for (int i = 0; i + 1 < n; ++i) {
        double a = breaks[i], b = breaks[i + 1];
        for (int k = 1; k <= kSamplesPerSpan; ++k) {
            double t = k == kSamplesPerSpan ? b : a + (b - a) * k / kSamplesPerSpan;
            double gt = g(t);
            ++samples;
            if (gt == 0.0) {
                ++zeros;
                add(t);
            } else if (prevG != 0.0 && (gt < 0.0) != (prevG < 0.0)) {
                add(LcOgCurveSearch::Bisect(g, prevT, t, prevG));
            }
            prevT = t;
            prevG = gt;
        }
    }
    if (zeros == samples) {
        // Every sample lies on the isocurve: the curve runs along it.
        for (int i = 0; i < found; ++i) {
            list->PopBack();
        }
        return -1;
    }
    return found;
}
