// Vertex arrays over shared data sets: set references, bounds, drawing,
// merging, equality, sizes and stream form.
#include "geometry/ZuglVertexArray.h"

#include "geometry/ZuglVertexArrayContext.h"
#include "paged/ZuglGeomRef.h"
#include "state/ZuglContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4ub.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace {

// Releases the old node, stores the new one and takes a reference to it.
template <typename T>
void Replace(T **slot, T *node)
{
    if (node)
        node->Ref();
    if (*slot)
        (*slot)->Unref();
    *slot = node;
}

template <typename T>
const T *Exact(const ZuglNode *node)
{
    return node && node->GetType() == T::GetClassType() ? static_cast<const T *>(node) : nullptr;
}

// Both missing, or both exactly of class T.
template <typename T>
int BothOrNeither(const ZuglNode *a, const ZuglNode *b)
{
    if (!a && !b)
        return 1;
    return Exact<T>(a) && Exact<T>(b);
}

int SetsEqual(const ZuglNode *a, const ZuglNode *b)
{
    if (a == b)
        return 1;
    return a && b && a->Equals(b);
}

// The element count of a concrete attribute set, -1 for another class.
int AttributeCount(const ZuglNode *set)
{
    if (const ZuglColorSet3f *c3 = Exact<ZuglColorSet3f>(set))
        return c3->Color().GetNum();
    if (const ZuglColorSet4f *c4 = Exact<ZuglColorSet4f>(set))
        return c4->Color().GetNum();
    if (const ZuglColorSet4ub *ub = Exact<ZuglColorSet4ub>(set))
        return ub->Color().GetNum();
    if (const ZuglNormalSet3f *n3 = Exact<ZuglNormalSet3f>(set))
        return n3->Normal().GetNum();
    if (const ZuglTexCoordSet2f *t2 = Exact<ZuglTexCoordSet2f>(set))
        return t2->Coord().GetNum();
    return -1;
}

} // namespace

int ZuglVertexArray::m_class_type = 0;

int ZuglVertexArray::GetType() const { return m_class_type; }

ZuglVertexArray::~ZuglVertexArray()
{
    Replace(&m_coord_set, (ZuglCoordSet *)nullptr);
    Replace(&m_tex_coord_set, (ZuglTexCoordSet *)nullptr);
    Replace(&m_normal_set, (ZuglNormalSet *)nullptr);
    Replace(&m_color_set, (ZuglColorSet *)nullptr);
}

void ZuglVertexArray::SetCoordSet(ZuglCoordSet *set) { Replace(&m_coord_set, set); }

void ZuglVertexArray::SetTexCoordSet(ZuglTexCoordSet *set) { Replace(&m_tex_coord_set, set); }

void ZuglVertexArray::SetNormalSet(ZuglNormalSet *set) { Replace(&m_normal_set, set); }

void ZuglVertexArray::SetColorSet(ZuglColorSet *set) { Replace(&m_color_set, set); }

unsigned ZuglVertexArray::GetVertexProps() const
{
    unsigned props = 0;
    if (m_tex_coord_set)
        props |= ZuglContext::eTEXCOORDS;
    if (m_normal_set)
        props |= ZuglContext::eNORMALS;
    if (m_color_set)
        props |= ZuglContext::eCOLORS;
    return props;
}

ZuglBox3f ZuglVertexArray::GetBoundingBox() const
{
    ZuglBox3f box;
    box.MakeEmpty();
    if (const ZuglCoordSet3f *coords = Exact<ZuglCoordSet3f>(m_coord_set)) {
        const ZuglArray3f &array = coords->Coord();
        for (int i = 0, n = array.GetNum(); i < n; ++i)
            box.ExtendBy(array.Get(i));
    }
    return box;
}

void ZuglVertexArray::GLRender(ZuglContext *ctx)
{
    const unsigned kinds = GetPrimitiveTypes();
    if (!(kinds & ctx->GetPrimitiveBits()))
        return;
    if (kinds & ZuglContext::ePOINTS)
        ctx->SendPointSize(ctx->GetDefaultPointSize());
    else if (kinds & ZuglContext::eSNAP_POINTS)
        ctx->SendPointSize(ctx->GetDefaultSnapPointSize());
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    arrays.BeginGL(this, ctx);
    GLRenderArrayContext(ctx, &arrays);
    arrays.EndGL(this, ctx);
}

void ZuglVertexArray::InitArrayContext(ZuglVertexArrayContext *arrays, unsigned props) const
{
    arrays->SetVertexArray(this, props);
}

int ZuglVertexArray::CanMerge(const ZuglGeometry *other) const
{
    const ZuglVertexArray *o = static_cast<const ZuglVertexArray *>(other);
    return BothOrNeither<ZuglCoordSet3f>(m_coord_set, o->m_coord_set) &&
           BothOrNeither<ZuglTexCoordSet2f>(m_tex_coord_set, o->m_tex_coord_set) &&
           BothOrNeither<ZuglNormalSet3f>(m_normal_set, o->m_normal_set) &&
           BothOrNeither<ZuglColorSet4f>(m_color_set, o->m_color_set);
}

void ZuglVertexArray::Merge(const ZuglGeometry *other, const ZuglVec3f &offset)
{
    const ZuglVertexArray *o = static_cast<const ZuglVertexArray *>(other);
    ZuglCoordSet3f *coords = const_cast<ZuglCoordSet3f *>(Exact<ZuglCoordSet3f>(m_coord_set));
    const ZuglCoordSet3f *otherCoords = Exact<ZuglCoordSet3f>(o->m_coord_set);
    if (coords && otherCoords) {
        ZuglArray3f &array = coords->Coord();
        const ZuglArray3f &add = otherCoords->Coord();
        // GetNum rounds the byte size down to whole points.
        const int have = array.GetNum();
        const int more = add.GetNum();
        if (more <= ZuglArray3f::kMaxNum - have && array.SetNum(have + more)) {
            for (int i = 0; i < more; ++i) {
                ZuglVec3f p = add.Get(i);
                p += offset;
                array.Set(have + i, p);
            }
        }
    }
    if (ZuglTexCoordSet2f *tex = const_cast<ZuglTexCoordSet2f *>(Exact<ZuglTexCoordSet2f>(m_tex_coord_set))) {
        if (const ZuglTexCoordSet2f *add = Exact<ZuglTexCoordSet2f>(o->m_tex_coord_set))
            tex->Coord().Append(add->Coord());
    }
    if (ZuglNormalSet3f *normals = const_cast<ZuglNormalSet3f *>(Exact<ZuglNormalSet3f>(m_normal_set))) {
        if (const ZuglNormalSet3f *add = Exact<ZuglNormalSet3f>(o->m_normal_set))
            normals->Normal().Append(add->Normal());
    }
    if (ZuglColorSet4f *colours = const_cast<ZuglColorSet4f *>(Exact<ZuglColorSet4f>(m_color_set))) {
        if (const ZuglColorSet4f *add = Exact<ZuglColorSet4f>(o->m_color_set))
            colours->Color().Append(add->Color());
    }
}

unsigned ZuglVertexArray::InternalSizeOf() const { return 24; }

std::uint64_t ZuglVertexArray::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    std::uint64_t size = 0;
    const ZuglNode *sets[4] = {m_coord_set, m_tex_coord_set, m_normal_set, m_color_set};
    for (const ZuglNode *set : sets) {
        if (set)
            size += set->CalcSizeOf(visited, type, location);
    }
    return size;
}

int ZuglVertexArray::EqualsImpl(const ZuglNode *other) const
{
    const ZuglVertexArray *o = static_cast<const ZuglVertexArray *>(other);
    return SetsEqual(m_coord_set, o->m_coord_set) && SetsEqual(m_tex_coord_set, o->m_tex_coord_set) &&
           SetsEqual(m_normal_set, o->m_normal_set) && SetsEqual(m_color_set, o->m_color_set);
}

void ZuglVertexArray::WriteContents(LcUWriteStream *stream) const
{
    ZuglNode::Write(stream, m_coord_set);
    ZuglNode::Write(stream, m_tex_coord_set);
    ZuglNode::Write(stream, m_normal_set);
    ZuglNode::Write(stream, m_color_set);
}

void ZuglVertexArray::ReadContents(LcUReadStream *stream)
{
    SetCoordSet(static_cast<ZuglCoordSet *>(ZuglNode::ReadChecked(stream, ZuglCoordSet::GetClassType())));
    SetTexCoordSet(static_cast<ZuglTexCoordSet *>(ZuglNode::ReadChecked(stream, ZuglTexCoordSet::GetClassType())));
    SetNormalSet(static_cast<ZuglNormalSet *>(ZuglNode::ReadChecked(stream, ZuglNormalSet::GetClassType())));
    SetColorSet(static_cast<ZuglColorSet *>(ZuglNode::ReadChecked(stream, ZuglColorSet::GetClassType())));
    if (stream->GetError())
        return;

    // Drawing reads one element of each attribute per coordinate: a document
    // whose attribute set is shorter than its coordinates is damaged. The
    // sets stay (the stream's object table may refer to them); drawing
    // ignores a short array in any case.
    const ZuglCoordSet3f *coords = Exact<ZuglCoordSet3f>(m_coord_set);
    if (!coords)
        return;
    const int n = coords->Coord().GetNum();
    const ZuglNode *sets[3] = {m_tex_coord_set, m_normal_set, m_color_set};
    for (const ZuglNode *set : sets) {
        const int count = set ? AttributeCount(set) : -1;
        if (count >= 0 && count < n) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            PostError(1, "A vertex array's attribute set holds %d elements for %d coordinates", count, n);
            return;
        }
    }
}

const ZuglCoordSet3f *ZuglVertexArray::GetCoordSet3f() const
{
    const ZuglCoordSet *set = m_coord_set;
    return set && set->IsOfType(ZuglCoordSet3f::GetClassType()) ? static_cast<const ZuglCoordSet3f *>(set)
                                                                 : nullptr;
}

void ZuglVertexArray::RegisterSet(int *classType, const char *name, const char *oldName, CreateFunction create,
                                  CreateFunction createOld)
{
    ZuglGeometry::Initialise();
    ZuglGeomRef::Initialise();
    RegisterSubClass(classType, name, m_class_type, create);
    RegisterSubClassTK3(*classType, oldName, createOld);
}

void ZuglVertexArray::UnregisterSet(int *classType)
{
    UnregisterSubClass(classType);
    ZuglGeomRef::Terminate();
    ZuglGeometry::Terminate();
}

void *ZuglVertexArray::CreateRefWithSet(ZuglVertexArray *set)
{
    ZuglGeomRef *ref = new ZuglGeomRef;
    if (!ref || !set) {
        // Unref deletes a node that nobody holds.
        if (ref)
            ref->Unref();
        if (set)
            set->Unref();
        return nullptr;
    }
    ref->SetGeometry(set);
    return static_cast<ZuglNode *>(ref);
}
