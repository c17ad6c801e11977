// Primitives in the tagged archive: a "Prim" record whose "prim_flags"
// field holds the flags word and whose "props" field lists the ids of the
// stored properties of the four classes, with "PrimVerts" and "PrimPolys"
// children that carry the vertex and polygon rings.
//
// "PrimProps" holds one value for each listed primitive property other than
// the rings, in list order: words and reals as arrays, a procedural class
// as a "ProcClass" record (its name, then what the class writes for the
// primitive's data), next and parent as a reference to the "Prim" record
// of the primitive they name (back to one written, ahead to a member of
// the ring being written that comes later; such members are written as
// numbered records), the rings a primitive keeps as a "PrimRef" record,
// others as an empty "NoProp" record, read back as nothing. The retained
// ring owns its primitives, so its record holds them; the members (prefs)
// and the ancestors a primitive owns (flag 0x800000) are rings that only
// name primitives of others, so their records hold a reference to each
// one's "Prim" record, back or ahead like the links, and such a record is
// read only there. A retained primitive must carry the mark of what made
// it that the ring's release frees, and ancestors are taken only by a
// primitive that owns them. A link that keeps a new primitive's value (no
// next, itself as parent), no ring, or a link or ring naming a primitive
// the archive does not hold goes as "NoProp" too. Links read ahead are
// resolved when the outermost "Prim" or "PrimRef" record ends; one naming
// a record that never came, or a record of another kind, fails that record
// with 2. Links hold no primitive, so a cycle of them resolves like any
// other. A class name that finds no registered class reads nothing. A
// property whose declaration gives it archive hooks (the transform
// property) writes its one value through its write hook and reads it back
// through its read hook; an empty ("Null") value leaves the property as
// its initialiser made it.
//
// Content of a "Prim" record that no tag here interprets stays with the
// primitive read, as its archive handle, and is written again with it.
//
// The archive-write flags (control 0x2000E) say what a "Prim" record holds:
// with bit value 2 its fields and data, with bit value 1 a reference to the
// primitive. A record with data refers to itself when its element carries
// the primitive's number (it is written as a shared object), and that
// reference must name the record itself; a record without data is only the
// reference, and reads as the primitive it names, which must have been read
// before it: a reference to itself, to a record that never comes (or comes
// later, or failed), or two references fail the record with 2.
//
// A primitive written at the top goes as a proxy standing for it when the
// archive-write flags (control 0x2000E) ask for that; the primitive then
// travels inside the proxy's "ProcClass" record.
//
// "PrimVerts" holds the vertex count, the number of vertices that stand
// for another (their covert is not themselves), the vertices as "Vert"
// records in ring order and, when there are coverts, one array of
// (vertex, covert) position pairs; then, for each property of the vertex
// archive list that both contents hold, one array covering every vertex in
// ring order. Each ring record's arrays end with those of the word and real
// properties declared for its class beyond the built-in list (an
// application's), in index order, so that they are not lost. "PrimPolys"
// holds the polygon count, the polygons as "Poly" records, then the arrays
// of the polygon archive list; "PrimEdges" the edge count, the edges as
// "Edge" records, then the arrays of the edge archive list.
//
// The entity records are shared: the first mention of an entity is its
// record, later ones refer back to it (or ahead, to a record written
// later). "Vert" holds nothing (its values are in the arrays). "Poly"
// holds its ring of vertex references as a "Vref" record and its loop edge
// (ahead of the edge's record). "Vref" is a ring node when the primitive
// keeps edge starts (edges name nodes): the node's successor, then its
// vertex; otherwise the whole ring, its vertices from the first corner.
// "Edge" holds the node it starts at, an "EdgePolys" record of its two
// polygons and an "EdgeEdges" record of its two loop links ("Null" for
// none). A record's references pair in order with the properties of the
// props list the record writes; one left over, a node without successor or
// vertex, or a reference to an entity of no ring of this primitive fails
// the record with 2.
//
// A primitive whose entities were written into the archive already (it is
// written a second time), or whose rings go node by node while it has a
// polygon of more than 64 corners or lies inside more than 32 primitives
// (a node nests in the one before, and readers take 256 levels of
// records), writes the older form instead, which reading still takes: "PrimPolys" then holds the corner count of each polygon and the
// corners as positions in the vertex ring, and "PrimEdges" the links of the
// edges as positions: the polygon and corner each edge starts at, its two
// polygons, its two loop links (archives of old hold the first alone) and
// each polygon's edge (each when the layouts store them; none is all
// ones). Reals are doubles in memory, so they travel as double arrays: a
// single-width array would not give the values back.
//
// A ring of primitives ("PrimRef") holds each primitive of the ring as a
// "Prim" record, in ring order from the head; reading makes the ring of
// the primitives read, and a ring record without any reads as nothing. A
// member's numbered record is the ring's: the reader's table holds it
// only until reading ends.
//
// An archive comes from a document, so reading trusts nothing: a corner
// naming no vertex of the primitive, a link naming no entity of its ring, corner counts that do not add up to
// the corners given, a polygon with fewer than three corners, a count
// above the values the record holds, or an array
// whose length is not the entity count times the declared count fail the
// record with 2 and take back all the record made.
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "ge_model.h"
#include "ge_vars.h"
#include "lirlaio.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

// The procedural classes and the proxy path are built beside the records,
// in the part of the geometry module that holds expansion.
LtFunc RlProceduralClassCallBack(LtProceduralClass procedural, LtNat32 code);
LtProceduralClass RlProceduralClassFind(const char *name);
LI_EXPORT const char *LiProceduralClassGetName(LtProceduralClass procedural);
LtStatus RlProxyArchiveWritePrimitive(LtPrimitive primitive, LtBoolean nested, RlProxyRecordWriter write,
                                      void *writer, LtBoolean *handled);
LI_EXPORT LtBoolean RlProxyIs(LtPrimitive primitive);

LtStatus RlPrimitiveArchiveCount(size_t n, LtNat32 *count)
{
    if (!count)
        return 0x20000012;
    *count = 0;
    if (n > std::numeric_limits<LtNat32>::max())
        return kRlArchiveCountTooLarge;
    *count = static_cast<LtNat32>(n);
    return 0;
}

namespace
{

// How deep in "Prim" records the writer of this thread is: only a
// primitive written at the top may go as a proxy.
thread_local int t_primDepth = 0;

constexpr LtNat32 kPrimTag = 0x20001, kPrimRefTag = 0x20002, kPropsTag = 0x20003, kVertsTag = 0x20008,
                  kEdgesTag = 0x20009, kPolysTag = 0x2000a, kProcClassTag = 0x2000d, kNoPropTag = 0x2000e;
constexpr LtNat32 kPrimObject = 0x20001, kPrimRefObject = 0x20002;
// The shared entity records: each vertex, polygon, vertex reference ring
// (or ring node) and edge of a mesh is an element of its own, named by
// reference from the records that use it.
constexpr LtNat32 kVertTag = 0x20004, kEdgeTag = 0x20005, kPolyTag = 0x20006, kVrefTag = 0x20007,
                  kEdgePolysTag = 0x2000b, kEdgeEdgesTag = 0x2000c;
constexpr LtNat32 kPolyObject = 0x20003, kVertObject = 0x20004, kEdgeObject = 0x20005;
// The code word of a reference to a shared element of a tag.
constexpr LtNat32 kSharedBit = 0x1000000;
// A polygon with more corners than this is not written as a chain of
// ring nodes, each nested in the one before, nor is one inside more
// primitives than the second: readers take only 256 levels of records.
constexpr size_t kMostNestedCorners = 64;
constexpr int kMostNestedPrimitives = 32;
constexpr LtNat32 kVersion = 0x7040000;
constexpr LtNat32 kNat32ArrayTag = 115, kDoubleArrayTag = 118;
constexpr LtNat32 kNat32ArrayType = 24, kDoubleArrayType = 26;
constexpr LtStatus kDamaged = 2, kNoMemory = 0x20000006;
// The most entities a ring record without arrays of values may make.
constexpr size_t kMostWithoutValues = 65536;

constexpr LtNat32 kVertexList[] = {1025, 1027, 1028, 1030, 1031, 1032, 1033, 1034,
                                   1035, 1036, 1043, 1044, 1045, 1046, 1047, 1048};
constexpr LtNat32 kPolygonList[] = {517, 518, 521, 522, 523, 533, 534};
constexpr LtNat32 kEdgeList[] = {770, 773, 774};

bool Holds(LtContents contents, LtNat32 id)
{
    const LtNat32 kind = (id >> 8) & 7, index = id & 0xFF;
    if (!contents || kind < 1 || kind > 4 || index >= kRlPropertyCapacity)
        return false;
    const RlLayout *l = RlContentsLayout(contents, kind - 1);
    return l && (l->mask[index / 32] >> (index % 32) & 1);
}

// The archive-write flags (control 0x2000E): what a "Prim" record holds.
constexpr LtNat32 kWriteReferences = 1, kWriteData = 2;
LtNat32 ArchiveFlags()
{
    RlGeomSettings *settings = RlGeomSettingsGet();
    return settings ? settings->archiveFlags : kWriteData;
}

LtContents WriteContents()
{
    RlGeomSettings *settings = RlGeomSettingsGet();
    return settings ? settings->writeContents : nullptr;
}

// Whether the primitive stores id and the write contents (none: any) holds it.
bool Written(LtPrimitive p, LtNat32 id)
{
    LtContents w = WriteContents();
    return RlModelStores(p, id) && (!w || Holds(w, id));
}

// The array form of a listed property: 1 words, 2 reals, 0 not written.
int ArrayForm(LtNat32 id, LtNat32 *count)
{
    const char *name = nullptr;
    LtNat32 type = 0, bytes = 0;
    *count = 0;
    if (LiPropertyEnquire(id, &name, &type, count, &bytes) != 0 || *count == 0)
        return 0;
    if (type == LtTypeNat32 || type == LtTypeBitfield)
        return 1;
    return type == LtTypeFloat ? 2 : 0;
}

// The properties a ring record carries for its class (2 polygons, 3
// edges, 4 vertices): the built-in archive list, then every other declared
// word or real property of the class in index order, such as those an
// application declares. Links and the polygon's owner word are not values.
std::vector<LtNat32> ArchiveList(LtNat32 kind)
{
    const LtNat32 *list = kind == 4 ? kVertexList : kind == 2 ? kPolygonList : kEdgeList;
    const size_t n = kind == 4   ? std::size(kVertexList)
                     : kind == 2 ? std::size(kPolygonList)
                                 : std::size(kEdgeList);
    std::vector<LtNat32> ids(list, list + n);
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        const LtNat32 id = kind << 8 | index;
        LtNat32 count = 0;
        if (id == LI_PROP_POLY_PRIM || RlModelLinkKind(id) || !ArrayForm(id, &count) ||
            std::find(list, list + n, id) != list + n)
            continue;
        ids.push_back(id);
    }
    return ids;
}

std::vector<void *> Chain(LtPrimitive p, LtNat32 firstId, LtNat32 nextId)
{
    std::vector<void *> out;
    const LtNat32 limit = RlModelRingCount(p, firstId, nextId);
    void *first = RlModelFirst(p, firstId);
    for (void *r = first; r && out.size() < limit;) {
        out.push_back(r);
        r = RlModelNext(p, r, nextId);
        if (r == first)
            break;
    }
    return out;
}

LtStatus WriteWords(LcWriter *writer, std::vector<LtNat32> &words)
{
    LtData d{};
    d.type = kNat32ArrayType;
    if (LtStatus refused = RlPrimitiveArchiveCount(words.size(), &d.value.arr.count))
        return refused;
    d.value.arr.elements = words.data();
    return RlArchiveWriteByTagCode(kNat32ArrayTag, writer, 0, 0, &d);
}

// One array per listed property both contents hold, covering the entities.
LtStatus WriteLists(LtPrimitive p, const std::vector<void *> &entities, const LtNat32 *list, size_t n,
                    LcWriter *writer)
{
    LtStatus status = 0;
    for (size_t i = 0; i < n && !(status & 2); ++i) {
        LtNat32 count = 0;
        const int form = ArrayForm(list[i], &count);
        if (!form || !Written(p, list[i]))
            continue;
        LtData d{};
        std::vector<LtNat32> words;
        std::vector<double> reals;
        for (void *e : entities) {
            const unsigned char *place = RlModelPlace(p, e, list[i]);
            for (LtNat32 k = 0; k < count; ++k) {
                if (form == 1) {
                    LtNat32 w = 0;
                    if (place)
                        std::memcpy(&w, place + 4 * k, 4);
                    words.push_back(w);
                } else {
                    double r = 0;
                    if (place)
                        std::memcpy(&r, place + 8 * k, 8);
                    reals.push_back(r);
                }
            }
        }
        if (form == 1) {
            status |= WriteWords(writer, words);
        } else {
            d.type = kDoubleArrayType;
            if (LtStatus refused = RlPrimitiveArchiveCount(reals.size(), &d.value.arr.count))
                return status | refused;
            d.value.arr.elements = reals.data();
            status |= RlArchiveWriteByTagCode(kDoubleArrayTag, writer, 0, 0, &d);
        }
    }
    return status;
}

LtStatus WriteLists(LtPrimitive p, const std::vector<void *> &entities, const std::vector<LtNat32> &list,
                    LcWriter *writer)
{
    return WriteLists(p, entities, list.data(), list.size(), writer);
}

LtStatus ReferTo(LcWriter *writer, LtNat32 tag, void *object)
{
    return RlArchiveWriteByTagCode(kSharedBit | tag, writer, 0, 0, object);
}

LtStatus SetCount(LcTagAttributes *attributes, LtNat32 field, size_t value)
{
    LtNat32 count = 0;
    if (LtStatus refused = RlPrimitiveArchiveCount(value, &count))
        return refused;
    const LtData d = RlDataNat32(count, LtTypeNat32);
    return attributes ? RlArchiveAttributeSet(attributes, field, &d, 0) : kDamaged;
}

// The entities of a ring, in ring order, as references to their shared
// records ("Vert", "Poly" or "Edge").
LtStatus WriteReferences(LcWriter *writer, LtNat32 tag, const std::vector<void *> &entities)
{
    LtStatus status = 0;
    for (void *e : entities)
        if (!(status & 2))
            status |= ReferTo(writer, tag, e);
    return status;
}

// ---- Procedural classes ------------------------------------------------------

typedef LtStatus (*ClassArchiveCreate)(LcElementFrame *reader, LtPrimitive primitive, void **data);
typedef LtStatus (*ClassArchiveItem)(LtPrimitive primitive, void **data, RlArchiveValue *item);
typedef LtStatus (*ClassArchiveWrite)(LtPrimitive primitive, void *data, LcWriter *writer, void *object);
typedef LtStatus (*ClassRelease)(LtPrimitive primitive, void *data);

LtFunc ClassCallBack(LtProceduralClass c, LtNat32 code)
{
    return c ? RlProceduralClassCallBack(c, code) : nullptr;
}

LtProceduralClass ClassOf(LtPrimitive p)
{
    unsigned char *place = RlModelPlace(p, p->record, LI_PROP_PRIM_PROCCLASS);
    return place ? static_cast<LtProceduralClass>(
                       RlGeomKeyObjectAt(place, RlModelKeyKind(LI_PROP_PRIM_PROCCLASS)))
                 : nullptr;
}

void *DataOf(LtPrimitive p)
{
    unsigned char *place = RlModelPlace(p, p->record, LI_PROP_PRIM_PROCDATA);
    return place ? RlGeomKeyObjectAt(place, RlModelKeyKind(LI_PROP_PRIM_PROCDATA)) : nullptr;
}

const char *ClassName(LtProceduralClass c)
{
    return c ? LiProceduralClassGetName(c) : nullptr;
}

// What a "ProcClass" record hands up to its "PrimProps": the class its name
// finds (none when no class of that name is registered) and the data the
// class's archive reader made. The primitive is made only when its "Prim"
// record ends, so the class's readers are given none; data no primitive
// took goes back through the class's release.
struct ProcClassRead
{
    LtProceduralClass procClass = nullptr;
    void *data = nullptr;
    ProcClassRead() = default;
    ProcClassRead(const ProcClassRead &) = delete;
    ProcClassRead &operator=(const ProcClassRead &) = delete;
    ~ProcClassRead()
    {
        if (auto release = reinterpret_cast<ClassRelease>(ClassCallBack(procClass, 2)); release && data)
            release(nullptr, data);
    }
};

// ---- Writing -----------------------------------------------------------------

// The record writers of a primitive are registered through this: the archive
// hands each the primitive as a plain value, and without one there is
// nothing to write, so the record fails.
template <LtStatus (*Write)(LcWriter *, LtPrimitive, LcTagAttributes *)>
LtStatus OfPrimitive(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto p = static_cast<LtPrimitive>(value);
    return p ? Write(writer, p, attributes) : kDamaged;
}

bool RingId(LtNat32 id)
{
    return id == LI_PROP_PRIM_VERTS || id == LI_PROP_PRIM_POLYS || id == LI_PROP_PRIM_EDGES;
}

// The primitive's listed properties: those of the props list other than
// the rings.
std::vector<LtNat32> PrimitiveProps(LtPrimitive p)
{
    std::vector<LtNat32> ids;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        const LtNat32 id = 0x100 | index;
        if (!RingId(id) && Holds(p->contents, id) && Written(p, id))
            ids.push_back(id);
    }
    return ids;
}

// The archive hooks a primitive property's declaration may carry: the
// writer writes the property's one value into the body being written, the
// reader is given that value read back and takes it by clearing the record.
typedef LtStatus (*ArchiveWriteHook)(LtPrimitive primitive, LcWriter *writer);
typedef LtStatus (*ArchiveReadHook)(LtPrimitive primitive, RlArchiveValue *value);

ArchiveWriteHook WriteHook(LtNat32 id)
{
    const RlPropertyDecl *d = (id >> 8) == 1 ? RlPropertyDeclaration(0, id & 0xFF) : nullptr;
    return d ? reinterpret_cast<ArchiveWriteHook>(d->archiveWrite) : nullptr;
}

ArchiveReadHook ReadHook(LtNat32 id)
{
    const RlPropertyDecl *d = (id >> 8) == 1 ? RlPropertyDeclaration(0, id & 0xFF) : nullptr;
    return d ? reinterpret_cast<ArchiveReadHook>(d->archiveRead) : nullptr;
}

// The primitives of the ring being written that a member links to (next
// or parent): their records are written numbered, so that links can name
// them back or ahead.
thread_local const std::unordered_set<void *> *t_linkTargets = nullptr;

bool PrimLinkId(LtNat32 id)
{
    return id == LI_PROP_PRIM_NEXT || id == LI_PROP_PRIM_PARENT;
}

// The primitive a link names, when it names one other than what a new
// primitive starts with (no next, itself as parent).
LtPrimitive LinkTarget(LtPrimitive p, LtNat32 id)
{
    unsigned char *place = RlModelPlace(p, p->record, id);
    auto *q = place ? static_cast<LtPrimitive>(RlGeomKeyObjectAt(place, RlModelKeyKind(id))) : nullptr;
    return q == (id == LI_PROP_PRIM_PARENT ? p : nullptr) ? nullptr : q;
}

// The rings of primitives a primitive keeps: its members (prefs), its
// ancestors and its retained primitives.
bool RingLinkId(LtNat32 id)
{
    return id == LI_PROP_PRIM_PREFS || id == LI_PROP_PRIM_ANCESTORS || id == LI_PROP_PRIM_RETAINED;
}

// The primitive owns its ancestor ring only with this flag; without it the
// property names a primitive or a node of another's ring, which goes as
// the first value.
constexpr LtNat32 kOwnsAncestors = 0x800000;
// A retained primitive goes with its ring only when it carries the mark of
// the kind of expansion that made it (inside or outside an execute
// context), the one the ring's release frees.
constexpr LtNat32 kMadeOutside = 0x2000000, kMadeInside = 0x4000000;

LtNat32 MadeMark()
{
    LtNat32 code = 0;
    return LiExecuteGet(&code) == 0 ? kMadeInside : kMadeOutside;
}

// The ring the property names, when it is one the primitive owns.
RlGenericReference *RingTarget(LtPrimitive p, LtNat32 id)
{
    if (id == LI_PROP_PRIM_ANCESTORS && !(p->flags & kOwnsAncestors))
        return nullptr;
    unsigned char *place = RlModelPlace(p, p->record, id);
    return place ? static_cast<RlGenericReference *>(RlGeomKeyObjectAt(place, RlModelKeyKind(id))) : nullptr;
}

std::vector<void *> RingMembers(RlGenericReference *ring)
{
    std::vector<void *> members;
    for (RlGenericReference *n = ring; n;) {
        members.push_back(n->data);
        n = n->next;
        if (n == ring)
            break;
    }
    return members;
}

// The ring whose "PrimRef" record is being written as links to its
// members' records rather than as the members themselves.
thread_local const RlGenericReference *t_ringOfLinks = nullptr;

// Whether the primitive is one whose record the archive holds (written
// numbered, or one of the ring being written that links name).
bool InArchive(LcWriter *writer, void *q)
{
    return q && (RlArchiveWriterNumbered(writer, q) || (t_linkTargets && t_linkTargets->count(q)));
}

// A ring the primitive keeps goes as its "PrimRef" record: the retained
// ring, which owns its primitives, with them; the members and ancestors,
// which the ring only names, as references to their records. A ring that
// names a primitive the archive does not hold, or none, goes as "NoProp"
// and reads back as none.
LtStatus RingLinkWrite(LcWriter *writer, LtPrimitive p, LtNat32 id)
{
    RlGenericReference *ring = RingTarget(p, id);
    if (ring && id == LI_PROP_PRIM_RETAINED)
        return RlArchiveWriteByTagCode(kPrimRefTag, writer, 0, 0, ring);
    bool held = ring != nullptr;
    for (void *m : RingMembers(ring))
        held = held && InArchive(writer, m);
    if (!held)
        return RlArchiveWriteByTagCode(kNoPropTag, writer, 0, 0, p);
    const RlGenericReference *saved = t_ringOfLinks;
    t_ringOfLinks = ring;
    const LtStatus status = RlArchiveWriteByTagCode(kPrimRefTag, writer, 0, 0, ring);
    t_ringOfLinks = saved;
    return status;
}

// A link goes as a reference to the named primitive's record (back to one
// written, ahead to one of the ring that comes later); a link that keeps
// its first value, or names a primitive this archive does not hold, goes
// as "NoProp" and reads back as the first value.
LtStatus LinkWrite(LcWriter *writer, LtPrimitive p, LtNat32 id)
{
    LtPrimitive q = LinkTarget(p, id);
    if (InArchive(writer, q))
        return RlArchiveWriteForwardReference(writer, kPrimTag, 0, q);
    return RlArchiveWriteByTagCode(kNoPropTag, writer, 0, 0, p);
}

LtStatus PropsWrite(LcWriter *writer, LtPrimitive p, LcTagAttributes *attributes)
{
    LtStatus status = RlArchiveWriterBeginElement(writer, kPropsTag, attributes);
    for (LtNat32 id : PrimitiveProps(p)) {
        if (status & 2)
            break;
        const std::vector<void *> record{p->record};
        LtNat32 count = 0;
        if (ArrayForm(id, &count))
            status |= WriteLists(p, record, &id, 1, writer);
        else if (PrimLinkId(id))
            status |= LinkWrite(writer, p, id);
        else if (RingLinkId(id))
            status |= RingLinkWrite(writer, p, id);
        else if (id == LI_PROP_PRIM_PROCCLASS && ClassName(ClassOf(p)))
            status |= RlArchiveWriteByTagCode(kProcClassTag, writer, 0, 0, p);
        else if (ArchiveWriteHook write = WriteHook(id))
            status |= write(p, writer);
        else
            status |= RlArchiveWriteByTagCode(kNoPropTag, writer, 0, 0, p);
    }
    return status | RlArchiveWriterEndElement(writer, kPropsTag);
}

// "ProcClass": the class's name, then what the class's archive writer
// writes for the primitive's data.
LtStatus ProcClassWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto p = static_cast<LtPrimitive>(value);
    LtProceduralClass c = p ? ClassOf(p) : nullptr;
    const char *name = ClassName(c);
    if (!name || !attributes)
        return kDamaged;
    const LtData text = RlDataText(name);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &text, 0);
    status |= RlArchiveWriterBeginElement(writer, kProcClassTag, attributes);
    if (auto write = reinterpret_cast<ClassArchiveWrite>(ClassCallBack(c, 11)); write && !(status & 2))
        status |= write(p, DataOf(p), writer, nullptr);
    return status | RlArchiveWriterEndElement(writer, kProcClassTag);
}

LtStatus NoPropWrite(LcWriter *writer, void *, LcTagAttributes *attributes)
{
    return RlArchiveWriterBeginElement(writer, kNoPropTag, attributes) |
           RlArchiveWriterEndElement(writer, kNoPropTag);
}

// What the ring records of the primitive being written need: the
// primitive (the entity records are handed only the entity), whether its
// entities go as shared records or as positions, and its edges (a link to
// an edge outside the ring names no record).
struct WriteState
{
    LtPrimitive prim = nullptr;
    bool entities = false;
    const std::unordered_set<void *> *edges = nullptr;
};
thread_local WriteState t_write;

struct WriteScope
{
    WriteState saved;
    explicit WriteScope(const WriteState &now) : saved(t_write) { t_write = now; }
    ~WriteScope() { t_write = saved; }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;
};

// Whether the primitive's entities go as shared records: not when one of
// them has been written already (the primitive is written again into the
// same archive, and its records belong to the first copy), nor when its
// chains of ring nodes would nest deeper than readers go; those go as
// positions.
bool EntityForm(LcWriter *writer, LtPrimitive p)
{
    for (LtNat32 ring : {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_PRIM_EDGES})
        if (void *first = RlModelFirst(p, ring); first && RlArchiveWriterNumbered(writer, first))
            return false;
    if (!Written(p, LI_PROP_EDGE_VREFS))
        return true;
    if (t_primDepth > kMostNestedPrimitives)
        return false;
    for (void *polygon : Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        RlGenericReference *ring = RlPolygonRing(p, polygon), *n = ring;
        for (size_t c = 0; n; ++c) {
            if (c > kMostNestedCorners)
                return false;
            n = n->next;
            if (n == ring)
                break;
        }
    }
    return true;
}

// "Vert": a vertex's values travel in the arrays of "PrimVerts", so its
// record only stands for it.
LtStatus VertWrite(LcWriter *writer, void *vertex, LcTagAttributes *attributes)
{
    if (!vertex)
        return 0x20000012;
    return RlArchiveWriterBeginElement(writer, kVertTag, attributes) |
           RlArchiveWriterEndElement(writer, kVertTag);
}

// Whether the rings of vertex references go node by node: when edges
// name nodes of them.
bool NodeForm(LtPrimitive p)
{
    return p && Written(p, LI_PROP_EDGE_VREFS);
}

// "Vref": node by node, the node's successor and its vertex; else the
// whole ring, each vertex from the first corner (the one after the node
// that holds the ring) round to that node.
LtStatus VrefWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *node = static_cast<RlGenericReference *>(value);
    if (!node)
        return 0x20000012;
    LtStatus status = RlArchiveWriterBeginElement(writer, kVrefTag, attributes);
    if (NodeForm(t_write.prim)) {
        if (!(status & 2))
            status |= ReferTo(writer, kVrefTag, node->next);
        if (!(status & 2))
            status |= ReferTo(writer, kVertTag, node->data);
    } else {
        for (RlGenericReference *n = node->next; n && !(status & 2); n = n->next) {
            status |= ReferTo(writer, kVertTag, n->data);
            if (n == node)
                break;
        }
    }
    return status | RlArchiveWriterEndElement(writer, kVrefTag);
}

// "Poly": its ring of vertex references, then the edge of its loop (ahead
// of the edge's own record, which "PrimEdges" writes); its values travel
// in the arrays of "PrimPolys".
LtStatus PolyWrite(LcWriter *writer, void *polygon, LcTagAttributes *attributes)
{
    LtPrimitive p = t_write.prim;
    if (!polygon || !p)
        return 0x20000012;
    LtStatus status = RlArchiveWriterBeginElement(writer, kPolyTag, attributes);
    if (!(status & 2) && Written(p, LI_PROP_POLY_VREFS))
        status |= ReferTo(writer, kVrefTag, RlPolygonRing(p, polygon));
    if (!(status & 2) && Written(p, LI_PROP_POLY_EDGES) && Written(p, LI_PROP_PRIM_EDGES)) {
        void *edge = RlModelLink(p, polygon, LI_PROP_POLY_EDGES);
        status |= edge && t_write.edges && t_write.edges->count(edge)
                      ? RlArchiveWriteForwardReference(writer, kEdgeTag, 0, edge)
                      : RlArchiveWriteByTagCode(kEdgeTag, writer, 0, 0, nullptr);
    }
    return status | RlArchiveWriterEndElement(writer, kPolyTag);
}

// A pair of links of an edge as an "EdgePolys" or "EdgeEdges" record.
struct EdgePair
{
    LtNat32 tag;
    void *sides[2];
};

LtStatus PairWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *pair = static_cast<EdgePair *>(value);
    if (!pair)
        return 0x20000012;
    const LtNat32 code = pair->tag == kPolyTag ? kEdgePolysTag : kEdgeEdgesTag;
    LtStatus status = RlArchiveWriterBeginElement(writer, code, attributes);
    for (void *side : pair->sides)
        if (!(status & 2))
            status |= pair->tag == kEdgeTag && side
                          ? RlArchiveWriteForwardReference(writer, kEdgeTag, 0, side)
                          : ReferTo(writer, pair->tag, side);
    return status | RlArchiveWriterEndElement(writer, code);
}

// "Edge": the node it starts at, its two polygons, its two loop links;
// its values travel in the arrays of "PrimEdges".
LtStatus EdgeWrite(LcWriter *writer, void *edge, LcTagAttributes *attributes)
{
    LtPrimitive p = t_write.prim;
    if (!edge || !p)
        return 0x20000012;
    LtStatus status = RlArchiveWriterBeginElement(writer, kEdgeTag, attributes);
    if (!(status & 2) && Written(p, LI_PROP_EDGE_VREFS))
        status |= ReferTo(writer, kVrefTag, RlModelLink(p, edge, LI_PROP_EDGE_VREFS));
    if (!(status & 2) && Written(p, LI_PROP_EDGE_POLYS)) {
        EdgePair pair{
            kPolyTag,
            {RlModelLink(p, edge, LI_PROP_EDGE_POLYS, 0), RlModelLink(p, edge, LI_PROP_EDGE_POLYS, 1)}};
        status |= RlArchiveWriteByTagCode(kEdgePolysTag, writer, 0, 0, &pair);
    }
    if (!(status & 2) && Written(p, LI_PROP_EDGE_EDGES)) {
        EdgePair pair{
            kEdgeTag,
            {RlModelLink(p, edge, LI_PROP_EDGE_EDGES, 0), RlModelLink(p, edge, LI_PROP_EDGE_EDGES, 1)}};
        for (void *&side : pair.sides)
            if (side && t_write.edges && !t_write.edges->count(side))
                side = nullptr;
        status |= RlArchiveWriteByTagCode(kEdgeEdgesTag, writer, 0, 0, &pair);
    }
    return status | RlArchiveWriterEndElement(writer, kEdgeTag);
}

// The (vertex, covert) position pairs of the vertices of the ring that
// stand for another vertex of the ring; a covert outside the ring has no
// position and stays behind.
std::vector<LtNat32> CovertPairs(LtPrimitive p, const std::vector<void *> &verts)
{
    std::vector<LtNat32> pairs;
    if (!Written(p, LI_PROP_VERT_COVERT))
        return pairs;
    std::unordered_map<void *, LtNat32> at;
    for (size_t i = 0; i < verts.size(); ++i)
        at.emplace(verts[i], static_cast<LtNat32>(i));
    for (size_t i = 0; i < verts.size(); ++i) {
        void *covert = RlModelLink(p, verts[i], LI_PROP_VERT_COVERT);
        auto found = covert && covert != verts[i] ? at.find(covert) : at.end();
        if (found == at.end())
            continue;
        pairs.push_back(static_cast<LtNat32>(i));
        pairs.push_back(found->second);
    }
    return pairs;
}

LtStatus VertsWrite(LcWriter *writer, LtPrimitive p, LcTagAttributes *attributes)
{
    const std::vector<void *> verts = Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    std::vector<LtNat32> pairs = CovertPairs(p, verts);
    LtStatus status = SetCount(attributes, 1, verts.size());
    status |= SetCount(attributes, 2, pairs.size() / 2);
    if (status & 2)
        return status;
    status |= RlArchiveWriterBeginElement(writer, kVertsTag, attributes);
    if (t_write.entities && t_write.prim == p && !(status & 2))
        status |= WriteReferences(writer, kVertTag, verts);
    if (!(status & 2) && !pairs.empty())
        status |= WriteWords(writer, pairs);
    if (!(status & 2))
        status |= WriteLists(p, verts, ArchiveList(4), writer);
    return status | RlArchiveWriterEndElement(writer, kVertsTag);
}

LtStatus PolysWrite(LcWriter *writer, LtPrimitive p, LcTagAttributes *attributes)
{
    const std::vector<void *> verts = Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    const std::vector<void *> polys = Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    std::vector<std::pair<void *, LtNat32>> at;
    at.reserve(verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        at.emplace_back(verts[i], static_cast<LtNat32>(i));
    std::sort(at.begin(), at.end());
    std::vector<LtNat32> counts, corners;
    for (void *polygon : polys) {
        // The ring is held by its last node: the first corner follows it.
        RlGenericReference *ring = RlPolygonRing(p, polygon), *first = ring ? ring->next : nullptr,
                           *n = first;
        LtNat32 c = 0;
        while (n) {
            auto found = std::lower_bound(at.begin(), at.end(), std::make_pair(n->data, LtNat32(0)));
            // A corner on no vertex of the ring cannot be named.
            if (found == at.end() || found->first != n->data)
                return kDamaged;
            corners.push_back(found->second);
            ++c;
            n = n->next;
            if (n == first)
                break;
        }
        counts.push_back(c);
    }
    LtStatus status = SetCount(attributes, 1, polys.size());
    if (status & 2)
        return status;
    status |= RlArchiveWriterBeginElement(writer, kPolysTag, attributes);
    if (t_write.entities && t_write.prim == p) {
        const std::vector<void *> edges = Chain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
        const std::unordered_set<void *> edgeSet(edges.begin(), edges.end());
        WriteState state = t_write;
        state.edges = &edgeSet;
        WriteScope scope(state);
        if (!(status & 2))
            status |= WriteReferences(writer, kPolyTag, polys);
    } else if (!(status & 2)) {
        status |= WriteWords(writer, counts) | WriteWords(writer, corners);
    }
    if (!(status & 2))
        status |= WriteLists(p, polys, ArchiveList(2), writer);
    return status | RlArchiveWriterEndElement(writer, kPolysTag);
}

constexpr LtNat32 kNone = 0xFFFFFFFF;

// Positions of entities in their rings, and of vertex reference nodes as
// polygon and corner.
struct Positions
{
    std::unordered_map<void *, LtNat32> polygon, edge;
    std::unordered_map<void *, std::pair<LtNat32, LtNat32>> node;

    static LtNat32 Of(const std::unordered_map<void *, LtNat32> &m, void *object)
    {
        auto found = m.find(object);
        return found == m.end() ? kNone : found->second;
    }
};

LtStatus EdgesWrite(LcWriter *writer, LtPrimitive p, LcTagAttributes *attributes)
{
    const std::vector<void *> polys = Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    const std::vector<void *> edges = Chain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
    Positions at;
    for (size_t i = 0; i < polys.size(); ++i) {
        at.polygon[polys[i]] = static_cast<LtNat32>(i);
        RlGenericReference *ring = RlPolygonRing(p, polys[i]), *first = ring ? ring->next : nullptr;
        LtNat32 k = 0;
        for (RlGenericReference *n = first; n; n = n->next) {
            at.node[n] = {static_cast<LtNat32>(i), k++};
            if (n->next == first)
                break;
        }
    }
    for (size_t i = 0; i < edges.size(); ++i)
        at.edge[edges[i]] = static_cast<LtNat32>(i);
    std::vector<LtNat32> starts, sides, leads, polyEdges;
    for (void *e : edges) {
        if (Written(p, LI_PROP_EDGE_VREFS)) {
            auto found = at.node.find(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            starts.push_back(found == at.node.end() ? kNone : found->second.first);
            starts.push_back(found == at.node.end() ? kNone : found->second.second);
        }
        if (Written(p, LI_PROP_EDGE_POLYS))
            for (LtNat32 side = 0; side < 2; ++side)
                sides.push_back(Positions::Of(at.polygon, RlModelLink(p, e, LI_PROP_EDGE_POLYS, side)));
        if (Written(p, LI_PROP_EDGE_EDGES))
            for (LtNat32 side = 0; side < 2; ++side)
                leads.push_back(Positions::Of(at.edge, RlModelLink(p, e, LI_PROP_EDGE_EDGES, side)));
    }
    if (Written(p, LI_PROP_POLY_EDGES))
        for (void *polygon : polys)
            polyEdges.push_back(Positions::Of(at.edge, RlModelLink(p, polygon, LI_PROP_POLY_EDGES)));
    LtStatus status = SetCount(attributes, 1, edges.size());
    if (status & 2)
        return status;
    status |= RlArchiveWriterBeginElement(writer, kEdgesTag, attributes);
    if (t_write.entities && t_write.prim == p) {
        const std::unordered_set<void *> edgeSet(edges.begin(), edges.end());
        WriteState state = t_write;
        state.edges = &edgeSet;
        WriteScope scope(state);
        if (!(status & 2))
            status |= WriteReferences(writer, kEdgeTag, edges);
        if (!(status & 2))
            status |= WriteLists(p, edges, ArchiveList(3), writer);
        return status | RlArchiveWriterEndElement(writer, kEdgesTag);
    }
    if (!(status & 2) && Written(p, LI_PROP_EDGE_VREFS))
        status |= WriteWords(writer, starts);
    if (!(status & 2) && Written(p, LI_PROP_EDGE_POLYS))
        status |= WriteWords(writer, sides);
    if (!(status & 2) && Written(p, LI_PROP_EDGE_EDGES))
        status |= WriteWords(writer, leads);
    if (!(status & 2) && Written(p, LI_PROP_POLY_EDGES))
        status |= WriteWords(writer, polyEdges);
    if (!(status & 2))
        status |= WriteLists(p, edges, ArchiveList(3), writer);
    return status | RlArchiveWriterEndElement(writer, kEdgesTag);
}

LtStatus PrimRecordWrite(LcWriter *writer, LtPrimitive p, LcTagAttributes *attributes)
{
    LtNat32 flags = p->flags;
    if (!Written(p, LI_PROP_PRIM_EDGES))
        flags &= ~LtNat32(kRlPrimEdgesBuilt);
    if (!Written(p, LI_PROP_PRIM_RETAINED))
        flags &= ~LtNat32(0x2000);
    std::vector<LtNat32> props;
    for (LtNat32 kind = 1; kind <= 4; ++kind)
        for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
            const LtNat32 id = kind << 8 | index;
            if (Holds(p->contents, id) && Written(p, id))
                props.push_back(id);
        }
    const LtData flagWord = RlDataNat32(flags, LtTypeBitfield);
    LtData list{};
    list.type = kNat32ArrayType;
    if (LtStatus refused = RlPrimitiveArchiveCount(props.size(), &list.value.arr.count))
        return refused;
    list.value.arr.elements = props.data();
    const LtNat32 archiveFlags = ArchiveFlags();
    const bool data = archiveFlags & kWriteData;
    LtStatus status = 0;
    if (data) {
        status |= RlArchiveAttributeSet(attributes, 1, &flagWord, 0);
        status |= RlArchiveAttributeSet(attributes, 2, &list, 0);
    }
    status |= RlArchiveWriterBeginElement(writer, kPrimTag, attributes);
    WriteScope scope(WriteState{p, data && EntityForm(writer, p), nullptr});
    if (data && !(status & 2))
        status |= RlArchiveWriteByTagCode(kPropsTag, writer, 0, 0, p);
    if (data && !(status & 2) && Written(p, LI_PROP_PRIM_VERTS))
        status |= RlArchiveWriteByTagCode(kVertsTag, writer, 0, 0, p);
    if (data && !(status & 2) && Written(p, LI_PROP_PRIM_POLYS))
        status |= RlArchiveWriteByTagCode(kPolysTag, writer, 0, 0, p);
    if (data && !(status & 2) && Written(p, LI_PROP_PRIM_EDGES))
        status |= RlArchiveWriteByTagCode(kEdgesTag, writer, 0, 0, p);
    // The reference form: a record with data refers to itself when its
    // element carries the primitive's number (a record without one has no
    // number to name); a record without data is only the reference, back
    // to the primitive's record or ahead to one written later.
    if ((archiveFlags & kWriteReferences) && !(status & 2) && (!data || RlArchiveWriterNumbered(writer, p)))
        status |= RlArchiveWriteForwardReference(writer, kPrimTag, 0, p);
    return status | RlArchiveWriterEndElement(writer, kPrimTag);
}


LtStatus ProxyRecordWrite(LtPrimitive p, void *writer)
{
    return RlArchiveWriteByTagCode(kPrimTag, static_cast<LcWriter *>(writer), 0, 0, p);
}

// A top-level primitive goes as a proxy standing for it when the
// archive-write flags ask for that (the proxy path decides); everything
// it writes, the proxy's own record with it, is nested.
LtStatus PrimWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto p = static_cast<LtPrimitive>(value);
    if (!p || !attributes)
        return kDamaged;
    LtBoolean handled = 0;
    LtStatus status = 0;
    ++t_primDepth;
    if (t_primDepth == 1)
        status = RlProxyArchiveWritePrimitive(p, 0, ProxyRecordWrite, writer, &handled);
    if (!handled)
        status |= PrimRecordWrite(writer, p, attributes);
    --t_primDepth;
    return status;
}

// ---- Reading -----------------------------------------------------------------

// A reference an entity record or a ring record holds: to the element
// read (its value), ahead to one not read yet (its number), or none (a
// "Null" standing for an absent link).
struct Link
{
    int32_t code = -1;
    void *value = nullptr;
    LtNat32 number = 0;
    bool forward = false;
    // Set for a reference by number (ahead or back), clear for a value a
    // record inside handed up.
    bool byNumber = false;
};

// A link of a primitive read that names a record not read yet: the
// primitive's next or parent, or a node of a ring it keeps.
struct PendingLink
{
    LtPrimitive holder = nullptr;
    LtNat32 key = 0;
    LtNat32 id = 0;
    LtNat32 number = 0;
    RlGenericReference *node = nullptr;
};

// The rings read from "PrimRef" records that only name their members (the
// members belong to others): with the nodes that name records to come and
// those records' numbers, until a primitive takes the ring.
typedef std::vector<std::pair<RlGenericReference *, LtNat32>> AheadNodes;
thread_local std::unordered_map<RlGenericReference *, AheadNodes> t_ringsOfLinks;

void DestroyRing(RlGenericReference *ring);

bool EntityCode(int32_t code)
{
    return code == int32_t(kVertTag) || code == int32_t(kPolyTag) || code == int32_t(kEdgeTag) ||
           code == int32_t(kVrefTag) || code == int32_t(kEdgePolysTag) || code == int32_t(kEdgeEdgesTag);
}

Link LinkOf(const RlArchiveValue &record)
{
    Link l;
    l.code = record.code;
    l.forward = record.flags & RlArchiveValue::kForward;
    l.value = l.forward ? nullptr : record.value;
    l.number = record.number;
    l.byNumber = record.flags & RlArchiveValue::kFromReference;
    return l;
}

bool Absent(const Link &l)
{
    return !l.forward && !l.value;
}

// What an entity record read stands for until its "Prim" ends: the
// references its body holds, in order. The entities are made only then,
// when every record the rings name has been read.
struct Stub
{
    LtNat32 tag = 0;
    // The number the record was shared under (-1 for none).
    int64_t number = -1;
    // The references, kept in order in the context's links.
    size_t first = 0;
    LtNat32 count = 0;
    // Set when the record has been read whole and its body fits it.
    bool done = false;
    // Set once the "Prim" has made the stub's entity (entity may stay null
    // while the ring it belongs to is being made).
    bool made = false;
    void *entity = nullptr;
    // The walk of a polygon's ring of nodes that last passed the stub.
    LtNat32 walk = 0;
};

// The stubs of one "Prim" record, made in blocks that double in size. A
// mesh has a stub per vertex, polygon and reference, so no table entry is
// kept per stub: whether a reference names one of them is answered by the
// blocks' address ranges, a handful of comparisons. A stub never moves.
class StubStore
{
public:
    // A fresh stub, or null without memory.
    Stub *Make()
    {
        if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().size) {
            const size_t size = m_blocks.empty() ? kFirstBlock : 2 * m_blocks.back().size;
            Block block;
            block.stubs.reset(new (std::nothrow) Stub[size]);
            if (!block.stubs)
                return nullptr;
            block.size = size;
            m_blocks.push_back(std::move(block));
        }
        Block &last = m_blocks.back();
        return &last.stubs[last.used++];
    }

    // Whether v is the address of a stub made here. The address may be
    // anything a damaged archive shared under an entity's code (also a
    // stub of a "Prim" already gone), so it is compared, never followed.
    // The largest block, holding half the stubs, is tried first.
    bool Holds(const void *v) const
    {
        const auto at = reinterpret_cast<uintptr_t>(v);
        for (size_t i = m_blocks.size(); i-- > 0;) {
            const auto start = reinterpret_cast<uintptr_t>(m_blocks[i].stubs.get());
            if (at >= start && at < start + m_blocks[i].used * sizeof(Stub))
                return (at - start) % sizeof(Stub) == 0;
        }
        return false;
    }

private:
    static constexpr size_t kFirstBlock = 64;
    struct Block
    {
        std::unique_ptr<Stub[]> stubs;
        size_t size = 0, used = 0;
    };
    std::vector<Block> m_blocks;
};

// A stub's references, in order.
typedef std::span<const Link> Links;

// The entity records read inside one "Prim" record: the stubs it owns,
// and the props list the records' bodies are matched with, with the kinds
// of reference a polygon's and an edge's body hold under that list.
struct ReadContext
{
    std::unordered_set<LtNat32> listed;
    StubStore stubs;
    // The references of every stub, one stub's after another's.
    std::vector<Link> links;
    std::vector<LtNat32> polyKinds, edgeKinds;
    bool Lists(LtNat32 id) const { return listed.count(id) != 0; }
    Links Items(const Stub &s) const { return {links.data() + s.first, s.count}; }
};

// The context of the nearest "Prim" record around the element.
ReadContext *ContextOf(LcElementFrame *element)
{
    for (LcElementFrame *f = RlArchiveElementGetParent(element); f; f = RlArchiveElementGetParent(f))
        if (RlArchiveElementGetTagCode(f) == int32_t(kPrimTag))
            return reinterpret_cast<ReadContext *>(RlArchiveElementGetUserData(f));
    return nullptr;
}

// An entity record is read only inside a "Prim" record; elsewhere it
// names nothing of a primitive and is passed over. Its stub is entered at
// once, so that references inside the record (a ring of nodes that leads
// back to it) find it.
LtStatus EntityBegin(LcElementFrame *element)
{
    ReadContext *context = ContextOf(element);
    if (!context) {
        RlArchiveElementSetFlags(element, LcElementFrame::kSkip);
        return 0;
    }
    Stub *s = context->stubs.Make();
    if (!s)
        return kNoMemory;
    s->tag = static_cast<LtNat32>(RlArchiveElementGetTagCode(element));
    s->number = RlArchiveElementGetNumber(element);
    RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(s));
    const LtStatus shared = RlArchiveElementShareNow(element, static_cast<int32_t>(s->tag), s);
    return shared == 0x20000000 ? 0 : shared;
}

// The kinds of reference a record's body holds, in order, for the
// properties of the props list it writes.
std::vector<LtNat32> ListedKinds(const ReadContext &context, LtNat32 tag)
{
    std::vector<LtNat32> kinds;
    if (tag == kPolyTag) {
        if (context.Lists(LI_PROP_POLY_VREFS))
            kinds.push_back(kVrefTag);
        if (context.Lists(LI_PROP_POLY_EDGES) && context.Lists(LI_PROP_PRIM_EDGES))
            kinds.push_back(kEdgeTag);
    } else if (tag == kEdgeTag) {
        if (context.Lists(LI_PROP_EDGE_VREFS))
            kinds.push_back(kVrefTag);
        if (context.Lists(LI_PROP_EDGE_POLYS))
            kinds.push_back(kEdgePolysTag);
        if (context.Lists(LI_PROP_EDGE_EDGES))
            kinds.push_back(kEdgeEdgesTag);
    }
    return kinds;
}

// The kinds of a polygon's or an edge's body, as the record's props list
// settled them when the record began.
const std::vector<LtNat32> &BodyKinds(const ReadContext &context, LtNat32 tag)
{
    static const std::vector<LtNat32> none;
    return tag == kPolyTag ? context.polyKinds : tag == kEdgeTag ? context.edgeKinds : none;
}

// Whether the body fits its record: each reference matched in order with
// the next property the record writes, none left over; a node of a ring
// names its successor and its vertex, a whole ring its vertices; a pair
// holds at most two links of its kind.
LtStatus CheckBody(const ReadContext &context, const Stub &s)
{
    const Links items = context.Items(s);
    switch (s.tag) {
    case kVertTag:
        return items.empty() ? 0 : kDamaged;
    case kVrefTag:
        if (context.Lists(LI_PROP_EDGE_VREFS))
            return items.size() == 2 && items[0].code == int32_t(kVrefTag) && !Absent(items[0]) &&
                           items[1].code == int32_t(kVertTag) && !Absent(items[1])
                       ? 0
                       : kDamaged;
        if (items.empty())
            return kDamaged;
        for (const Link &l : items)
            if (l.code != int32_t(kVertTag) || Absent(l))
                return kDamaged;
        return 0;
    case kEdgePolysTag:
    case kEdgeEdgesTag: {
        const int32_t kind = int32_t(s.tag == kEdgePolysTag ? kPolyTag : kEdgeTag);
        if (items.size() > 2)
            return kDamaged;
        for (const Link &l : items)
            if (l.code != kind)
                return kDamaged;
        return 0;
    }
    default: {
        const std::vector<LtNat32> &kinds = BodyKinds(context, s.tag);
        if (items.size() > kinds.size())
            return kDamaged;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].code != int32_t(kinds[i]))
                return kDamaged;
        return 0;
    }
    }
}

LtStatus EntityEnd(LcElementFrame *element, LtStatus status)
{
    auto *s = reinterpret_cast<Stub *>(RlArchiveElementGetUserData(element));
    RlArchiveElementSetUserData(element, 0);
    ReadContext *context = ContextOf(element);
    if (!s || !context || (status & 2))
        return status;
    LcValueRing *values = RlArchiveElementGetValues(element);
    s->first = context->links.size();
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next) {
        if (n->record.code == -1)
            continue;
        // A value of any other kind belongs to no link of the entity.
        if (!EntityCode(n->record.code) || s->count == std::numeric_limits<LtNat32>::max())
            return status | kDamaged;
        context->links.push_back(LinkOf(n->record));
        ++s->count;
        // The link is the stub's now: the reference is not left behind as
        // content nothing took.
        LcValueRing::FreeValue(n->record);
    }
    if (LtStatus check = CheckBody(*context, *s))
        return status | check;
    s->done = true;
    return status | RlArchiveElementReturnValue(element, s);
}

// The stubs belong to the "Prim" record's context, which frees them.
void EntityFree(RlArchiveValue *record)
{
    if (record)
        record->value = nullptr;
}

// The stub a reference names, when it is one of this context's of the
// tag wanted: a reference into another primitive's records, or to one of
// another tag, names nothing here.
Stub *Named(const ReadContext &context, LcElementFrame *element, const Link &l, LtNat32 tag)
{
    if (l.code != int32_t(tag))
        return nullptr;
    void *v = l.value;
    if (l.forward) {
        RlArchiveValue record;
        record.code = l.code;
        record.flags = RlArchiveValue::kFromReference | RlArchiveValue::kForward;
        record.number = l.number;
        v = RlArchiveElementResolve(element, &record);
    }
    if (!context.stubs.Holds(v))
        return nullptr;
    // The archive's table still holds the stubs of a "Prim" read before,
    // and one of this record's may sit where such a stub was: a reference
    // names a stub of this record only when the numbers agree too.
    auto *s = static_cast<Stub *>(v);
    if (l.byNumber && s->number != int64_t{l.number})
        return nullptr;
    return s->tag == tag && s->done ? s : nullptr;
}

// The entities made for the stubs of a "Prim" record.
struct Entities
{
    const ReadContext &context;
    LcElementFrame *element;
    // Each polygon's loop edge, linked once the edges are made.
    std::vector<std::pair<void *, Link>> polyEdges;
    // The number of the last walk of a polygon's ring of nodes.
    LtNat32 walks = 0;
};

// What a ring record hands up to its "Prim": the count and the arrays of
// its body in order, taken over from the archive's values.
struct RingData
{
    LtNat32 count = 0;
    // "PrimVerts": the number of (vertex, covert) pairs its first array holds.
    LtNat32 coverts = 0;
    std::vector<std::vector<LtNat32>> words;
    std::vector<std::vector<double>> reals;
    // The body's arrays in order: false a word array, true a real array.
    std::vector<bool> order;
    // The entity records the ring names, in ring order (none in the form
    // that names entities by position).
    std::vector<Link> items;
    // In "PrimProps": the positions in order that an empty "NoProp" holds,
    // the position of the "ProcClass" record, and what that record read.
    std::vector<bool> none;
    std::vector<bool> proc;
    ProcClassRead *procClass = nullptr;
    // The values for properties with archive hooks, each position's index
    // into them (-1 for other positions); one a hook did not take is freed
    // with the data.
    std::vector<RlArchiveValue> hooked;
    std::vector<int> hook;
    // The links to primitives (next, parent) with their positions.
    std::vector<std::pair<size_t, Link>> links;
    // The rings of primitives (members, ancestors, retained) with their
    // positions; one no primitive took goes with the data.
    std::vector<std::pair<size_t, RlGenericReference *>> rings;
    RingData() = default;
    RingData(const RingData &) = delete;
    RingData &operator=(const RingData &) = delete;
    ~RingData()
    {
        delete procClass;
        for (RlArchiveValue &v : hooked)
            LcValueRing::FreeValue(v);
        for (auto &r : rings)
            DestroyRing(r.second);
    }
};

LtStatus RingEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    const LtData *count = RlArchiveElementGetAttribute(element, 1, 1);
    if (!count || count->type != LtTypeNat32)
        return kDamaged;
    auto *data = new (std::nothrow) RingData;
    if (!data)
        return kNoMemory;
    data->count = count->value.n32;
    if (RlArchiveElementGetTagCode(element) == static_cast<int32_t>(kVertsTag)) {
        const LtData *coverts = RlArchiveElementGetAttribute(element, 2, 1);
        if (coverts && coverts->type != LtTypeNat32) {
            delete data;
            return kDamaged;
        }
        data->coverts = coverts ? coverts->value.n32 : 0;
    }
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        if (n->record.code == -1)
            continue;
        if (EntityCode(n->record.code)) {
            data->items.push_back(LinkOf(n->record));
            LcValueRing::FreeValue(n->record);
            continue;
        }
        const auto *v = static_cast<const LtData *>(n->record.value);
        if (!v)
            continue;
        if (n->record.code == static_cast<int32_t>(kNat32ArrayTag) && v->type == kNat32ArrayType) {
            const auto *e = static_cast<const LtNat32 *>(v->value.arr.elements);
            data->words.emplace_back(e, e + (e ? v->value.arr.count : 0));
            data->order.push_back(false);
        } else if (n->record.code == static_cast<int32_t>(kDoubleArrayTag) && v->type == kDoubleArrayType) {
            const auto *e = static_cast<const double *>(v->value.arr.elements);
            data->reals.emplace_back(e, e + (e ? v->value.arr.count : 0));
            data->order.push_back(true);
        } else {
            // A value of any other kind belongs to no property of the ring.
            delete data;
            return kDamaged;
        }
        LcValueRing::FreeValue(n->record);
    }
    // Every array covers the ring, so a count above the values the body
    // holds is false, and one without values may not make more entities
    // than a small ring has: a few bytes never ask for millions of them.
    size_t values = data->items.size();
    for (const auto &w : data->words)
        values += w.size();
    for (const auto &r : data->reals)
        values += r.size();
    if (data->count > std::max<size_t>(values, kMostWithoutValues)) {
        delete data;
        return kDamaged;
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, data)) {
        delete data;
        return given;
    }
    return 0;
}

void RingFree(RlArchiveValue *record)
{
    if (record && record->value)
        delete static_cast<RingData *>(record->value);
    if (record)
        record->value = nullptr;
}

bool Shared(const RlArchiveValue &record);
void *PrimShare(RlArchiveValue *record);
void PrimFree(RlArchiveValue *record);

// "PrimProps": its values in order, with the places "NoProp" records hold.
LtStatus PropsEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *data = new (std::nothrow) RingData;
    if (!data)
        return kNoMemory;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        const int32_t code = n->record.code;
        if (code == -1)
            continue;
        const bool array =
            code == static_cast<int32_t>(kNat32ArrayTag) || code == static_cast<int32_t>(kDoubleArrayTag);
        if (code == static_cast<int32_t>(kPrimTag) && (n->record.flags & RlArchiveValue::kFromReference)) {
            // A link to a primitive: the record read before (the reader's
            // table holds it while reading goes on) or the number of one
            // to come. The link holds no primitive, so the record's hold
            // goes back.
            data->links.emplace_back(data->none.size(), LinkOf(n->record));
            LcValueRing::FreeValue(n->record);
            n->record = RlArchiveValue{};
            data->hook.push_back(-1);
            data->none.push_back(false);
            data->proc.push_back(false);
            continue;
        }
        if (code == static_cast<int32_t>(kPrimRefTag)) {
            // A ring the primitive keeps; one shared with another holder is
            // not this primitive's to take.
            if (Shared(n->record) || !n->record.value) {
                delete data;
                return kDamaged;
            }
            data->rings.emplace_back(data->none.size(), static_cast<RlGenericReference *>(n->record.value));
            n->record = RlArchiveValue{};
            data->hook.push_back(-1);
            data->none.push_back(false);
            data->proc.push_back(false);
            continue;
        }
        if (!array && code != static_cast<int32_t>(kNoPropTag) &&
            code != static_cast<int32_t>(kProcClassTag)) {
            // The value of a property with archive hooks (an empty value
            // for none); one the reader's table of shared objects owns is
            // not the primitive's to take.
            if (n->record.flags & RlArchiveValue::kTableOwned) {
                delete data;
                return kDamaged;
            }
            data->hook.push_back(static_cast<int>(data->hooked.size()));
            data->hooked.push_back(n->record);
            n->record = RlArchiveValue{};
            data->none.push_back(false);
            data->proc.push_back(false);
            continue;
        }
        if (!n->record.value)
            continue;
        data->hook.push_back(-1);
        if (code == static_cast<int32_t>(kNoPropTag)) {
            data->none.push_back(true);
            data->proc.push_back(false);
            n->record = RlArchiveValue{};
            continue;
        }
        if (n->record.code == static_cast<int32_t>(kProcClassTag)) {
            // A primitive has one class, and a class read shared with
            // another holder is not this primitive's to take.
            if (data->procClass || Shared(n->record)) {
                delete data;
                return kDamaged;
            }
            data->procClass = static_cast<ProcClassRead *>(n->record.value);
            n->record = RlArchiveValue{};
            data->none.push_back(false);
            data->proc.push_back(true);
            continue;
        }
        const auto *v = static_cast<const LtData *>(n->record.value);
        if (n->record.code == static_cast<int32_t>(kNat32ArrayTag) && v->type == kNat32ArrayType) {
            const auto *e = static_cast<const LtNat32 *>(v->value.arr.elements);
            data->words.emplace_back(e, e + (e ? v->value.arr.count : 0));
            data->order.push_back(false);
        } else if (n->record.code == static_cast<int32_t>(kDoubleArrayTag) && v->type == kDoubleArrayType) {
            const auto *e = static_cast<const double *>(v->value.arr.elements);
            data->reals.emplace_back(e, e + (e ? v->value.arr.count : 0));
            data->order.push_back(true);
        } else {
            // A value of any other kind pairs with no property.
            delete data;
            return kDamaged;
        }
        data->none.push_back(false);
        data->proc.push_back(false);
        LcValueRing::FreeValue(n->record);
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, data)) {
        delete data;
        return given;
    }
    return 0;
}

// The class read for the primitive, and the data its reader made when the
// primitive lists a place for it (a property the layout lacks would move
// the records being read). A class of no registered name reads nothing.
LtStatus ClassSet(LtPrimitive p, ProcClassRead &read)
{
    if (!read.procClass)
        return 0;
    const LtData c = RlDataPointer(read.procClass);
    if (!RlModelStores(p, LI_PROP_PRIM_PROCCLASS))
        return kDamaged;
    LtStatus status = RlModelSetValue(p, kRlPrim, &p->record, LI_PROP_PRIM_PROCCLASS, &c);
    if (!(status & 2) && read.data && RlModelStores(p, LI_PROP_PRIM_PROCDATA)) {
        const LtData d = RlDataPointer(read.data);
        status |= RlModelSetValue(p, kRlPrim, &p->record, LI_PROP_PRIM_PROCDATA, &d);
        if (!(status & 2))
            read.data = nullptr;
    }
    return status & 2 ? status : 0;
}

// A link read: stored through the model's setter, as a link of the
// primitive that holds no primitive.
LtStatus SetPrimLink(LtPrimitive p, LtNat32 id, LtPrimitive q)
{
    LtData link{};
    link.type = LtTypeGenericPtr;
    link.value.ptr = q;
    return RlModelSetValue(p, kRlPrim, &p->record, id, &link) & 2 ? kDamaged : 0;
}

// Links read ahead of the primitive they name are resolved when the
// outermost record of primitives ("Prim" or "PrimRef") ends; the links of
// records read inside it wait here until then. A primitive that goes
// before that takes its links with it.
thread_local std::vector<PendingLink> t_pending;

void DropPending(LtPrimitive p)
{
    t_pending.erase(std::remove_if(t_pending.begin(), t_pending.end(),
                                   [p](const PendingLink &l) { return l.holder == p; }),
                    t_pending.end());
}

// Whether no record of primitives holds the element.
bool Outermost(LcElementFrame *element)
{
    for (LcElementFrame *f = RlArchiveElementGetParent(element); f; f = RlArchiveElementGetParent(f)) {
        const int32_t code = RlArchiveElementGetTagCode(f);
        if (code == int32_t(kPrimTag) || code == int32_t(kPrimRefTag))
            return false;
    }
    return true;
}

// Resolves the links waiting (with those given) once the outermost record
// ends: each must name a "Prim" record read by then. The list is emptied.
LtStatus ResolvePending(LcElementFrame *element, std::vector<PendingLink> &more)
{
    std::vector<PendingLink> all;
    all.swap(t_pending);
    all.insert(all.end(), more.begin(), more.end());
    more.clear();
    LtStatus status = 0;
    for (const PendingLink &l : all) {
        // A holder that went (its key names it no longer) is passed over.
        if (RlGeomKeyFind(l.key, kRlKeyPrimitive) != l.holder)
            continue;
        RlArchiveValue record;
        record.code = static_cast<int32_t>(kPrimTag);
        record.flags = RlArchiveValue::kFromReference | RlArchiveValue::kForward;
        record.number = l.number;
        auto *q = static_cast<LtPrimitive>(RlArchiveElementResolve(element, &record));
        if (!q)
            status |= kDamaged;
        else if (l.node)
            l.node->data = q;
        else
            status |= SetPrimLink(l.holder, l.id, q);
    }
    return status;
}

// A ring read for one of the rings the primitive keeps: the retained ring
// with the primitives it owns (each carrying the mark its release frees),
// the members and the owned ancestors as a ring naming primitives of
// others. The primitive takes the ring (ring is cleared); the nodes that
// name records to come wait with the links.
LtStatus RingSet(LtPrimitive p, LtNat32 id, RlGenericReference *&ring, std::vector<PendingLink> &pending)
{
    auto named = t_ringsOfLinks.find(ring);
    const bool links = named != t_ringsOfLinks.end();
    if (!RingLinkId(id) || !RlModelStores(p, id) || links != (id != LI_PROP_PRIM_RETAINED) ||
        (id == LI_PROP_PRIM_ANCESTORS && !(p->flags & kOwnsAncestors)))
        return kDamaged;
    if (!links) {
        const LtNat32 mark = MadeMark();
        for (void *m : RingMembers(ring))
            if (!m || !(static_cast<LtPrimitive>(m)->flags & mark))
                return kDamaged;
    }
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = ring;
    if (RlModelSetValue(p, kRlPrim, &p->record, id, &value) & 2)
        return kDamaged;
    if (links) {
        for (const auto &[node, number] : named->second)
            pending.push_back(PendingLink{p, p->selfKey, id, number, node});
        t_ringsOfLinks.erase(named);
    }
    ring = nullptr;
    return 0;
}

// Pairs the "PrimProps" values with the listed primitive properties in
// list order; a "NoProp" place keeps the property's first value, and a
// hooked value goes to the read hook of the property at its place.
LtStatus ReadProps(LtPrimitive p, RingData &data, const std::vector<LtNat32> &ids, LcElementFrame *element,
                   std::vector<PendingLink> &pending)
{
    if (data.none.size() > ids.size())
        return kDamaged;
    size_t word = 0, real = 0, link = 0, ring = 0;
    for (size_t i = 0; i < data.none.size(); ++i) {
        if (data.none[i])
            continue;
        if (ring < data.rings.size() && data.rings[ring].first == i) {
            if (LtStatus set = RingSet(p, ids[i], data.rings[ring++].second, pending))
                return set;
            continue;
        }
        if (link < data.links.size() && data.links[link].first == i) {
            const Link &l = data.links[link++].second;
            if (!PrimLinkId(ids[i]) || !RlModelStores(p, ids[i]))
                return kDamaged;
            if (!l.forward) {
                if (!l.value)
                    return kDamaged;
                if (LtStatus set = SetPrimLink(p, ids[i], static_cast<LtPrimitive>(l.value)))
                    return set;
                continue;
            }
            const int64_t own = RlArchiveElementGetNumber(element);
            if (own != -1 && l.number == LtNat32(own)) {
                if (LtStatus set = SetPrimLink(p, ids[i], p))
                    return set;
                continue;
            }
            pending.push_back(PendingLink{p, p->selfKey, ids[i], l.number});
            continue;
        }
        if (data.hook[i] >= 0) {
            ArchiveReadHook read = ReadHook(ids[i]);
            if (!read || !RlModelStores(p, ids[i]))
                return kDamaged;
            RlArchiveValue &value = data.hooked[static_cast<size_t>(data.hook[i])];
            if (!value.value)
                continue;
            if (LtStatus given = read(p, &value); given & 2)
                return given;
            continue;
        }
        if (data.proc[i]) {
            if (ids[i] != LI_PROP_PRIM_PROCCLASS)
                return kDamaged;
            if (LtStatus set = ClassSet(p, *data.procClass))
                return set;
            continue;
        }
        LtNat32 count = 0;
        const int form = ArrayForm(ids[i], &count);
        const bool isReal = data.order[word + real];
        unsigned char *place = RlModelPlace(p, p->record, ids[i]);
        if (!form || isReal != (form == 2) || !place)
            return kDamaged;
        if (isReal) {
            const std::vector<double> &r = data.reals[real++];
            if (r.size() != count)
                return kDamaged;
            std::memcpy(place, r.data(), 8 * count);
        } else {
            const std::vector<LtNat32> &w = data.words[word++];
            if (w.size() != count)
                return kDamaged;
            std::memcpy(place, w.data(), 4 * count);
        }
    }
    return 0;
}

// A value the record may own: one that the reader's table of shared
// objects holds too is not the record's to take.
bool Shared(const RlArchiveValue &record)
{
    return record.flags &
           (RlArchiveValue::kShared | RlArchiveValue::kTableOwned | RlArchiveValue::kFromReference);
}

// Takes the ring record's data; a ring shared with another holder belongs
// to no one primitive, so it fails the record.
RingData *TakeRing(LcElementFrame *element, LtNat32 code, LtStatus *status)
{
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next)
        if (n->record.code == static_cast<int32_t>(code) && n->record.value) {
            if (Shared(n->record)) {
                *status |= kDamaged;
                return nullptr;
            }
            auto *data = static_cast<RingData *>(n->record.value);
            n->record = RlArchiveValue{};
            return data;
        }
    return nullptr;
}

// A ring of no entities has only empty arrays, and the text form reads an
// empty array as no value at all: such a ring may hold any number of them.
bool EmptyRing(const RingData &data)
{
    if (data.count != 0 || !data.items.empty())
        return false;
    for (const auto &w : data.words)
        if (!w.empty())
            return false;
    for (const auto &r : data.reals)
        if (!r.empty())
            return false;
    return true;
}

// Copies the ring's arrays, after the first `skip` word arrays, into the
// properties of the archive list that the props list names and the
// primitive stores, in list order.
LtStatus ReadLists(LtPrimitive p, const std::vector<void *> &entities, const std::vector<LtNat32> &list,
                   const RingData &data, size_t skip, const std::unordered_set<LtNat32> &listed)
{
    size_t word = skip, real = 0, at = skip;
    for (size_t i = 0; i < list.size(); ++i) {
        LtNat32 count = 0;
        const int form = ArrayForm(list[i], &count);
        if (!form || !listed.count(list[i]) || !RlModelStores(p, list[i]))
            continue;
        if (at >= data.order.size() || data.order[at] != (form == 2))
            return kDamaged;
        ++at;
        const size_t want = entities.size() * count;
        if (form == 1) {
            const std::vector<LtNat32> &w = data.words[word++];
            if (w.size() != want)
                return kDamaged;
            for (size_t e = 0; e < entities.size(); ++e)
                if (unsigned char *place = RlModelPlace(p, entities[e], list[i]))
                    std::memcpy(place, w.data() + e * count, 4 * count);
        } else {
            const std::vector<double> &r = data.reals[real++];
            if (r.size() != want)
                return kDamaged;
            for (size_t e = 0; e < entities.size(); ++e)
                if (unsigned char *place = RlModelPlace(p, entities[e], list[i]))
                    std::memcpy(place, r.data() + e * count, 8 * count);
        }
    }
    // Arrays the lists do not account for are no part of this primitive.
    return at == data.order.size() ? 0 : kDamaged;
}

LtStatus ReadVerts(LtPrimitive p, const RingData &data, std::vector<void *> &verts,
                   const std::unordered_set<LtNat32> &listed, Entities &made)
{
    if (EmptyRing(data))
        return data.coverts ? kDamaged : 0;
    // Named by "Vert" records: one each, the count theirs.
    if (!data.items.empty() && data.items.size() != data.count)
        return kDamaged;
    for (const Link &l : data.items) {
        Stub *s = Named(made.context, made.element, l, kVertTag);
        if (!s || s->made)
            return kDamaged;
        s->made = true;
    }
    for (LtNat32 i = 0; i < data.count; ++i) {
        void *v = LiVertexCreate(p);
        if (!v)
            return kNoMemory;
        verts.push_back(v);
        if (!data.items.empty())
            Named(made.context, made.element, data.items[i], kVertTag)->entity = v;
    }
    if (!verts.empty()) {
        if (RlModelStores(p, LI_PROP_VERT_NEXT))
            for (size_t i = 0; i < verts.size(); ++i)
                if (!RlModelSetLink(p, verts[i], LI_PROP_VERT_NEXT, verts[(i + 1) % verts.size()]))
                    return kDamaged;
        if (!RlModelSetLink(p, p->record, LI_PROP_PRIM_VERTS, verts[0]))
            return kDamaged;
    }
    if (!data.coverts)
        return ReadLists(p, verts, ArchiveList(4), data, 0, listed);
    // The pairs name vertices of this ring, each standing for another;
    // a primitive that keeps no coverts has no place for them.
    if (data.order.empty() || data.order[0] || data.words[0].size() / 2 != data.coverts ||
        data.words[0].size() % 2 || !RlModelStores(p, LI_PROP_VERT_COVERT))
        return kDamaged;
    const std::vector<LtNat32> &pairs = data.words[0];
    for (size_t i = 0; i < pairs.size(); i += 2) {
        if (pairs[i] >= verts.size() || pairs[i + 1] >= verts.size())
            return kDamaged;
        if (!RlModelSetLink(p, verts[pairs[i]], LI_PROP_VERT_COVERT, verts[pairs[i + 1]]))
            return kNoMemory;
    }
    return ReadLists(p, verts, ArchiveList(4), data, 1, listed);
}

// The vertices of a polygon's ring of references in corner order, and
// for a ring read node by node its nodes: from the node after the one the
// polygon holds round to that one.
LtStatus RingCorners(Entities &made, Stub *held, std::vector<void *> &vertices, std::vector<Stub *> &nodes)
{
    const ReadContext &context = made.context;
    const auto vertexOf = [&](const Link &l) -> void * {
        const Stub *v = Named(context, made.element, l, kVertTag);
        return v && v->made ? v->entity : nullptr;
    };
    if (!context.Lists(LI_PROP_EDGE_VREFS)) {
        for (const Link &l : context.Items(*held)) {
            void *v = vertexOf(l);
            if (!v)
                return kDamaged;
            vertices.push_back(v);
        }
        return 0;
    }
    // Each node names its successor; the chain must come back to the held
    // node through nodes no other polygon holds.
    const LtNat32 walk = ++made.walks;
    Stub *n = held;
    do {
        n = Named(context, made.element, context.Items(*n)[0], kVrefTag);
        if (!n || n->walk == walk)
            return kDamaged;
        n->walk = walk;
        if (n->made)
            return kDamaged;
        void *v = vertexOf(context.Items(*n)[1]);
        if (!v)
            return kDamaged;
        vertices.push_back(v);
        nodes.push_back(n);
    } while (n != held);
    return 0;
}

// Polygons named by "Poly" records: each makes its ring of references
// from its "Vref" records; its loop edge is linked once edges are made.
LtStatus MakePolyEntities(LtPrimitive p, const RingData &data, std::vector<void *> &polys, Entities &made)
{
    if (data.items.size() != data.count)
        return kDamaged;
    // One polygon's corners at a time, in arrays kept from one to the next.
    std::vector<void *> vertices;
    std::vector<Stub *> nodes;
    for (const Link &l : data.items) {
        Stub *s = Named(made.context, made.element, l, kPolyTag);
        if (!s || s->made)
            return kDamaged;
        void *polygon = LiPolygonCreate(p);
        if (!polygon)
            return kNoMemory;
        polys.push_back(polygon);
        s->made = true;
        s->entity = polygon;
        const std::vector<LtNat32> &kinds = BodyKinds(made.context, kPolyTag);
        const Links items = made.context.Items(*s);
        for (size_t i = 0; i < items.size(); ++i) {
            const Link &item = items[i];
            if (kinds[i] == kEdgeTag) {
                if (!Absent(item))
                    made.polyEdges.emplace_back(polygon, item);
                continue;
            }
            if (Absent(item))
                continue;
            Stub *held = Named(made.context, made.element, item, kVrefTag);
            vertices.clear();
            nodes.clear();
            if (!held || held->made || RingCorners(made, held, vertices, nodes) || vertices.size() < 3)
                return kDamaged;
            LtReference *ring = nullptr;
            for (size_t k = 0; k < vertices.size(); ++k) {
                LtReference *node = LiVertexReferenceCreate(vertices[k]);
                if (!node) {
                    if (ring)
                        LiVertexReferenceDestroy(p, ring, 0);
                    return kNoMemory;
                }
                ring = LiVertexReferenceAppend(ring, node);
                if (k < nodes.size()) {
                    nodes[k]->made = true;
                    nodes[k]->entity = node;
                }
            }
            // The ring is held by its last node, the one the record named.
            held->made = true;
            held->entity = ring;
            if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring)) {
                LiVertexReferenceDestroy(p, ring, 0);
                return kDamaged;
            }
        }
    }
    return 0;
}

// The polygons made join the primitive's ring also when the records fail
// half way, so that the primitive takes them back with it.
LtStatus ReadPolyEntities(LtPrimitive p, const RingData &data, std::vector<void *> &polys, Entities &made)
{
    LtStatus status = MakePolyEntities(p, data, polys, made);
    if (!polys.empty()) {
        if (RlModelStores(p, LI_PROP_POLY_NEXT))
            for (size_t i = 0; i < polys.size(); ++i)
                if (!RlModelSetLink(p, polys[i], LI_PROP_POLY_NEXT, polys[(i + 1) % polys.size()]))
                    return kDamaged;
        if (!RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polys[0]))
            return kDamaged;
    }
    return status;
}

LtStatus ReadPolys(LtPrimitive p, const RingData &data, const std::vector<void *> &verts,
                   std::vector<void *> &polys, const std::unordered_set<LtNat32> &listed, Entities &made)
{
    if (EmptyRing(data))
        return 0;
    if (!data.items.empty()) {
        if (LtStatus status = ReadPolyEntities(p, data, polys, made))
            return status;
        return ReadLists(p, polys, ArchiveList(2), data, 0, listed);
    }
    if (data.order.size() < 2 || data.order[0] || data.order[1])
        return kDamaged;
    const std::vector<LtNat32> &counts = data.words[0], &corners = data.words[1];
    if (counts.size() != data.count)
        return kDamaged;
    size_t used = 0;
    for (LtNat32 c : counts) {
        if (c < 3 || c > corners.size() - used)
            return kDamaged;
        used += c;
    }
    if (used != corners.size())
        return kDamaged;
    for (LtNat32 corner : corners)
        if (corner >= verts.size())
            return kDamaged;
    size_t next = 0;
    for (LtNat32 c : counts) {
        void *polygon = LiPolygonCreate(p);
        if (!polygon)
            return kNoMemory;
        polys.push_back(polygon);
        LtReference *ring = nullptr;
        for (LtNat32 k = 0; k < c; ++k) {
            LtReference *node = LiVertexReferenceCreate(verts[corners[next++]]);
            if (!node)
                return kNoMemory;
            ring = LiVertexReferenceAppend(ring, node);
        }
        if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring))
            return kDamaged;
    }
    if (!polys.empty()) {
        if (RlModelStores(p, LI_PROP_POLY_NEXT))
            for (size_t i = 0; i < polys.size(); ++i)
                if (!RlModelSetLink(p, polys[i], LI_PROP_POLY_NEXT, polys[(i + 1) % polys.size()]))
                    return kDamaged;
        if (!RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polys[0]))
            return kDamaged;
    }
    return ReadLists(p, polys, ArchiveList(2), data, 2, listed);
}

// The word arrays of an edge ring in body order, each when listed.
// Edges named by "Edge" records: each links the ring node it starts at,
// its two polygons and its two loop links, then each polygon its loop edge.
LtStatus LinkEdgeEntities(LtPrimitive p, const std::vector<Stub *> &stubs, const std::vector<void *> &edges,
                          Entities &made)
{
    const ReadContext &context = made.context;
    const auto found = [&](const Link &l, LtNat32 tag, void **out) {
        *out = nullptr;
        if (Absent(l))
            return true;
        const Stub *s = Named(context, made.element, l, tag);
        if (!s || !s->made)
            return false;
        *out = s->entity;
        return true;
    };
    const std::vector<LtNat32> &kinds = BodyKinds(context, kEdgeTag);
    for (size_t e = 0; e < edges.size(); ++e) {
        const Stub *s = stubs[e];
        const Links items = context.Items(*s);
        for (size_t i = 0; i < items.size(); ++i) {
            const Link &item = items[i];
            void *object = nullptr;
            if (kinds[i] == kVrefTag) {
                if (!found(item, kVrefTag, &object) ||
                    (object && !RlModelSetLink(p, edges[e], LI_PROP_EDGE_VREFS, object)))
                    return kDamaged;
                continue;
            }
            if (Absent(item))
                continue;
            const Stub *pair = Named(context, made.element, item, kinds[i]);
            if (!pair)
                return kDamaged;
            const bool sides = kinds[i] == kEdgePolysTag;
            const Links pairItems = context.Items(*pair);
            for (size_t k = 0; k < pairItems.size(); ++k) {
                if (!found(pairItems[k], sides ? kPolyTag : kEdgeTag, &object))
                    return kDamaged;
                if (object && !RlModelSetLink(p, edges[e], sides ? LI_PROP_EDGE_POLYS : LI_PROP_EDGE_EDGES,
                                              object, LtNat32(k)))
                    return kDamaged;
            }
        }
    }
    for (auto &[polygon, link] : made.polyEdges) {
        void *edge = nullptr;
        if (!found(link, kEdgeTag, &edge) || !edge || !RlModelSetLink(p, polygon, LI_PROP_POLY_EDGES, edge))
            return kDamaged;
    }
    made.polyEdges.clear();
    return 0;
}

LtStatus ReadEdges(LtPrimitive p, const RingData &data, const std::vector<void *> &polys,
                   const std::unordered_set<LtNat32> &listed, Entities &made)
{
    if (EmptyRing(data))
        return made.polyEdges.empty() ? 0 : kDamaged;
    if (!data.items.empty() && data.items.size() != data.count)
        return kDamaged;
    std::vector<Stub *> stubs;
    for (const Link &l : data.items) {
        Stub *s = Named(made.context, made.element, l, kEdgeTag);
        if (!s || s->made)
            return kDamaged;
        s->made = true;
        stubs.push_back(s);
    }
    std::vector<void *> edges;
    for (LtNat32 i = 0; i < data.count; ++i) {
        void *e = LiEdgeCreate(p);
        if (!e)
            return kNoMemory;
        edges.push_back(e);
        if (!stubs.empty())
            stubs[i]->entity = e;
    }
    if (!edges.empty()) {
        if (RlModelStores(p, LI_PROP_EDGE_NEXT))
            for (size_t i = 0; i < edges.size(); ++i)
                if (!RlModelSetLink(p, edges[i], LI_PROP_EDGE_NEXT, edges[(i + 1) % edges.size()]))
                    return kDamaged;
        if (!RlModelSetLink(p, p->record, LI_PROP_PRIM_EDGES, edges[0]))
            return kDamaged;
    }
    if (!stubs.empty()) {
        if (LtStatus status = LinkEdgeEntities(p, stubs, edges, made))
            return status;
        return ReadLists(p, edges, ArchiveList(3), data, 0, listed);
    }
    // The corners of each polygon, to find the node an edge starts at.
    std::vector<std::vector<RlGenericReference *>> corners(polys.size());
    for (size_t i = 0; i < polys.size(); ++i) {
        RlGenericReference *ring = RlPolygonRing(p, polys[i]), *first = ring ? ring->next : nullptr;
        for (RlGenericReference *n = first; n; n = n->next) {
            corners[i].push_back(n);
            if (n->next == first)
                break;
        }
    }
    const auto linked = [&](LtNat32 id) { return listed.count(id) && RlModelStores(p, id); };
    size_t word = 0;
    const auto next = [&](size_t want) -> const std::vector<LtNat32> * {
        if (word >= data.order.size() || data.order[word] || data.words[word].size() != want)
            return nullptr;
        return &data.words[word++];
    };
    if (linked(LI_PROP_EDGE_VREFS)) {
        const std::vector<LtNat32> *w = next(2 * edges.size());
        if (!w)
            return kDamaged;
        for (size_t i = 0; i < edges.size(); ++i) {
            const LtNat32 polygon = (*w)[2 * i], corner = (*w)[2 * i + 1];
            if (polygon == kNone && corner == kNone)
                continue;
            if (polygon >= polys.size() || corner >= corners[polygon].size() ||
                !RlModelSetLink(p, edges[i], LI_PROP_EDGE_VREFS, corners[polygon][corner]))
                return kDamaged;
        }
    }
    if (linked(LI_PROP_EDGE_POLYS)) {
        const std::vector<LtNat32> *w = next(2 * edges.size());
        if (!w)
            return kDamaged;
        for (size_t i = 0; i < 2 * edges.size(); ++i) {
            const LtNat32 polygon = (*w)[i];
            if (polygon == kNone)
                continue;
            if (polygon >= polys.size() ||
                !RlModelSetLink(p, edges[i / 2], LI_PROP_EDGE_POLYS, polys[polygon], LtNat32(i % 2)))
                return kDamaged;
        }
    }
    // Each edge's two loop links; archives written before both were kept
    // hold the first alone.
    const auto edgeLinks = [&](LtNat32 id, const std::vector<void *> &from) {
        const bool pairs = id == LI_PROP_EDGE_EDGES && word < data.order.size() && !data.order[word] &&
                           !from.empty() && data.words[word].size() == 2 * from.size();
        const size_t per = pairs ? 2 : 1;
        const std::vector<LtNat32> *w = next(per * from.size());
        if (!w)
            return kDamaged;
        for (size_t i = 0; i < per * from.size(); ++i) {
            const LtNat32 edge = (*w)[i];
            if (edge == kNone)
                continue;
            if (edge >= edges.size() || !RlModelSetLink(p, from[i / per], id, edges[edge], LtNat32(i % per)))
                return kDamaged;
        }
        return LtStatus(0);
    };
    if (linked(LI_PROP_EDGE_EDGES) && edgeLinks(LI_PROP_EDGE_EDGES, edges))
        return kDamaged;
    if (linked(LI_PROP_POLY_EDGES) && edgeLinks(LI_PROP_POLY_EDGES, polys))
        return kDamaged;
    return ReadLists(p, edges, ArchiveList(3), data, word, listed);
}

// The context of the entity records read inside the record, with the
// props list their bodies are matched with.
LtStatus PrimBegin(LcElementFrame *element)
{
    auto *context = new (std::nothrow) ReadContext;
    if (!context)
        return kNoMemory;
    const LtData *props = RlArchiveElementGetAttribute(element, 2, 1);
    if (props && props->type == kNat32ArrayType && props->value.arr.elements) {
        const auto *ids = static_cast<const LtNat32 *>(props->value.arr.elements);
        context->listed.insert(ids, ids + props->value.arr.count);
    }
    context->polyKinds = ListedKinds(*context, kPolyTag);
    context->edgeKinds = ListedKinds(*context, kEdgeTag);
    RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(context));
    return 0;
}

LtStatus PrimEnd(LcElementFrame *element, LtStatus status)
{
    const std::unique_ptr<ReadContext> context(
        reinterpret_cast<ReadContext *>(RlArchiveElementGetUserData(element)));
    RlArchiveElementSetUserData(element, 0);
    const bool outermost = Outermost(element);
    if (outermost && (status & 2))
        t_pending.clear();
    if (status & 2)
        return status;
    const ReadContext none;
    const LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
    const LtData *props = RlArchiveElementGetAttribute(element, 2, 1);
    // The references the record holds (the reference form), taken from
    // its values; what a back-reference holds is given back unless the
    // record hands it up.
    struct Taken
    {
        RlArchiveValue record;
        int count = 0;
        ~Taken() { LcValueRing::FreeValue(record); }
    } reference;
    if (LcValueRing *values = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *n = values->Head(); n; n = n->next)
            if (n->record.code == static_cast<int32_t>(kPrimTag) &&
                (n->record.flags & RlArchiveValue::kFromReference)) {
                if (reference.count++ == 0)
                    reference.record = n->record;
                else
                    LcValueRing::FreeValue(n->record);
                n->record = RlArchiveValue{};
            }
    if (reference.count > 1)
        return kDamaged;
    const int64_t own = RlArchiveElementGetNumber(element);
    const bool toItself = reference.count && (reference.record.flags & RlArchiveValue::kForward) &&
                          own != -1 && reference.record.number == LtNat32(own);
    if (!flags && !props) {
        // Only the reference: the record stands for a primitive read before
        // it. One that refers to itself, or to a record not read (not yet,
        // never, or one that failed), names no primitive.
        if (!reference.count || toItself)
            return kDamaged;
        void *named = reference.record.value;
        if (named) {
            reference.record = RlArchiveValue{};
        } else if ((named = RlArchiveElementResolve(element, &reference.record)) != nullptr) {
            RlArchiveValue hold;
            hold.code = static_cast<int32_t>(kPrimTag);
            hold.value = named;
            named = PrimShare(&hold);
        }
        if (!named)
            return kDamaged;
        LtStatus handed = RlArchiveElementReturnValue(element, named);
        if (handed != 0) {
            RlArchiveValue back;
            back.code = static_cast<int32_t>(kPrimTag);
            back.value = named;
            PrimFree(&back);
        }
        return handed;
    }
    // With the data, the reference can only name the record itself.
    if (reference.count && !toItself)
        return kDamaged;
    if (!flags || flags->type != LtTypeBitfield || !props || props->type != kNat32ArrayType)
        return kDamaged;
    LtNat32 masks[4][4] = {};
    std::unordered_set<LtNat32> listed;
    std::vector<LtNat32> primIds;
    const auto *ids = static_cast<const LtNat32 *>(props->value.arr.elements);
    for (uint32_t i = 0; ids && i < props->value.arr.count; ++i) {
        const LtNat32 kind = (ids[i] >> 8) & 0xFFFFFF, index = ids[i] & 0xFF;
        if (kind < 1 || kind > 4 || index >= kRlPropertyCapacity)
            return kDamaged;
        masks[kind - 1][index / 32] |= 1u << (index % 32);
        listed.insert(ids[i]);
        if (kind == 1 && !RingId(ids[i]))
            primIds.push_back(ids[i]);
    }
    const LtNat32 word = flags->value.n32;
    LtContents read = RlContentsFind(masks);
    LtContents type = LiPrimTypeGetDefaultContents(word & kRlPrimTypeMask);
    LtContents contents = read && type ? LiContentsUnionContents(read, type, 15) : read;
    if (!contents)
        return kDamaged;
    LtStatus taken = 0;
    RingData *verts = TakeRing(element, kVertsTag, &taken), *polys = TakeRing(element, kPolysTag, &taken),
             *edgeRing = TakeRing(element, kEdgesTag, &taken),
             *propRing = TakeRing(element, kPropsTag, &taken);
    LtPrimitive p = taken ? nullptr : LiPrimitiveCreate(contents, word & kRlPrimTypeMask);
    LtStatus read_ = taken ? taken : p ? 0 : kNoMemory;
    if (p) {
        // Read back, the primitive is the reader's whatever expansion made
        // it when written: a contraction taking the stored mark at its word
        // would destroy what a proxy still holds.
        p->flags = word & ~LtNat32(kRlPrimExpansionMarks);
        std::vector<void *> vertices, polygons;
        Entities made{context ? *context : none, element, {}, 0};
        if (verts)
            read_ |= ReadVerts(p, *verts, vertices, listed, made);
        if (polys && !(read_ & 2))
            read_ |= ReadPolys(p, *polys, vertices, polygons, listed, made);
        if (edgeRing && !(read_ & 2))
            read_ |= ReadEdges(p, *edgeRing, polygons, listed, made);
        // A polygon's loop edge must be one of the edges read.
        if (!made.polyEdges.empty())
            read_ |= kDamaged;
        bool boundsCarried = false;
        std::vector<PendingLink> pending;
        if (propRing && !(read_ & 2)) {
            read_ |= ReadProps(p, *propRing, primIds, element, pending);
            for (size_t i = 0; i < propRing->none.size() && i < primIds.size(); ++i)
                boundsCarried |= primIds[i] == LI_PROP_PRIM_BOUNDS && !propRing->none[i];
        }
        if (!(read_ & 2)) {
            for (void *polygon : polygons)
                LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
            if (RlModelStores(p, LI_PROP_PRIM_BOUNDS) && !boundsCarried)
                LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS);
            // The links that name records to come: resolved here when no
            // record of primitives holds this one, else when the outermost
            // one ends.
            if (outermost)
                read_ |= ResolvePending(element, pending);
            else
                t_pending.insert(t_pending.end(), pending.begin(), pending.end());
        }
        if (!(read_ & 2))
            read_ |= RlArchiveElementReturnValue(element, p);
        if (read_ & 2) {
            DropPending(p);
            LiPrimitiveDestroy(p);
        }
    } else if (outermost) {
        t_pending.clear();
    }
    delete verts;
    delete polys;
    delete edgeRing;
    delete propRing;
    return status | read_;
}

// A primitive read as a shared object is held by the reader's table of
// shared objects and by every record the table handed it to; whoever takes
// a record (the caller of an object read) takes the primitive. Primitives
// keep no count of their own, so the holds the table gave out are counted
// here: a freed record or table entry drops one, and the primitive goes
// with the last one nobody took.
std::mutex &HoldLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<LtPrimitive, int> &Holds()
{
    static std::unordered_map<LtPrimitive, int> holds;
    return holds;
}

void *PrimShare(RlArchiveValue *record)
{
    auto p = record ? static_cast<LtPrimitive>(record->value) : nullptr;
    if (p) {
        std::lock_guard<std::mutex> guard(HoldLock());
        ++Holds()[p];
    }
    return p;
}

void PrimFree(RlArchiveValue *record)
{
    if (!record)
        return;
    auto p = static_cast<LtPrimitive>(record->value);
    record->value = nullptr;
    if (!p)
        return;
    {
        std::lock_guard<std::mutex> guard(HoldLock());
        auto it = Holds().find(p);
        if (it != Holds().end()) {
            if (--it->second == 0)
                Holds().erase(it);
            return;
        }
    }
    DropPending(p);
    LiPrimitiveDestroy(p);
}

// The content of a "Prim" record that no tag here interprets is kept by
// the primitive read, as its archive handle, and written again with it;
// the primitive gives it back to the archive when it goes.
LtStatus PrimExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto p = record ? static_cast<LtPrimitive>(record->value) : nullptr;
    if (!p || !io)
        return 0;
    if (store)
        return RlPrimitiveArchiveHandleSet(p, *io);
    // A primitive written at the top that goes inside a proxy writes what
    // it keeps in its own record there, not in the proxy's too.
    const RlGeomSettings *settings = RlGeomSettingsGet();
    const bool wrapped = t_primDepth == 0 && settings && (settings->archiveFlags & 4) && !RlProxyIs(p);
    *io = wrapped ? nullptr : static_cast<LcUnknownElement *>(RlPrimitiveArchiveHandleGet(p));
    return 0;
}

// "ProcClass": the class is found by the record's name and its archive
// reader makes the data (code 9), which may keep a bookmark and skip the
// record's body; at the end the class may take the first object of the
// body (code 10), or is told there is none.
LtStatus ProcClassBegin(LcElementFrame *element)
{
    auto *read = new (std::nothrow) ProcClassRead;
    if (!read)
        return kNoMemory;
    RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(read));
    const LtData *name = RlArchiveElementGetAttribute(element, 1, 1);
    if (name && name->type == LtTypeString && name->value.str)
        read->procClass = RlProceduralClassFind(name->value.str);
    if (!read->procClass) {
        // Nothing of the body can be given to a class.
        RlArchiveElementSetFlags(element, LcElementFrame::kSkip);
        return 0;
    }
    if (auto create = reinterpret_cast<ClassArchiveCreate>(ClassCallBack(read->procClass, 9)))
        return create(element, nullptr, &read->data);
    return 0;
}

LtStatus ProcClassEnd(LcElementFrame *element, LtStatus status)
{
    auto *read = reinterpret_cast<ProcClassRead *>(RlArchiveElementGetUserData(element));
    RlArchiveElementSetUserData(element, 0);
    if (!read)
        return status | kDamaged;
    if (status & 2) {
        delete read;
        return status;
    }
    if (auto item = reinterpret_cast<ClassArchiveItem>(ClassCallBack(read->procClass, 10))) {
        RlArchiveValue *first = nullptr;
        LcValueRing *values = RlArchiveElementGetValues(element);
        for (LcValueRing::Node *n = values ? values->Head() : nullptr; n && !first; n = n->next)
            if (n->record.value && !Shared(n->record))
                first = &n->record;
        // An object the class takes is its own from here on.
        if (item(nullptr, &read->data, first) == 0 && first)
            *first = RlArchiveValue{};
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, read)) {
        delete read;
        return given;
    }
    return 0;
}

void ProcClassFree(RlArchiveValue *record)
{
    if (record && record->value)
        delete static_cast<ProcClassRead *>(record->value);
    if (record)
        record->value = nullptr;
}

// "NoProp" hands up a mark that holds a place in "PrimProps".
char g_noPropMark;

LtStatus NoPropEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    return RlArchiveElementReturnValue(element, &g_noPropMark);
}

// The mark is no memory of its own: a mark no "PrimProps" took is only
// dropped.
void NoPropFree(RlArchiveValue *record)
{
    if (record)
        record->value = nullptr;
}

// ---- Rings of primitives -------------------------------------------------------

LtStatus PrimRefWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *ring = static_cast<RlGenericReference *>(value);
    const std::vector<void *> members = RingMembers(ring);
    if (ring && ring == t_ringOfLinks) {
        // A ring that only names its members: a reference to each one's
        // record, back or ahead.
        t_ringOfLinks = nullptr;
        LtStatus status = RlArchiveWriterBeginElement(writer, kPrimRefTag, attributes);
        for (void *m : members)
            if (!(status & 2))
                status |= RlArchiveWriteForwardReference(writer, kPrimTag, 0, m);
        return status | RlArchiveWriterEndElement(writer, kPrimRefTag);
    }
    // The members another member links to, or whose members or ancestors
    // another's ring names, go as numbered records.
    std::unordered_set<void *> targets;
    const std::unordered_set<void *> inRing(members.begin(), members.end());
    for (void *m : members) {
        auto *p = static_cast<LtPrimitive>(m);
        if (!p)
            continue;
        for (LtNat32 id : {LI_PROP_PRIM_NEXT, LI_PROP_PRIM_PARENT}) {
            LtPrimitive q = Written(p, id) ? LinkTarget(p, id) : nullptr;
            if (q && inRing.count(q))
                targets.insert(q);
        }
        for (LtNat32 id : {LI_PROP_PRIM_PREFS, LI_PROP_PRIM_ANCESTORS})
            if (Written(p, id))
                for (void *q : RingMembers(RingTarget(p, id)))
                    if (q && inRing.count(q))
                        targets.insert(q);
    }
    const std::unordered_set<void *> *saved = t_linkTargets;
    t_linkTargets = &targets;
    LtStatus status = RlArchiveWriterBeginElement(writer, kPrimRefTag, attributes);
    for (void *m : members) {
        if (status & 2)
            break;
        // One written numbered before (the ring goes into the archive a
        // second time) goes whole again; links name its first record.
        const bool numbered = targets.count(m) && !RlArchiveWriterNumbered(writer, m);
        status |= RlArchiveWriteByTagCode(numbered ? kSharedBit | kPrimTag : kPrimTag, writer, 0, 0, m);
    }
    t_linkTargets = saved;
    return status | RlArchiveWriterEndElement(writer, kPrimRefTag);
}

void DestroyRing(RlGenericReference *ring)
{
    // A ring that only names its members goes without them.
    if (auto named = t_ringsOfLinks.find(ring); ring && named != t_ringsOfLinks.end()) {
        t_ringsOfLinks.erase(named);
        LiGenericReferenceDestroy(ring, nullptr);
        return;
    }
    RlGenericReference *n = ring;
    while (n) {
        // A member the reader's table holds too goes with the table's hold.
        RlArchiveValue member;
        member.code = static_cast<int32_t>(kPrimTag);
        member.value = n->data;
        PrimFree(&member);
        n->data = nullptr;
        n = n->next;
        if (n == ring)
            break;
    }
    if (ring)
        LiGenericReferenceDestroy(ring, nullptr);
}

// Puts node after the ring's last node (none: it starts the ring), so that
// the ring, named by its first node, holds its nodes in the order read as
// the writer walks it; answers the new last node.
RlGenericReference *AppendInOrder(RlGenericReference *&ring, RlGenericReference *last,
                                  RlGenericReference *node)
{
    if (!ring) {
        ring = node;
        return node;
    }
    return LiGenericReferenceAppend(last, node);
}

// A "PrimRef" record of references names primitives other records hold:
// it stands only for a ring a primitive keeps, so only inside "PrimProps",
// and holds nothing but references to "Prim" records. Each back-reference
// names the primitive read (the record's hold goes back: the ring holds no
// primitive), each one ahead waits for its record as the links do.
LtStatus RingOfLinksEnd(LcElementFrame *element)
{
    LcElementFrame *up = RlArchiveElementGetParent(element);
    if (!up || RlArchiveElementGetTagCode(up) != static_cast<int32_t>(kPropsTag))
        return kDamaged;
    RlGenericReference *ring = nullptr, *last = nullptr;
    AheadNodes ahead;
    LtStatus status = 0;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n && !status; n = n->next) {
        if (n->record.code == -1)
            continue;
        const bool forward = n->record.flags & RlArchiveValue::kForward;
        if (n->record.code != static_cast<int32_t>(kPrimTag) ||
            !(n->record.flags & RlArchiveValue::kFromReference) || (!forward && !n->record.value)) {
            status = kDamaged;
            break;
        }
        RlGenericReference *node = LiGenericReferenceCreate(forward ? nullptr : n->record.value);
        if (!node) {
            status = kNoMemory;
            break;
        }
        if (forward)
            ahead.emplace_back(node, n->record.number);
        LcValueRing::FreeValue(n->record);
        n->record = RlArchiveValue{};
        last = AppendInOrder(ring, last, node);
    }
    if (status) {
        if (ring)
            LiGenericReferenceDestroy(ring, nullptr);
        return status;
    }
    if (!ring)
        return 0;
    t_ringsOfLinks[ring] = std::move(ahead);
    if (LtStatus given = RlArchiveElementReturnValue(element, ring)) {
        DestroyRing(ring);
        return given;
    }
    return 0;
}

LtStatus PrimRefEnd(LcElementFrame *element, LtStatus status)
{
    const bool outermost = Outermost(element);
    if (status & 2) {
        if (outermost)
            t_pending.clear();
        return status;
    }
    RlGenericReference *ring = nullptr, *last = nullptr;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next)
        if (n->record.code == static_cast<int32_t>(kPrimTag) &&
            (n->record.flags & RlArchiveValue::kFromReference)) {
            const LtStatus read = RingOfLinksEnd(element);
            if ((read & 2) && outermost)
                t_pending.clear();
            return read;
        }
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next) {
        if (n->record.code != static_cast<int32_t>(kPrimTag) || !n->record.value)
            continue;
        // A primitive named by a reference, or one the reader's table
        // keeps, cannot join this ring; the record of a primitive that
        // links name is numbered (shared), and the ring takes it over from
        // the record: the table's hold goes when reading ends.
        if (n->record.flags & (RlArchiveValue::kFromReference | RlArchiveValue::kTableOwned)) {
            DestroyRing(ring);
            if (outermost)
                t_pending.clear();
            return kDamaged;
        }
        RlGenericReference *node = LiGenericReferenceCreate(n->record.value);
        if (!node) {
            DestroyRing(ring);
            if (outermost)
                t_pending.clear();
            return kNoMemory;
        }
        // The ring holds the primitive from here on; the ring is named by
        // the node of its first primitive.
        n->record = RlArchiveValue{};
        last = AppendInOrder(ring, last, node);
    }
    std::vector<PendingLink> none;
    if (outermost) {
        if (LtStatus resolved = ResolvePending(element, none)) {
            DestroyRing(ring);
            return resolved;
        }
    }
    if (!ring)
        return 0;
    if (LtStatus given = RlArchiveElementReturnValue(element, ring)) {
        DestroyRing(ring);
        return given;
    }
    return 0;
}

void PrimRefFree(RlArchiveValue *record)
{
    if (record && record->value)
        DestroyRing(static_cast<RlGenericReference *>(record->value));
    if (record)
        record->value = nullptr;
}

} // namespace

// Registers the primitive's records once, while the archive module is there.
LtStatus RlPrimitiveRegisterArchive()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0;
    struct Record
    {
        LtNat32 code;
        const char *name;
        RlTagBeginReadFunc begin;
        RlTagEndReadFunc end;
        RlTagWriteFunc write;
        RlTagFreeValueFunc free;
        RlTagPreservedExchangeFunc exchange = nullptr;
    } records[] = {
        {kPrimTag, "Prim", PrimBegin, PrimEnd, PrimWrite, PrimFree, PrimExchange},
        {kPropsTag, "PrimProps", nullptr, PropsEnd, OfPrimitive<PropsWrite>, RingFree},
        {kVertsTag, "PrimVerts", nullptr, RingEnd, OfPrimitive<VertsWrite>, RingFree},
        {kPolysTag, "PrimPolys", nullptr, RingEnd, OfPrimitive<PolysWrite>, RingFree},
        {kEdgesTag, "PrimEdges", nullptr, RingEnd, OfPrimitive<EdgesWrite>, RingFree},
        {kProcClassTag, "ProcClass", ProcClassBegin, ProcClassEnd, ProcClassWrite, ProcClassFree},
        {kNoPropTag, "NoProp", nullptr, NoPropEnd, NoPropWrite, NoPropFree},
        {kVertTag, "Vert", EntityBegin, EntityEnd, VertWrite, EntityFree},
        {kEdgeTag, "Edge", EntityBegin, EntityEnd, EdgeWrite, EntityFree},
        {kPolyTag, "Poly", EntityBegin, EntityEnd, PolyWrite, EntityFree},
        {kVrefTag, "Vref", EntityBegin, EntityEnd, VrefWrite, EntityFree},
        {kEdgePolysTag, "EdgePolys", EntityBegin, EntityEnd, PairWrite, EntityFree},
        {kEdgeEdgesTag, "EdgeEdges", EntityBegin, EntityEnd, PairWrite, EntityFree},
    };
    LtStatus status = 0;
    for (const Record &r : records) {
        if (RlArchiveTagFind(r.code))
            continue;
        LcTagIntBase *tag =
            RlArchiveUserTagRegisterEx(r.code, r.name, kVersion, r.begin, r.end, r.write, r.free,
                                       r.code == kPrimTag ? PrimShare : nullptr, r.exchange, nullptr);
        if (!tag)
            return kDamaged;
        switch (r.code) {
        case kPrimTag:
            status |= RlArchiveUserTagAddArg(tag, 1, "prim_flags", LtTypeBitfield);
            status |= RlArchiveUserTagAddArg(tag, 2, "props", kNat32ArrayType);
            break;
        case kVertsTag:
            status |= RlArchiveUserTagAddArg(tag, 1, "verts", LtTypeNat32);
            status |= RlArchiveUserTagAddArg(tag, 2, "coverts", LtTypeNat32);
            break;
        case kPolysTag:
            status |= RlArchiveUserTagAddArg(tag, 1, "polys", LtTypeNat32);
            break;
        case kEdgesTag:
            status |= RlArchiveUserTagAddArg(tag, 1, "edges", LtTypeNat32);
            break;
        case kProcClassTag:
            status |= RlArchiveUserTagAddArg(tag, 1, "name", LtTypeString);
            break;
        default:
            break;
        }
    }
    if (rlaio::RlArchiveTagForObjectKind(kPrimObject) == -1)
        status |= rlaio::RlArchiveTagMapAdd(kPrimTag, kPrimObject);
    const std::pair<LtNat32, LtNat32> entityKinds[] = {
        {kPolyTag, kPolyObject}, {kVertTag, kVertObject}, {kEdgeTag, kEdgeObject}};
    for (auto [tag, kind] : entityKinds)
        if (rlaio::RlArchiveTagForObjectKind(kind) == -1)
            status |= rlaio::RlArchiveTagMapAdd(static_cast<int32_t>(tag), kind);
    return status ? kDamaged : 0;
}

// "PrimRef" is registered without a version and linked to its object type.
LtStatus RlPrimitiveListRegisterArchive()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0;
    if (!RlArchiveTagFind(kPrimRefTag) &&
        !RlArchiveUserTagRegister(kPrimRefTag, "PrimRef", nullptr, PrimRefEnd, PrimRefWrite, PrimRefFree,
                                  nullptr, nullptr, nullptr))
        return kDamaged;
    if (rlaio::RlArchiveTagForObjectKind(kPrimRefObject) == -1)
        return rlaio::RlArchiveTagMapAdd(kPrimRefTag, kPrimRefObject) ? kDamaged : 0;
    return 0;
}
