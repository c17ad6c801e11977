// Saving: the header, the property descriptions, then for every polygon
// mesh of the list its counts, its property ids and its primitive, vertex,
// edge and polygon records, each polygon with the indices of its vertices.
#include "mi_vars.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace meshio
{
namespace
{

struct Property
{
    LtNat32 id;
    const char *name;
    LtNat32 type, count, size;
};

// Records of a ring, from its first along its link property, each once: the
// walk ends where the ring comes round again, or at a record met before in
// a damaged ring. The primitive's stored count is not read, since the model
// counts its rings when asked rather than keeping the word up to date.
std::vector<unsigned char *> Walk(LtPrimitive primitive, LtNat32 firstId, LtNat32 linkId, LtNat32 kind)
{
    std::vector<unsigned char *> records;
    LtContents contents = LiPrimitiveGetContents(primitive);
    auto *record = static_cast<unsigned char *>(RlPrimitiveRecord(primitive));
    int32_t firstAt = LiContentsFindOffset(contents, firstId);
    int32_t linkAt = LiContentsFindOffset(contents, linkId);
    if (!record || firstAt < 0 || linkAt < 0)
        return records;
    std::unordered_set<unsigned char *> seen;
    for (auto *at = static_cast<unsigned char *>(RlGeomKeyObjectAt(record + firstAt, kind));
         at && seen.insert(at).second;) {
        records.push_back(at);
        at = static_cast<unsigned char *>(RlGeomKeyObjectAt(at + linkAt, kind));
    }
    return records;
}

class Saver
{
public:
    Saver(State &st, const std::vector<Property> &properties)
        : out_(st), properties_(properties), marshal_(st.marshalOpen ? st.marshal : own_)
    {}

    // The record's values of the listed properties of its class.
    LtStatus Record(LtPrimitive primitive, const unsigned char *record, LtNat32 recordClass,
                    const std::vector<const Property *> &held)
    {
        LtContents contents = LiPrimitiveGetContents(primitive);
        LtStatus status = 0;
        for (const Property *p : held) {
            if (p->id >> 8 != recordClass || status & 2)
                continue;
            if (p->id == kMeshFlags) {
                status |= out_.Int(static_cast<int32_t>(LiPrimitiveGetFlags(primitive)));
                continue;
            }
            int32_t at = LiContentsFindOffset(contents, p->id);
            if (at < 0)
                return 2;
            if (PointerLike(p->type)) {
                for (LtNat32 i = 0; i < p->count; ++i)
                    status |=
                        out_.Int(static_cast<int32_t>(Marshal(RlGeomKeyAt(record + at + size_t{i} * 4))));
            } else {
                status |= out_.Data(record + at, p->size);
            }
        }
        return status;
    }

    LtStatus Primitive(LtPrimitive primitive)
    {
        LtContents contents = LiPrimitiveGetContents(primitive);
        std::vector<const Property *> held;
        for (const Property &p : properties_)
            if (p.id == kMeshFlags || LiContentsFindOffset(contents, p.id) >= 0)
                held.push_back(&p);
        auto vertices = Walk(primitive, kMeshFirstVertex, kMeshVertexLink, kRlKeyVertex);
        auto edges = Walk(primitive, kMeshFirstEdge, kMeshEdgeLink, kRlKeyEdge);
        auto polygons = Walk(primitive, kMeshFirstPolygon, kMeshPolygonLink, kRlKeyPolygon);
        // Each vertex's index in the walk. The records themselves are not
        // touched, so nothing is left changed when a save fails.
        std::unordered_map<const void *, int32_t> index;
        index.reserve(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            index.emplace(vertices[i], static_cast<int32_t>(i));
        int32_t ringAt = LiContentsFindOffset(contents, kMeshVertexRing);
        LtStatus status = out_.Int(0) | out_.Int(static_cast<int32_t>(vertices.size())) |
                          out_.Int(static_cast<int32_t>(edges.size())) |
                          out_.Int(static_cast<int32_t>(polygons.size())) |
                          out_.Int(static_cast<int32_t>(held.size()));
        for (const Property *p : held)
            status |= out_.Int(static_cast<int32_t>(p->id));
        status |= out_.LineFeed();
        if (status & 2)
            return status;
        auto *record = static_cast<unsigned char *>(RlPrimitiveRecord(primitive));
        status |= Record(primitive, record, 1, held);
        for (unsigned char *v : vertices)
            if (!(status & 2))
                status |= Record(primitive, v, 4, held);
        for (unsigned char *e : edges)
            if (!(status & 2))
                status |= Record(primitive, e, 3, held);
        for (unsigned char *polygon : polygons) {
            if (status & 2)
                break;
            status |= Record(primitive, polygon, 2, held);
            auto *ring =
                ringAt >= 0
                    ? static_cast<LtReference *>(RlGeomKeyObjectAt(polygon + ringAt, kRlKeyReferenceRing))
                    : nullptr;
            // A polygon's ring is known by its last node: its corners run
            // from the node after it round to it.
            for (LtReference *node = ring ? ring->next : nullptr; node && !(status & 2);) {
                auto found = index.find(node->object);
                if (found == index.end())
                    return 2;
                status |= out_.Int(found->second);
                if (node == ring)
                    break;
                node = node->next;
            }
            status |= out_.Int(-1) | out_.LineFeed();
        }
        return status;
    }

private:
    // Pointer-typed values (keys) are stored as the numbers of the objects
    // they name (0 for none or a stale key). A key knows its kind and finds
    // nothing under another, so the kinds are tried in turn.
    LtNat32 Marshal(LtNat32 key)
    {
        if (!key)
            return 0;
        for (LtNat32 kind = kRlKeyPrimitive; kind <= kRlKeyGeneric; ++kind)
            if (void *object = RlGeomKeyFind(key, kind))
                return MarshalNumber(marshal_, object);
        return 0;
    }

    Writer out_;
    const std::vector<Property> &properties_;
    std::unordered_map<const void *, LtNat32> own_;
    std::unordered_map<const void *, LtNat32> &marshal_;
};

} // namespace

LtNat32 MarshalNumber(std::unordered_map<const void *, LtNat32> &table, const void *object)
{
    if (!object)
        return 0;
    if (auto found = table.find(object); found != table.end())
        return found->second;
    if (table.size() >= 0x7FFFFFFF)
        return 0;
    const auto number = static_cast<LtNat32>(table.size() + 1);
    table.emplace(object, number);
    return number;
}

namespace
{

bool Mesh(LtPrimitive primitive)
{
    return primitive && (LiPrimitiveGetFlags(primitive) & 0xF) == 3;
}

bool ModelPresent()
{
    return LiPropertyEnquire && LiPrimitiveGetContents && LiContentsFindOffset && RlPrimitiveRecord &&
           LiPrimitiveGetFlags;
}

} // namespace
} // namespace meshio

using namespace meshio;

LtStatus LiMeshSave(LtReference *list, LtNat32 count, const LtNat32 *ids)
{
    State *st = Current();
    if (!list)
        return 0;
    if (count == 0 || !ids) {
        LiDiagnosticBegin(0x20000012, 649, kModule);
        LiDiagnosticEnd();
        return 0x20000012;
    }
    if (!st || !ModelPresent())
        return 0x40000012;
    std::vector<LtPrimitive> meshes;
    for (LtReference *node = list ? list->next : nullptr; node; node = node->next) {
        if (Mesh(static_cast<LtPrimitive>(node->object)))
            meshes.push_back(static_cast<LtPrimitive>(node->object));
        if (node == list)
            break;
    }
    if (meshes.empty())
        return 0;
    std::vector<Property> properties;
    uint64_t table = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        Property p{ids[i], nullptr, 0, 0, 0};
        if (LtStatus status = LiPropertyEnquire(p.id, &p.name, &p.type, &p.count, &p.size))
            return status;
        if (!p.name)
            return 2;
        if (PointerLike(p.type))
            p.size = 4 * p.count;
        table += 16 + std::strlen(p.name) + 1;
        properties.push_back(p);
    }
    if (table > 0x7FFFFFFF || meshes.size() > 0x7FFFFFFF)
        return 2;
    st->form = st->outputForm;
    Writer out(*st);
    LtStatus status = out.Raw(st->form == kText ? "RLMA" : "RLMB", 4);
    for (int32_t word : {2, 8, 4, static_cast<int32_t>(count), static_cast<int32_t>(meshes.size()),
                         static_cast<int32_t>(table), 0})
        status |= out.Int(word);
    for (const Property &p : properties) {
        if (status & 2)
            return status;
        // The byte size of a pointer-like property is what the file holds.
        status |= out.Int(static_cast<int32_t>(p.id)) | out.Name(p.name) |
                  out.Int(static_cast<int32_t>(p.type)) | out.Int(static_cast<int32_t>(p.count)) |
                  out.Int(static_cast<int32_t>(p.size)) | out.LineFeed();
    }
    Saver saver(*st, properties);
    for (LtPrimitive primitive : meshes) {
        if (status & 2)
            break;
        status |= saver.Primitive(primitive);
    }
    return status;
}

LtStatus LiMeshMarshalBegin()
{
    State *st = Current();
    if (!st || st->marshalOpen)
        return 0x40000012;
    st->marshal.clear();
    st->marshalOpen = true;
    return 0;
}

LtStatus LiMeshMarshalNumber(const void *object, LtNat32 *number)
{
    State *st = Current();
    if (!st || !st->marshalOpen || !number)
        return 0x40000012;
    *number = MarshalNumber(st->marshal, object);
    return object && !*number ? 0x40000002 : 0;
}

LtStatus LiMeshMarshalEnd()
{
    State *st = Current();
    if (!st || !st->marshalOpen)
        return 0x40000012;
    st->marshal.clear();
    st->marshalOpen = false;
    return 0;
}
