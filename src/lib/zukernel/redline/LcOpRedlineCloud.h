// LcOpRedlineCloud: a revision cloud: outline points, each followed by the
// control point of the arc that leaves it, off the chord by the chord's
// own length.
#pragma once

#include <vector>

#include "redline/LcOpRedline.h"
#include "vector/LcLPos2f.h"

class LcOpRedlineCloud : public LcOpRedline
{
public:
    LcOpRedlineCloud() = default;
    // The outline points; the control points are computed.
    explicit LcOpRedlineCloud(const std::vector<LcLPos2f> &outline);

    Type GetType() const override { return eRL_CLOUD; }
    // Int32 the number of entries (outline and control points), each as
    // FloatArray 2, then the line thickness and colour.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    const std::vector<LcLPos2f> &GetPoints() const { return m_points; }

private:
    std::vector<LcLPos2f> m_points;
};
