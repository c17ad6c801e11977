/*
 * Builds, compares and streams revision clouds whose single vector alternates outline points with
 * computed control points. Both the binary and the XML form carry the vector as it stands, so
 * reading recomputes no control point. For XML, SerialiseContentsXML registers pointsCallback,
 * which while reading hands the children to newpointCallback; the two share a per-thread count of
 * skipped points.
 */
#include "redline/LcOpRedlineCloud.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "error/LcUError.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 128;

constexpr LcUWideLiteral kCloud(u"rlcloud");
constexpr LcUWideLiteral kPoints(u"points");
constexpr LcUWideLiteral kPos2f(u"pos2f");

// Entries skipped over the limit by the read under way on this thread.
thread_local int t_skipped = 0;

} // namespace

LcOpRedlineCloud::LcOpRedlineCloud(const std::vector<LcLPos2f> &outline)
{
    size_t n = outline.size();
    m_points.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const LcLPos2f &p = outline[i];
        // The modulo joins the last point back to the first; an empty outline never enters the
        // loop, so n is not zero here.
        const LcLPos2f &q = outline[(i + 1) % n];
        double mx = (p[0] + q[0]) / 2.0, my = (p[1] + q[1]) / 2.0;
        m_points.push_back(p);
        // The chord turned by a quarter is added to its midpoint. From (0,0) to (2,0) the midpoint
        // is (1,0) and the control point (1,2), so arcs bulge to the left of the outline's
        // direction.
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
    // The count comes from the document, so it only sizes the first reservation up to the cap;
    // beyond that the vector grows with entries actually read.
    m_points.reserve((size_t)(n < kMaxReserve ? n : kMaxReserve));
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        double v[2] = {0.0, 0.0};
        if (stream->ReadFloatArray(v, 2))
            m_points.push_back(LcLPos2f(v[0], v[1]));
    }
    ReadBase(stream);
}

int LcOpRedlineCloud::Equals(const LcOpRedline *other) const
{
    if (!EqualsBase(other))
        return 0;
    // The cast relies on EqualsBase having turned down other kinds.
    const std::vector<LcLPos2f> &o = static_cast<const LcOpRedlineCloud *>(other)->m_points;
    if (o.size() != m_points.size())
        return 0;
    for (size_t i = 0; i < o.size(); ++i)
        if (o[i][0] != m_points[i][0] || o[i][1] != m_points[i][1])
            return 0;
    return 1;
}

void LcOpRedlineCloud::SerialiseXML(LcUXMLStream *stream)
{
    SerialiseElementXML(stream, kCloud);
}

void LcOpRedlineCloud::SerialiseContentsXML(LcUXMLStream *stream)
{
    LcOpRedline::SerialiseContentsXML(stream);
    stream->ChildElement(kPoints, pointsCallback, this);
}

void LcOpRedlineCloud::pointsCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOpRedlineCloud *cloud = static_cast<LcOpRedlineCloud *>(data);
    stream->BeginElement(kPoints);
    if (stream->IsWriting()) {
        for (LcLPos2f &p : cloud->m_points)
            p.SerialiseXML(stream);
    } else {
        // The outer count is put back afterwards, so a read nested in another on the same thread
        // does not disturb its total.
        int outer = t_skipped;
        t_skipped = 0;
        stream->ChildElements(newpointCallback, cloud);
        if (t_skipped > 0)
            LcUError::Post(LcUError::eWARNING, GetComponent(), "Too many points in one cloud: %d skipped",
                           t_skipped);
        t_skipped = outer;
    }
    stream->EndElement();
}

void LcOpRedlineCloud::newpointCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpRedlineCloud *cloud = static_cast<LcOpRedlineCloud *>(data);
    if (!LcUWideString::Equal(name, kPos2f)) {
        LcUError::Post(LcUError::eWARNING, GetComponent(), "Invalid element found in point list");
        return;
    }
    // Tested before the point is parsed: an excess entry is only counted, and pointsCallback
    // reports the total once.
    if (cloud->m_points.size() >= (size_t)kMaxXMLPoints) {
        ++t_skipped;
        return;
    }
    LcLPos2f point(0.0, 0.0);
    point.SerialiseXML(stream);
    cloud->m_points.push_back(point);
}
