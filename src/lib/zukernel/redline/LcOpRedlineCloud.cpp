#include "redline/LcOpRedlineCloud.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 128;

} // namespace

LcOpRedlineCloud::LcOpRedlineCloud(const std::vector<LcLPos2f> &outline)
{
    size_t n = outline.size();
    m_points.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const LcLPos2f &p = outline[i];
        const LcLPos2f &q = outline[(i + 1) % n];
        double mx = (p[0] + q[0]) / 2.0, my = (p[1] + q[1]) / 2.0;
        m_points.push_back(p);
        m_points.push_back(LcLPos2f(mx + (p[1] - q[1]), my - (p[0] - q[0])));
    }
}

void LcOpRedlineCloud::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32((int)m_points.size());
    for (const LcLPos2f &p : m_points)
        stream->WriteFloatArray(p.GetValue(), 2);
    WriteBase(stream);
}

void LcOpRedlineCloud::ReadContents(LcUReadStream *stream)
{
    m_points.clear();
    int n = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (n < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_points.reserve((size_t)(n < kMaxReserve ? n : kMaxReserve));
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        double v[2] = {0.0, 0.0};
        if (stream->ReadFloatArray(v, 2))
            m_points.push_back(LcLPos2f(v[0], v[1]));
    }
    ReadBase(stream);
}
