// Vertex arrays over shared data sets: set references, bounds, drawing,
// merging, equality, sizes and stream form.
#include "geometry/ZuglVertexArray.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "geometry/ZuglVertexArrayContext.h"
#include "paged/ZuglGeomRef.h"
#include "state/ZuglBufferPool.h"
#include "state/ZuglContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4ub.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// Releases the old node, stores the new one and takes a reference to it.
template <typename T>
void Replace(T **slot, T *node)
{
    // The new node is referenced before the old one is released. Storing the node that the slot
    // already holds would otherwise drop its last reference and delete it in between.
    if (node)
        node->Ref();
    if (*slot)
        (*slot)->Unref();
    *slot = node;
}

template <typename T>
const T *Exact(const ZuglNode *node)
{
    // Compares the class for equality, so a node of a class derived from T gives null, as does a
    // missing node. The static cast relies on this test.
    return node && node->GetType() == T::GetClassType() ? static_cast<const T *>(node) : nullptr;
}

// Both missing, or both exactly of class T.
template <typename T>
int BothOrNeither(const ZuglNode *a, const ZuglNode *b)
{
    if (!a && !b)
        return 1;
    // With just one of the two missing, Exact gives null for it and the answer is 0.
    return Exact<T>(a) && Exact<T>(b);
}

int SetsEqual(const ZuglNode *a, const ZuglNode *b)
{
    // A shared set needs no comparison of its elements; this also makes two missing sets equal.
    // One missing set fails below.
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
    // A missing set ends up here too, because Exact gives null for it at each step.
    return -1;
}

} // namespace

int ZuglVertexArray::m_class_type = 0;

int ZuglVertexArray::GetType() const
{
    return m_class_type;
}

ZuglVertexArray::~ZuglVertexArray()
{
    // The pool block is not owned by any of the sets, so it is given back separately. Replacing
    // each slot with null then drops this geometry's references.
    ReleaseGLBuffers();
    Replace(&m_coord_set, (ZuglCoordSet *)nullptr);
    Replace(&m_tex_coord_set, (ZuglTexCoordSet *)nullptr);
    Replace(&m_normal_set, (ZuglNormalSet *)nullptr);
    Replace(&m_color_set, (ZuglColorSet *)nullptr);
}

void ZuglVertexArray::SetCoordSet(ZuglCoordSet *set)
{
    // The uploaded block is a copy of the old data. AcquireGLBuffers recognises unchanged data by
    // array address alone, so a new array that lands at a freed one's address would pass for the
    // old one if the block were kept. The other setters release it for the same reason.
    ReleaseGLBuffers();
    Replace(&m_coord_set, set);
}

void ZuglVertexArray::SetTexCoordSet(ZuglTexCoordSet *set)
{
    ReleaseGLBuffers();
    Replace(&m_tex_coord_set, set);
}

void ZuglVertexArray::SetNormalSet(ZuglNormalSet *set)
{
    ReleaseGLBuffers();
    Replace(&m_normal_set, set);
}

void ZuglVertexArray::SetColorSet(ZuglColorSet *set)
{
    ReleaseGLBuffers();
    Replace(&m_color_set, set);
}

unsigned ZuglVertexArray::GetVertexProps() const
{
    // The bits report which sets are present, whatever their class or number of elements.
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
    // Only a set of exactly this class adds points; otherwise the box stays empty. Each stored
    // coordinate counts, whether or not a primitive refers to it.
    if (const ZuglCoordSet3f *coords = Exact<ZuglCoordSet3f>(m_coord_set)) {
        const ZuglArray3f &array = coords->Coord();
        for (int i = 0, n = array.GetNum(); i < n; ++i)
            box.ExtendBy(array.Get(i));
    }
    return box;
}

int ZuglVertexArray::HasTranslucentColors() const
{
    return m_color_set && m_color_set->HasTranslucentColors();
}

void ZuglVertexArray::GLRender(ZuglContext *ctx)
{
    const unsigned kinds = GetPrimitiveTypes();
    if (!(kinds & ctx->GetPrimitiveBits()))
        return;
    // A geometry that emits both kinds is drawn with the size for points, since this test comes
    // first.
    if (kinds & ZuglContext::ePOINTS)
        ctx->SendPointSize(ctx->GetDefaultPointSize());
    else if (kinds & ZuglContext::eSNAP_POINTS)
        ctx->SendPointSize(ctx->GetDefaultSnapPointSize());
    ZuglVertexArrayContext arrays;
    // The mask includes the bits for normals, colours and texture coordinates, so no property is
    // left out of the request.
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
    // The cast is unchecked: the caller has to pass a ZuglVertexArray.
    const ZuglVertexArray *o = static_cast<const ZuglVertexArray *>(other);
    // These are the classes that BuildMerge can join. Two geometries that both carry byte colours
    // are refused, for example, because only 4-float colours are joined.
    return BothOrNeither<ZuglCoordSet3f>(m_coord_set, o->m_coord_set) &&
           BothOrNeither<ZuglTexCoordSet2f>(m_tex_coord_set, o->m_tex_coord_set) &&
           BothOrNeither<ZuglNormalSet3f>(m_normal_set, o->m_normal_set) &&
           BothOrNeither<ZuglColorSet4f>(m_color_set, o->m_color_set);
}

int ZuglVertexArray::Merge(const ZuglGeometry *other, const ZuglVec3f &offset)
{
    MergedArrays merged;
    // Every joined array is built before this geometry changes. A failure returns here with the
    // sets and the uploaded block as they were.
    if (!BuildMerge(static_cast<const ZuglVertexArray *>(other), offset, &merged))
        return 0;
    // The block holds the vertices from before the merge, so the next draw has to upload again.
    ReleaseGLBuffers();
    CommitMerge(&merged);
    return 1;
}

int ZuglVertexArray::BuildMerge(const ZuglVertexArray *o, const ZuglVec3f &offset, MergedArrays *merged)
{
    // Counts the arrays joined so far. It advances only after a successful join, so the filled
    // slots are contiguous from 0.
    int slot = 0;
    // Joins target and add into the next slot of merged.
    auto stage = [&](auto &target, const auto &add) {
        std::remove_cvref_t<decltype(target)> joined;
        // The join goes into a new array and leaves target untouched, which is what lets a later
        // failure abandon the whole merge.
        if (!joined.SetJoined(target, add))
            return 0;
        // The joined array moves into merged by a swap, without copying elements. The array it
        // will replace is remembered beside it for CommitMerge.
        joined.GetArray().Swap(merged->m_built[slot]);
        merged->m_target[slot++] = &target.GetArray();
        return 1;
    };
    // The const is cast away because CommitMerge swaps the longer array into the existing set
    // instead of installing a new set.
    ZuglCoordSet3f *coords = const_cast<ZuglCoordSet3f *>(Exact<ZuglCoordSet3f>(m_coord_set));
    const ZuglCoordSet3f *otherCoords = Exact<ZuglCoordSet3f>(o->m_coord_set);
    if (coords && otherCoords) {
        if (!stage(coords->Coord(), otherCoords->Coord()))
            return 0;
        // stage has already advanced slot, so the coordinates are in the one before it.
        ZuglArray &built = merged->m_built[slot - 1];
        ZuglVec3f *points = static_cast<ZuglVec3f *>(built.GetData());
        // Only the appended points move. With 4 points here and 3 in the other geometry, the
        // joined array has 84 bytes, hence 7 points, and the loop moves points 4 to 6.
        for (int i = coords->Coord().GetNum(), n = built.GetSize() / (int)sizeof(ZuglVec3f); i < n; ++i)
            points[i] += offset;
    }
    ZuglTexCoordSet2f *tex = const_cast<ZuglTexCoordSet2f *>(Exact<ZuglTexCoordSet2f>(m_tex_coord_set));
    const ZuglTexCoordSet2f *otherTex = Exact<ZuglTexCoordSet2f>(o->m_tex_coord_set);
    // A set that only one side has is passed over without an error. CanMerge answers 0 for such a
    // pair, so it is to be asked first.
    if (tex && otherTex && !stage(tex->Coord(), otherTex->Coord()))
        return 0;
    ZuglNormalSet3f *normals = const_cast<ZuglNormalSet3f *>(Exact<ZuglNormalSet3f>(m_normal_set));
    const ZuglNormalSet3f *otherNormals = Exact<ZuglNormalSet3f>(o->m_normal_set);
    if (normals && otherNormals && !stage(normals->Normal(), otherNormals->Normal()))
        return 0;
    ZuglColorSet4f *colours = const_cast<ZuglColorSet4f *>(Exact<ZuglColorSet4f>(m_color_set));
    const ZuglColorSet4f *otherColours = Exact<ZuglColorSet4f>(o->m_color_set);
    if (colours && otherColours && !stage(colours->Color(), otherColours->Color()))
        return 0;
    return 1;
}

void ZuglVertexArray::CommitMerge(MergedArrays *merged)
{
    // There is one slot for each kind of set, and those without a target are skipped. Only swaps
    // remain at this point, and afterwards merged holds the old arrays.
    for (int i = 0; i < 4; ++i)
        if (merged->m_target[i])
            merged->m_target[i]->Swap(merged->m_built[i]);
}

unsigned ZuglVertexArray::InternalSizeOf() const
{
    return 24;
}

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
    // ReadContents reads the sets in this same order. Missing sets are written as well, so the
    // positions of the later ones do not shift.
    ZuglNode::Write(stream, m_coord_set);
    ZuglNode::Write(stream, m_tex_coord_set);
    ZuglNode::Write(stream, m_normal_set);
    ZuglNode::Write(stream, m_color_set);
}

void ZuglVertexArray::ReadContents(LcUReadStream *stream)
{
    // The sets are stored through the setters, which take the references and release whatever the
    // geometry held before.
    SetCoordSet(static_cast<ZuglCoordSet *>(ZuglNode::ReadChecked(stream, ZuglCoordSet::GetClassType())));
    SetTexCoordSet(
        static_cast<ZuglTexCoordSet *>(ZuglNode::ReadChecked(stream, ZuglTexCoordSet::GetClassType())));
    SetNormalSet(static_cast<ZuglNormalSet *>(ZuglNode::ReadChecked(stream, ZuglNormalSet::GetClassType())));
    SetColorSet(static_cast<ZuglColorSet *>(ZuglNode::ReadChecked(stream, ZuglColorSet::GetClassType())));
    // After a read error the sets may be incomplete, so their lengths are not compared and the
    // first error stands.
    if (stream->GetError())
        return;

    // Drawing reads one element of each attribute per coordinate: a document
    // whose attribute set is shorter than its coordinates is damaged. The
    // sets stay (the stream's object table may refer to them); drawing
    // ignores a short array in any case.
    const ZuglCoordSet3f *coords = Exact<ZuglCoordSet3f>(m_coord_set);
    // Without coordinates of this class there is no count to measure the attributes against.
    if (!coords)
        return;
    const int n = coords->Coord().GetNum();
    const ZuglNode *sets[3] = {m_tex_coord_set, m_normal_set, m_color_set};
    for (const ZuglNode *set : sets) {
        const int count = set ? AttributeCount(set) : -1;
        // A count of -1, from a missing set or an unlisted class, passes. So do surplus elements:
        // for 100 coordinates, 120 normals are accepted and 80 are an error.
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

void ZuglVertexArray::RegisterSet(int *classType, const char *name, const char *oldName,
                                  CreateFunction create, CreateFunction createOld)
{
    // The base classes come first, because the new class is registered beneath m_class_type, and
    // CreateRefWithSet makes ZuglGeomRef nodes. Each call needs a matching UnregisterSet.
    ZuglGeometry::Initialise();
    ZuglGeomRef::Initialise();
    RegisterSubClass(classType, name, m_class_type, create);
    // The class type now exists, so the second name can be attached to it with its own create
    // function.
    RegisterSubClassTK3(*classType, oldName, createOld);
}

void ZuglVertexArray::UnregisterSet(int *classType)
{
    // Undoes RegisterSet in the opposite order: the derived class goes before the classes it rests
    // on.
    UnregisterSubClass(classType);
    ZuglGeomRef::Terminate();
    ZuglGeometry::Terminate();
}

void *ZuglVertexArray::CreateRefWithSet(ZuglVertexArray *set)
{
    // Wraps the set in a reference node. The set is taken over from the caller: on failure it is
    // let go here together with the node, and the caller gets null.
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
    // A void pointer carries no type, so the address is first made that of the ZuglNode part.
    // Whoever receives it has to cast it back to ZuglNode.
    return static_cast<ZuglNode *>(ref);
}

// ---------------------------------------------------------------------------
// Buffer objects

void ZuglVertexArray::ReleaseGLBuffers() const
{
    ReleaseBlock(TakeGLBuffers());
}

ZuglVertexBuffer *ZuglVertexArray::TakeGLBuffers() const
{
    // The caller becomes the owner and has to pass the result to ReleaseBlock. Clearing the member
    // first means that a second call finds nothing, so no block is released twice.
    ZuglVertexBuffer *buffers = m_gl_buffers;
    m_gl_buffers = nullptr;
    return buffers;
}

void ZuglVertexArray::ReleaseBlock(ZuglVertexBuffer *buffers)
{
    // Geometry that was never uploaded comes through here with null, which lets callers release
    // without asking first.
    if (!buffers)
        return;
    ZuglBufferPool::Block block;
    block.name = buffers->m_name;
    block.offset = buffers->m_block_offset;
    block.bytes = buffers->m_bytes;
    // The block goes back before the reference is dropped, since that reference may be the last
    // one keeping the pool object. It was taken in AcquireGLBuffers.
    buffers->m_pool->Release(block);
    buffers->m_pool->Unref();
    delete buffers;
}

namespace
{

// The arrays of a draw in buffer order, each with its element's bytes (0
// when the draw lacks it).
struct VertexParts
{
    // eINDICES serves as the number of vertex attributes: the values below it index the parts of a
    // vertex, and the indices are kept apart from them.
    const void *m_data[ZuglVertexBuffer::eINDICES] = {};
    int m_bytes[ZuglVertexBuffer::eINDICES] = {};
};

// The largest magnitude of the coordinates' components (0 when none is a
// finite number): what their single precision is relative to, so what
// decides how far an upload may move them (ZuglContext::SplitPlacement).
double CoordinateSize(const ZuglVec3f *coords, int count)
{
    float size = 0.0f;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            const float m = std::fabs(coords[i][k]);
            // A NaN fails the comparison and an infinity fails isfinite, so one bad component does
            // not decide the size. A component of -3.5 counts as 3.5.
            if (m > size && std::isfinite(m))
                size = m;
        }
    return size;
}

// Whether every component of the normals is exactly -1, 0 or 1.
int AreAxisNormals(const ZuglVec3f *normals, int count)
{
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            const float c = normals[i][k];
            // A NaN differs from all three values and so keeps the normals as floats. Negative
            // zero compares equal to 0 and is accepted.
            if (c != 0.0f && c != 1.0f && c != -1.0f)
                return 0;
        }
    return 1;
}

// -1, 0 or 1 as the signed normalised byte that reads back as it.
signed char ToByte(float c)
{
    // Only the sign survives: 1 becomes 127, which reads back as 127 / 127 = 1, but 0.5 would
    // become 127 as well. AreAxisNormals therefore has to approve the normals first.
    return c > 0.0f ? 127 : c < 0.0f ? -127 : 0;
}

void GatherParts(const ZuglVertexArrayContext &arrays, VertexParts *parts)
{
    parts->m_data[ZuglVertexBuffer::eCOORDS] = arrays.GetCoord3f();
    parts->m_bytes[ZuglVertexBuffer::eCOORDS] = 12;
    parts->m_data[ZuglVertexBuffer::eNORMALS] = arrays.GetNormal3f();
    parts->m_bytes[ZuglVertexBuffer::eNORMALS] = 12;
    // At most one colour array is taken, the first present in this order, and its element size
    // goes with it.
    if (arrays.GetColor3f()) {
        parts->m_data[ZuglVertexBuffer::eCOLORS] = arrays.GetColor3f();
        parts->m_bytes[ZuglVertexBuffer::eCOLORS] = 12;
    } else if (arrays.GetColor4f()) {
        parts->m_data[ZuglVertexBuffer::eCOLORS] = arrays.GetColor4f();
        parts->m_bytes[ZuglVertexBuffer::eCOLORS] = 16;
    } else if (arrays.GetColor4ub()) {
        parts->m_data[ZuglVertexBuffer::eCOLORS] = arrays.GetColor4ub();
        parts->m_bytes[ZuglVertexBuffer::eCOLORS] = 4;
    }
    parts->m_data[ZuglVertexBuffer::eTEXCOORDS] = arrays.GetTexCoordf(0);
    parts->m_bytes[ZuglVertexBuffer::eTEXCOORDS] = 4 * arrays.GetTexCoordNumComponents(0);
    // An absent part gets no bytes, so it takes no room in the interleaved vertex.
    for (int k = 0; k < ZuglVertexBuffer::eINDICES; ++k)
        if (!parts->m_data[k])
            parts->m_bytes[k] = 0;
}

} // namespace

const ZuglVertexBuffer *ZuglVertexArray::AcquireGLBuffers(ZuglContext *ctx,
                                                          const ZuglVertexArrayContext &arrays,
                                                          const StripTables &tables, const double *offset,
                                                          BuildIndices build) const
{
    ZuglBufferPool *pool = ctx->GetBufferPool();
    const int count = arrays.GetArraySize();
    // Null means that no block is available and the draw has to come from client memory. Without
    // coordinates or vertices there is nothing to upload, and the stride worked out below could be
    // zero.
    if (!pool || !(ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) || count <= 0 || !arrays.GetCoord3f())
        return nullptr;
    VertexParts parts;
    GatherParts(arrays, &parts);
    // Normals whose components are all -1, 0 or 1 (flat faces along the
    // axes) go up as signed bytes: the driver reads back exactly the same
    // normals, in a third of the bytes.
    const int byteNormals =
        parts.m_data[ZuglVertexBuffer::eNORMALS] &&
        AreAxisNormals(static_cast<const ZuglVec3f *>(parts.m_data[ZuglVertexBuffer::eNORMALS]), count);
    // Three bytes for the components and one of padding, which keeps the parts that follow on a
    // multiple of four bytes.
    if (byteNormals)
        parts.m_bytes[ZuglVertexBuffer::eNORMALS] = 4;

    if (ZuglVertexBuffer *held = m_gl_buffers) {
        if (held->m_pool != pool) {
            // Another context's buffers: that context may still draw them,
            // so this one draws from client memory.
            if (held->m_pool->IsAlive())
                return nullptr;
            // The pool that owned the block is no longer alive, so the old record is dropped and
            // the geometry is uploaded to this context's pool.
            ReleaseGLBuffers();
        } else {
            // Addresses and counts are compared, never contents: code that edits an array in place
            // has to call ReleaseGLBuffers. The offset is not compared either, so a reused block
            // keeps the shift recorded in its m_baked.
            int same = held->m_count == count &&
                       held->m_source[ZuglVertexBuffer::eINDICES] == tables.m_indices &&
                       held->m_num_indices == tables.m_num_indices && held->m_lengths == tables.m_lengths &&
                       held->m_num_strips == tables.m_num_strips;
            for (int k = 0; same && k < ZuglVertexBuffer::eINDICES; ++k)
                same = held->m_source[k] == parts.m_data[k];
            if (same)
                return held;
            ReleaseGLBuffers();
        }
    }

    // The vertices interleaved, coordinates moved by the offset's rest in
    // double precision, and the indices, built in client memory first:
    // where the block lands decides the indices.
    int stride = 0;
    // Each part starts where the previous one ended. Parts of 12, 4, 0 and 8 bytes start at 0, 12,
    // 16 and 16 and give a stride of 24.
    int within[ZuglVertexBuffer::eINDICES] = {};
    for (int k = 0; k < ZuglVertexBuffer::eINDICES; ++k) {
        within[k] = stride;
        stride += parts.m_bytes[k];
    }
    // Kept between uploads (a model uploads thousands at page-in), and let
    // go when one was large.
    static thread_local std::vector<unsigned char> vertices;
    static thread_local std::vector<unsigned> indices;
    // The destructor runs on every way out of the function from here on, the failures included.
    // Swapping with an empty vector gives the memory back, which clear would not do.
    struct Trim
    {
        ~Trim()
        {
            constexpr std::size_t kKeepBytes = 1 << 20;
            if (vertices.capacity() > kKeepBytes)
                std::vector<unsigned char>().swap(vertices);
            if (indices.capacity() * sizeof(unsigned) > kKeepBytes)
                std::vector<unsigned>().swap(indices);
        }
    } trim;
    try {
        // Both factors are widened before the multiplication, so a large geometry does not
        // overflow int.
        vertices.resize(std::size_t(count) * std::size_t(stride));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    indices.clear();
    // The concrete class supplies the indices, counted from the geometry's own first vertex. If it
    // gives up, nothing has been reserved in the pool yet.
    if (!build(this, arrays, &indices))
        return nullptr;
    // Stays zero without an offset. Otherwise SplitPlacement divides the offset, and only the part
    // in moved goes into the vertices; the anchor is not used here.
    double moved[3] = {0.0, 0.0, 0.0};
    if (offset) {
        double anchor[3];
        ZuglContext::SplitPlacement(offset, CoordinateSize(arrays.GetCoord3f(), count), anchor, moved);
    }
    // With no shift the coordinates take the plain copy below and keep their exact bits.
    const int baked = moved[0] != 0.0 || moved[1] != 0.0 || moved[2] != 0.0;
    for (int k = 0; k < ZuglVertexBuffer::eINDICES; ++k) {
        const unsigned char *from = static_cast<const unsigned char *>(parts.m_data[k]);
        const int bytes = parts.m_bytes[k];
        if (!from || bytes == 0)
            continue;
        unsigned char *to = vertices.data() + within[k];
        if (k == ZuglVertexBuffer::eNORMALS && byteNormals) {
            const ZuglVec3f *n = static_cast<const ZuglVec3f *>(parts.m_data[k]);
            for (int i = 0; i < count; ++i, to += stride) {
                // The fourth byte is the padding that the 4-byte element size allows for.
                const signed char b[4] = {ToByte(n[i][0]), ToByte(n[i][1]), ToByte(n[i][2]), 0};
                std::memcpy(to, b, sizeof b);
            }
            continue;
        }
        if (k == ZuglVertexBuffer::eCOORDS && baked) {
            const ZuglVec3f *c = static_cast<const ZuglVec3f *>(parts.m_data[k]);
            for (int i = 0; i < count; ++i, to += stride) {
                // The sum is formed in double and rounded to float once. It goes through memcpy
                // because the destination is a plain byte buffer.
                const float p[3] = {float(double(c[i][0]) + moved[0]), float(double(c[i][1]) + moved[1]),
                                    float(double(c[i][2]) + moved[2])};
                std::memcpy(to, p, sizeof p);
            }
            continue;
        }
        // Copies of a size known to the compiler.
        auto copy = [&](auto size) {
            // The source arrays are tightly packed, so from advances by one element while to
            // advances by a whole vertex.
            for (int i = 0; i < count; ++i, to += stride, from += size.value)
                std::memcpy(to, from, size.value);
        };
        switch (bytes) {
        case 4:
            copy(std::integral_constant<std::size_t, 4>());
            break;
        case 8:
            copy(std::integral_constant<std::size_t, 8>());
            break;
        case 12:
            copy(std::integral_constant<std::size_t, 12>());
            break;
        case 16:
            copy(std::integral_constant<std::size_t, 16>());
            break;
        default:
            for (int i = 0; i < count; ++i, to += stride, from += bytes)
                std::memcpy(to, from, std::size_t(bytes));
            break;
        }
    }

    // A block of few enough vertices keeps 16-bit indices counted from its
    // own first vertex where the context draws them from a base vertex:
    // half the bytes, the same vertices drawn.
    const int shortIndices = count <= 65536 && ctx->HasBaseVertexDraws();
    static thread_local std::vector<std::uint16_t> shorts;
    if (shortIndices) {
        // Done before the pool is asked for room, so running out of memory here leaves no block to
        // give back.
        try {
            shorts.resize(indices.size());
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        // The narrowing loses nothing as long as build emits only indices below count.
        for (std::size_t i = 0; i < indices.size(); ++i)
            shorts[i] = std::uint16_t(indices[i]);
    }
    const int indexBytes = shortIndices ? 2 : 4;
    const std::int64_t sizes[2] = {std::int64_t(vertices.size()), indexBytes * std::int64_t(indices.size())};
    std::int64_t at[2] = {0, 0};
    // Reserves one block for both pieces and reports in at where each one starts. The stride is
    // passed along because the vertices have to start at a whole multiple of it.
    const ZuglBufferPool::Block block = pool->Reserve(sizes, 2, at, stride);
    if (!block.name)
        return nullptr;
    // The number of whole vertices that lie before this block's own. A start of 2400 with a stride
    // of 24 gives 100.
    const unsigned first = unsigned(at[0] / stride);
    // 32-bit indices count from the start of the buffer, so with first at 100 index 5 becomes 105.
    // Short indices stay as they are, and the draw adds m_first as its base vertex.
    if (first != 0 && !shortIndices)
        for (unsigned &index : indices)
            index += first;
    const void *indexData = shortIndices ? static_cast<const void *>(shorts.data()) : indices.data();
    const ZuglBufferPool::Piece pieces[2] = {{vertices.data(), sizes[0]}, {indexData, sizes[1]}};
    pool->Fill(block, pieces, 2, at);
    // Trim does not cover this vector. It may shrink only after Fill, because the second piece
    // points into it.
    if (shorts.capacity() * sizeof(std::uint16_t) > (std::size_t(1) << 20))
        std::vector<std::uint16_t>().swap(shorts);

    ZuglVertexBuffer *made = new (std::nothrow) ZuglVertexBuffer;
    if (!made) {
        // Nothing else remembers the block yet, so it has to go back to the pool here.
        pool->Release(block);
        return nullptr;
    }
    for (int k = 0; k < ZuglVertexBuffer::eINDICES; ++k) {
        made->m_source[k] = parts.m_data[k];
        // Set for absent parts too; a null m_source is what marks those as missing.
        made->m_offset[k] = at[0] + within[k];
    }
    made->m_source[ZuglVertexBuffer::eINDICES] = tables.m_indices;
    made->m_offset[ZuglVertexBuffer::eINDICES] = at[1];
    made->m_pool = pool;
    // Keeps the pool object in existence while the geometry holds the block, so that a later call
    // can still ask it IsAlive. ReleaseBlock drops this reference.
    pool->Ref();
    made->m_name = block.name;
    made->m_block_offset = block.offset;
    made->m_bytes = block.bytes;
    made->m_stride = stride;
    made->m_first = first;
    made->m_count = count;
    made->m_index_count = int(indices.size());
    made->m_index_bytes = indexBytes;
    made->m_byte_normals = byteNormals;
    // These strip values, together with the source addresses above, are what the next call
    // compares to decide whether the block can be reused.
    made->m_num_indices = tables.m_num_indices;
    made->m_lengths = tables.m_lengths;
    made->m_num_strips = tables.m_num_strips;
    // Records how far the uploaded coordinates were moved, since the block itself no longer shows
    // it.
    for (int k = 0; k < 3; ++k)
        made->m_baked[k] = moved[k];
    // Stored only once the record is complete, so each failure above leaves the member null. The
    // geometry stays the owner, and the returned pointer is good only until ReleaseGLBuffers.
    m_gl_buffers = made;
    return made;
}
