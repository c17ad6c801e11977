// Geometry nodes: geometry attributes into the store, boxes before and
// after generation, and the stored form.
#include "geomnode/LcOaExGeometry.h"

#include <vector>

#include "error/LcUComponent.h"
#include "fragment/LcOaFragment.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "geomnode/LcOaGeometry.h"
#include "geomnode/LcOaMultiGeometry.h"
#include "graph/LcOaGraphReader.h"
#include "instance/LcOaGraphGeometryData.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// A geometry node carries store results as attributes and hands them to a geometry store when
// executed. AddGeometry fills the attributes from one store, and Execute passes them on to another
// or the same one. Box and triangle queries have two sources: Describe while the node is modified,
// otherwise the fragments under its first fragment path. Initialise has to run before the class
// types are used, as they are 0 until registered.
int LcOaExGeometry::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Documents up to this version store the previous box and triangle count
// after a geometry node's contents.
constexpr int kLastBoxVersion = 30;
// Primitive kind bit of triangles in a shape's primitive kinds.
constexpr unsigned kTrianglesKind = 1;

} // namespace

LcOaExGeometry::LcOaExGeometry()
{
    MakeGeometry();
    SetModified();
}

LcOaExGeometry::~LcOaExGeometry() = default;

int LcOaExGeometry::GetType() const
{
    return m_class_type;
}

unsigned LcOaExGeometry::InternalSizeOf() const
{
    return sizeof(LcOaExGeometry);
}

void LcOaExGeometry::SetModified()
{
    MarkLocalModified(eMODIFY_GEOMETRY);
    Notify(eMODIFY_GEOMETRY);
}

// Moves the results out of the store, leaving its list empty. Popping from the back reverses them
// and the reverse walk undoes that: A, B, C is taken as C, B, A and added as A, B, C.
void LcOaExGeometry::AddGeometry(LcOaGeometryImpl *store)
{
    LcUOwnPtrVector<LcOaGeometryResult> &results = store->GetResult();
    std::vector<LcOaGeometryResult *> taken;
    while (!results.Empty())
        taken.push_back(results.PopBackOwn());
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        LcOaExGeometryAttribute *attribute = new LcOaExGeometryAttribute;
        attribute->SetResult(*it);
        // Execute removes such an attribute after its turn, so the geometry enters a store once.
        attribute->SetExecuteOnce(1);
        AddAttribute(attribute);
    }
}

void LcOaExGeometry::Execute(LcOaGeometryImpl *store)
{
    // Counting down keeps the remaining indices valid: removing attribute 2 of 0 to 2 leaves 0 and
    // 1 where they were.
    for (int i = GetNumAttributes() - 1; i >= 0; --i) {
        if (IsUnloadedAttributeInternal(i))
            continue;
        LcOaAttribute *attribute = GetAttribute(i);
        // The type must match exactly, which makes the cast below valid; attributes of other types
        // stay in the list.
        if (!attribute || attribute->GetType() != LcOaExGeometryAttribute::GetClassType())
            continue;
        LcOaExGeometryAttribute *geometry = static_cast<LcOaExGeometryAttribute *>(attribute);
        // An attribute with no result left adds nothing, yet is still removed if it is marked to
        // execute once.
        if (LcOaGeometryResult *result = geometry->TakeResult())
            store->Geometry(result);
        if (geometry->IsExecuteOnce())
            RemoveAttributeIndex(i);
    }
}

// The base node has nothing to describe. The triangle count is left untouched, so a caller must
// set it beforehand, as CalcBoundingBox does.
void LcOaExGeometry::Describe(LcLBox3f *box, unsigned *) const
{
    box->MakeEmpty();
}

// The instance list can also hold links that are not fragment paths; these are skipped. Null means
// the node has no fragment path.
LcOaFragPath *LcOaExGeometry::GetFirstFragPath() const
{
    for (LcOaPathLink *link = GetFirstInstance(); link; link = link->GetNextInstance())
        if (link->IsFragPath())
            return static_cast<LcOaFragPath *>(link);
    return nullptr;
}

void LcOaExGeometry::FragPathIt::Init(const LcOaExGeometry *node)
{
    m_path = node ? node->GetFirstFragPath() : nullptr;
}

// A null m_path is the end of the walk, and calling Next there changes nothing. Init with a null
// node starts at the end.
void LcOaExGeometry::FragPathIt::Next()
{
    if (!m_path)
        return;
    LcOaPathLink *link = m_path->GetNextInstance();
    while (link && !link->IsFragPath())
        link = link->GetNextInstance();
    m_path = static_cast<LcOaFragPath *>(link);
}

LcOaGraphNodeData *LcOaExGeometry::MakeInstanceData() const
{
    LcOaGraphGeometryData *data = new LcOaGraphGeometryData(const_cast<LcOaExGeometry *>(this));
    // A modified node's fragments may no longer match it, so its own description is used;
    // otherwise the fragments give both box and count.
    if (IsModified())
        Describe(&data->m_box, &data->m_tris);
    else
        data->m_tris = CalcPrevBoxAndTris(&data->m_box);
    return data;
}

// One path is enough: adding up the others would count the same triangles once per instance.
// Without a path the box is empty and the count 0.
unsigned LcOaExGeometry::CalcPrevBoxAndTris(LcLBox3f *box) const
{
    box->MakeEmpty();
    unsigned tris = 0;
    LcOaFragPath *path = GetFirstFragPath();
    if (!path)
        return 0;
    for (int i = 0; i < path->GetNumFragments(); ++i) {
        const LcOaFragment *fragment = dynamic_cast<const LcOaFragment *>(path->GetFragment(i));
        if (!fragment)
            continue;
        LcLBox3f local = fragment->GetLocalBox();
        // The fragment's box is in the geometry's own coordinates and the user offset moves it
        // into the model: 0 to 2 with offset 1000 becomes 1000 to 1002. An empty box is not moved,
        // and one without a reference is taken as it stands.
        if (!local.IsEmpty() && fragment->GetGeomRef()) {
            const LcLVec3f &o = fragment->GetGeomRef()->GetUserOffset();
            local = LcLBox3f(local.GetMin() + o, local.GetMax() + o);
        }
        box->ExtendBy(local);
        tris += fragment->GetTris();
    }
    return tris;
}

void LcOaExGeometry::ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                                       LcOaGraphAccumData *accum)
{
    LcOaNode::ApplyInstanceData(reader, data, accum);
    reader->WriteGeometry(this, accum);
}

LcLBox3f LcOaExGeometry::CalcBoundingBox(int) const
{
    LcLBox3f box;
    if (IsModified()) {
        unsigned tris = 0;
        Describe(&box, &tris);
    } else {
        CalcPrevBoxAndTris(&box);
    }
    return box;
}

// Returns 1 only if the first path has at least one fragment with triangles and all such fragments
// are solid. Fragments without triangles are ignored, so a node of lines alone gives 0, as does
// one without a path.
int LcOaExGeometry::AreAllSurfacesSolid() const
{
    LcOaFragPath *path = GetFirstFragPath();
    if (!path)
        return 0;
    int anyTriangles = 0;
    for (int i = 0; i < path->GetNumFragments(); ++i) {
        const LcOaFragment *fragment = dynamic_cast<const LcOaFragment *>(path->GetFragment(i));
        if (!fragment || !(fragment->GetPrimitives() & kTrianglesKind))
            continue;
        if (!fragment->IsSolid())
            return 0;
        anyTriangles = 1;
    }
    return anyTriangles;
}

void LcOaExGeometry::WriteContents(LcUWriteStream *stream) const
{
    LcOaNode::WriteContents(stream);
    if (stream->GetFormatVersion() <= kLastBoxVersion) {
        LcLBox3f box;
        const unsigned tris = CalcPrevBoxAndTris(&box);
        // An empty box is stored in one fixed inverted form, minimum 1 and maximum 0, whatever
        // values MakeEmpty uses.
        if (box.IsEmpty())
            box = LcLBox3f(LcLPos3f(1, 1, 1), LcLPos3f(0, 0, 0));
        for (int k = 0; k < 3; ++k)
            stream->WriteDouble(box.GetMin()[k]);
        for (int k = 0; k < 3; ++k)
            stream->WriteDouble(box.GetMax()[k]);
        stream->WriteNat32(tris);
    }
    WriteExplicitNamesIfOldVersion(stream);
}

void LcOaExGeometry::ReadContents(LcUReadStream *stream)
{
    LcOaNode::ReadContents(stream);
    // The stored box and count are dropped, since both are worked out from the fragments. They
    // must still be read, six doubles and one count as WriteContents lays them out, or the names
    // after them would be read from the wrong place.
    if (stream->GetCurrentReadVersion() <= kLastBoxVersion) {
        for (int k = 0; k < 6; ++k)
            stream->ReadDouble();
        stream->ReadNat32();
    }
    ReadExplicitNamesIfOldVersion(stream);
}

void *LcOaExGeometry::Create(LcUReadStream *, int)
{
    // The cast fixes which base the void pointer stands for; whoever receives it must cast back to
    // LcOaBase, as the addresses of different bases may differ.
    return static_cast<LcOaBase *>(new LcOaExGeometry);
}

int LcOaExGeometry::Initialise()
{
    if (s_component.Initialise("LcOaGeometry", "LcOaExGeometry.cpp")) {
        // Parents are registered before their subclasses because each registration passes the
        // parent's type by value. m_class_type must therefore be set before the two node types
        // below use it, and LcOaAttribute must be ready before its subclass.
        LcOaNode::Initialise();
        RegisterSubClass(&m_class_type, "LcOaExGeometry", LcOaNode::GetClassType(), &LcOaExGeometry::Create);
        // No create function is given, so this type cannot be made through its registration,
        // unlike the other three.
        RegisterSubClass(&LcOaGeometry::m_class_type, "LcOaGeometry", m_class_type, nullptr);
        RegisterSubClass(&LcOaMultiGeometry::m_class_type, "LcOaMultiGeometry", m_class_type,
                         &LcOaMultiGeometry::Create);
        LcOaGeometryImpl::Initialise();
        LcOaAttribute::Initialise();
        RegisterSubClass(&LcOaExGeometryAttribute::m_class_type, "LcOaExGeometryAttribute",
                         LcOaAttribute::GetClassType(), &LcOaExGeometryAttribute::Create);
    }
    return 1;
}

int LcOaExGeometry::Terminate()
{
    if (s_component.Terminate()) {
        // Exactly the reverse of Initialise, so that each subclass goes while its parent is still
        // registered.
        UnregisterSubClass(&LcOaExGeometryAttribute::m_class_type);
        LcOaAttribute::Terminate();
        LcOaGeometryImpl::Terminate();
        UnregisterSubClass(&LcOaMultiGeometry::m_class_type);
        UnregisterSubClass(&LcOaGeometry::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaNode::Terminate();
    }
    return 1;
}

int LcOaExGeometry::IsInitialised()
{
    return s_component.IsInitialised();
}
