// LcOpAnonView: a nameless view, a viewpoint and the clip planes seen with
// it, as the view elements hold it and saved views carry it. Its stream
// form is the viewpoint in the archive's versioned form followed by the
// clip plane set. Its XML contents are the elements "viewpoint" and
// "clipplaneset"; a saved view that is also an anonymous view describes
// itself whole through the same call.
#pragma once

#include <cstddef>

#include "clip/LcOaClipPlaneSet.h"
#include "viewpoint/LcNvViewPoint.h"

class LcLTransform3f;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpAnonView
{
public:
    LcOpAnonView() = default;
    LcOpAnonView(const LcOpAnonView &other) = default;
    LcOpAnonView &operator=(const LcOpAnonView &other) = default;
    virtual ~LcOpAnonView() = default;

    const LcNvViewPoint &GetViewPoint() const { return m_view_point; }
    LcNvViewPoint *EditViewPoint() { return &m_view_point; }
    const LcOaClipPlaneSet &GetClipPlanes() const { return m_clip_planes; }
    LcOaClipPlaneSet *EditClipPlanes() { return &m_clip_planes; }

    // Every part of the viewpoint and the clip plane sets equal.
    bool operator==(const LcOpAnonView &other) const;
    bool operator!=(const LcOpAnonView &other) const { return !(*this == other); }

    // Moves the viewpoint and the clip planes with the model.
    void Transform(const LcLTransform3f &transform);

    // The children "viewpoint" and "clipplaneset" of the element open.
    virtual void SerialiseContentsXML(LcUXMLStream *stream);

    // From the process's small-block allocator, with the size of the
    // object's own class.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    LcNvViewPoint m_view_point;
    LcOaClipPlaneSet m_clip_planes;
};

LcUWriteStream &operator<<(LcUWriteStream &stream, const LcOpAnonView &view);
LcUReadStream &operator>>(LcUReadStream &stream, LcOpAnonView &view);
