// Geometry references in the layout of early documents.
#include "shape/LcOaEarlyGeometry.h"

#include "node/ZuglDB.h"
#include "compress/ZuglStreamContext.h"
#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"
#include "trimesh/LcOgTriMesh.h"

namespace
{

// A reference to the geometry's triangles as strips that address their
// vertices directly, or to an empty strip set when it has none, carrying
// the user data of ref. Null without memory.
ZuglGeomRef *MakeSubstitute(const ZuglGeomRef *ref, const ZuglGeometry *geometry)
{
    LcOgTriMesh mesh;
    LcOaGeometryImpl::MakeMesh(geometry, &mesh);
    ZuglGeomRef *substitute = nullptr;
    if (mesh.GetNumTris() > 0) {
        // One result in the geometry's own frame: no re-centring (the offset
        // stays the original's), no splitting, strips without indices.
        LcOaGeometryImpl store;
        store.Begin();
        store.Recenter(0);
        store.SplitThreshold(0);
        store.SpatialSplitThreshold(0);
        store.MakeTK3CompatibleOutput(1);
        store.Mesh(&mesh);
        store.End();
        if (store.GetResult().Size() > 0)
            substitute = store.GetResult()[0]->GetGeomRef();
        if (substitute)
            substitute->Ref();
    } else {
        substitute = new ZuglGeomRef;
        if (substitute) {
            substitute->Ref();
            substitute->SetGeometry(new ZuglTriStripSet);
        }
    }
    if (!substitute)
        return nullptr;
    substitute->SetUserBox(ref->GetUserBox());
    substitute->SetUserOffset(ref->GetUserOffset());
    substitute->SetUserScale(ref->GetUserScale());
    substitute->SetUserChecksum(ref->GetUserChecksum());
    return substitute;
}

} // namespace

int LcOaEarlyGeometry::CanHold(const ZuglGeometry *geometry, int version)
{
    if (!geometry)
        return 0;
    if (version >= kStripIndicesVersion)
        return 1;
    if (geometry->GetType() == ZuglTriStripSet::GetClassType())
        return static_cast<const ZuglTriStripSet *>(geometry)->StripIndices().GetNum() == 0;
    if (version >= kLineSetVersion)
        return geometry->GetType() == ZuglLineStripSet::GetClassType() ||
               geometry->GetType() == ZuglPointSet::GetClassType();
    return 0;
}

void LcOaEarlyGeometry::Write(LcUWriteStream *stream, ZuglGeomRef *ref)
{
    const ZuglGeometry *geometry = ref ? ref->GetGeometry(0) : nullptr;
    if (!geometry) {
        LcUError::Post(LcUError::eWARNING, nullptr,
                       "LcOaEarlyGeometry: a geometry cannot be read to be written");
        stream->SetError(LcUStream::eWRITE_METHOD_FAILED);
        return;
    }
    ZuglGeomRef *written = ref;
    if (!CanHold(geometry, stream->GetFormatVersion())) {
        // Made once per reference: every shape drawing it refers to the one
        // substitute. The stream's context holds it until it is cleared.
        ZuglStreamContext *context = ZuglDB::GetStreamContext(stream);
        written = context ? static_cast<ZuglGeomRef *>(context->FindProxy(ref)) : nullptr;
        if (!written && context) {
            written = MakeSubstitute(ref, geometry);
            if (written) {
                context->EnterProxy(ref, written);
                written->Unref();
            }
        }
        geometry = written ? written->GetGeometry(0) : nullptr;
        if (!geometry) {
            stream->SetError(LcUStream::eWRITE_METHOD_FAILED);
            return;
        }
    }
    ZuglNode::WriteTK3(stream, written, geometry->GetType());
}
