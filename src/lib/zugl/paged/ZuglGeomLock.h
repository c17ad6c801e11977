// ZuglGeomLock: keeps a reference's geometry alive for a scope, even when
// the reference pages it out meanwhile. GetGeom is null when no geometry
// was available; then there is nothing to draw.
#pragma once

class ZuglGeomRef;
class ZuglGeometry;

class ZuglGeomLock
{
public:
    explicit ZuglGeomLock(ZuglGeomRef *ref);
    ~ZuglGeomLock();
    ZuglGeomLock(const ZuglGeomLock &) = delete;
    ZuglGeomLock &operator=(const ZuglGeomLock &) = delete;

    const ZuglGeometry *GetGeom() const { return m_geom; }

private:
    ZuglGeomRef *m_ref;
    const ZuglGeometry *m_geom;
};
