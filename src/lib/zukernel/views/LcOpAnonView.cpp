#include "views/LcOpAnonView.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "version/LcOaVersion.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Every part of a viewpoint.
constexpr unsigned kAllViewPointParts = 4095;

constexpr LcUWideLiteral kViewpoint(u"viewpoint");
constexpr LcUWideLiteral kClipPlaneSet(u"clipplaneset");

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

void LcOpAnonView::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ChildElement(kViewpoint, LcNvViewPoint::elementCallback, &m_view_point);
    stream->ChildElement(kClipPlaneSet, LcOaClipPlaneSet::elementCallback, &m_clip_planes);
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
