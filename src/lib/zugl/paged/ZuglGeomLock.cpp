// Scope lock of a reference's geometry.
#include "paged/ZuglGeomLock.h"

#include "paged/ZuglGeomRef.h"

ZuglGeomLock::ZuglGeomLock(ZuglGeomRef *ref) : m_ref(ref), m_geom(ref->LockGeometry()) {}

ZuglGeomLock::~ZuglGeomLock()
{
    m_ref->UnlockGeometry(m_geom);
}
