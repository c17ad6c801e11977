#include "views/LcOpAnonView.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "version/LcOaVersion.h"

namespace
{

// Every part of a viewpoint.
constexpr unsigned kAllViewPointParts = 4095;

} // namespace

bool LcOpAnonView::operator==(const LcOpAnonView &other) const
{
    return m_view_point.Equals(other.m_view_point, kAllViewPointParts) &&
           m_clip_planes == other.m_clip_planes;
}

void LcOpAnonView::Transform(const LcLTransform3f &transform)
{
    m_view_point.Transform(transform);
    m_clip_planes.Transform(transform);
}

LcUWriteStream &operator<<(LcUWriteStream &stream, const LcOpAnonView &view)
{
    LcOaVersion::WriteContents(&stream, view.GetViewPoint());
    view.GetClipPlanes().WriteContents(&stream);
    return stream;
}

LcUReadStream &operator>>(LcUReadStream &stream, LcOpAnonView &view)
{
    LcOaVersion::ReadContents(&stream, view.EditViewPoint());
    view.EditClipPlanes()->ReadContents(&stream);
    return stream;
}
