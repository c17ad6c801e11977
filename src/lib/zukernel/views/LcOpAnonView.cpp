#include "views/LcOpAnonView.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "version/LcOaVersion.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Every node holds pointers or 64-bit reals.
constexpr unsigned kAlignment = 8;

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
    // The view read is the whole view: planes an earlier view had beyond the
    // count read must not survive (an undo that takes a plane back reads
    // over the live view).
    *view.EditClipPlanes() = LcOaClipPlaneSet();
    view.EditClipPlanes()->ReadContents(&stream);
    return stream;
}

void *LcOpAnonView::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, kAlignment);
}

void LcOpAnonView::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, kAlignment);
}
