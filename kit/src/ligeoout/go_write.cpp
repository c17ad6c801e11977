// The geometry output writer: polygon, polyline and mesh primitives, single
// polygons, and the current primitive list as journal-language calls. Every
// line is formatted into the module's line buffer and then handed to the
// output stream or to the driver's text output; the first failing line
// stops the writer and its status is answered.
//
// The writer only reads the primitives it writes. A mesh's vertex numbers
// (the indices of its polygon lists) live in a table of the writer's own,
// so that writing neither widens the primitive's contents nor moves its
// vertex records.
#include "go_state.h"

#include "ge_model.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kBadArgument = 2;
constexpr LtStatus kNoVertexData = 0x40000002;
constexpr LtStatus kInterruptStatus = 64;
// What the driver's text output answers when it cannot be used; a stream
// that refuses a line answers the same.
constexpr LtStatus kOutputUnusable = 34;
constexpr LtNat32 kPrimTransformed = 0x200;
constexpr LtNat32 kPrimMadeByExpansion = 0x400;
constexpr LtNat32 kExpandForOutput = 0x26;
// Items on a line of the loop blocks, indices of a polygon on one line, and
// names on a line of the list call.
constexpr int kItemsPerLine = 16;
constexpr int kNamesPerLine = 4;
// A corner ring that has not come round after this many nodes is damaged.
constexpr std::size_t kCornerLimit = std::size_t(1) << 26;

// One line being formatted into the module's buffer.
class Line
{
public:
    explicit Line(RlGeoOutState &state) : m_state(state) { Reset(); }

    void Reset()
    {
        m_state.used = 0;
        m_state.overflow = false;
        m_state.line[0] = '\0';
    }
    Line &Put(const char *text) { return Put(text, std::strlen(text)); }
    Line &Put(const char *text, std::size_t n)
    {
        if (m_state.used + n >= kRlGeoOutLineSize) {
            m_state.overflow = true;
            return *this;
        }
        std::memcpy(m_state.line + m_state.used, text, n);
        m_state.used += n;
        m_state.line[m_state.used] = '\0';
        return *this;
    }
    Line &Int(long long value)
    {
        char text[24];
        auto end = std::to_chars(text, text + sizeof text, value).ptr;
        return Put(text, std::size_t(end - text));
    }
    // "%.12g" in the C locale, whatever locale the caller runs under.
    Line &Real(double value)
    {
        char text[40];
        auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12).ptr;
        return Put(text, std::size_t(end - text));
    }
    // The journal's variable name of an address: P, the hexadecimal digits
    // from last to first, a space.
    Line &Name(const void *object)
    {
        static const char kDigits[] = "0123456789ABCDEF";
        char text[2 * sizeof(uintptr_t) + 2];
        uintptr_t value = reinterpret_cast<uintptr_t>(object);
        text[0] = 'P';
        for (std::size_t i = 0; i < 2 * sizeof(uintptr_t); ++i, value >>= 4)
            text[1 + i] = kDigits[value & 0xF];
        text[1 + 2 * sizeof(uintptr_t)] = ' ';
        return Put(text, sizeof text);
    }
    // Writes the line and starts an empty one.
    LtStatus Flush()
    {
        LtStatus status = m_state.overflow ? kBadArgument : Emit();
        Reset();
        return status;
    }

private:
    LtStatus Emit()
    {
        if (FILE *stream = RlGeoOutControlsGet().stream)
            return std::fputs(m_state.line, stream) == EOF ? kOutputUnusable : 0;
        // Looked up for every line, so that a driver module that went away
        // is never called through a kept pointer.
        auto output = reinterpret_cast<LtTextOutputFunc>(LiCallBackGet(0x1A0017));
        return output ? output(m_state.line) : kOutputUnusable;
    }

    RlGeoOutState &m_state;
};

std::atomic<LtStatus> &Word(RlGeoOutState &s)
{
    return s.interruptWord ? *s.interruptWord : s.ownWord;
}

LtStatus InterruptCheck(RlGeoOutState &s)
{
    if (s.interruptTest && s.interruptTest() != 0) {
        Word(s).fetch_or(kRlGeoOutInterrupted);
        return kInterruptStatus;
    }
    return (Word(s).load() & kRlGeoOutInterrupted) ? kInterruptStatus : 0;
}

void Refresh(RlGeoOutState &s, LtPrimitive p)
{
    if (s.offsets.contents == p->contents)
        return;
    RlGeoOutOffsets &o = s.offsets;
    o.contents = p->contents;
    o.polyNext = LiContentsFindOffset(p->contents, LI_PROP_POLY_NEXT);
    o.polyVrefs = LiContentsFindOffset(p->contents, LI_PROP_POLY_VREFS);
    o.vertWorld = LiContentsFindOffset(p->contents, LI_PROP_VERT_WORLD);
    o.vertScreen = LiContentsFindOffset(p->contents, LI_PROP_VERT_SCREEN);
    o.vertColour = LiContentsFindOffset(p->contents, LI_PROP_VERT_COLOUR);
    o.vertNormal = LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL);
    o.vertNext = LiContentsFindOffset(p->contents, LI_PROP_VERT_NEXT);
}

// The entities of a ring from its entry, each once (a damaged ring that
// comes back to another of its entities stops there).
std::vector<void *> RingOf(LtPrimitive p, LtNat32 firstId, LtNat32 nextId, bool hasNext)
{
    std::vector<void *> out;
    void *first = RlModelFirst(p, firstId);
    if (!first)
        return out;
    if (!hasNext)
        return {first};
    std::unordered_set<void *> seen;
    for (void *e = first; e && seen.insert(e).second; e = RlModelNext(p, e, nextId))
        out.push_back(e);
    return out;
}

// The vertices a polygon's reference ring names, in ring order.
std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = polygon ? RlPolygonRing(p, polygon) : nullptr;
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n && n != ring->next && out.size() < kCornerLimit);
    return out;
}

struct VertexProperty
{
    int32_t offset;
    const char *name;
};

// The vertex property header's properties, in header order.
std::vector<VertexProperty> HeaderProperties(const RlGeoOutOffsets &o)
{
    std::vector<VertexProperty> out;
    if (o.vertWorld >= 0)
        out.push_back({o.vertWorld, " LI_PROP_VERT_WORLD"});
    if (o.vertNormal >= 0)
        out.push_back({o.vertNormal, " LI_PROP_VERT_NORMAL"});
    if (o.vertColour >= 0)
        out.push_back({o.vertColour, " LI_PROP_VERT_COLOUR"});
    return out;
}

// The header and one data block per property over the vertices.
LtStatus WriteVertexData(RlGeoOutState &s, const std::vector<void *> &vertices)
{
    const std::vector<VertexProperty> properties = HeaderProperties(s.offsets);
    if (properties.empty())
        return kNoVertexData;
    Line line(s);
    line.Put("   ").Int(static_cast<long long>(properties.size())).Put(" [");
    for (const VertexProperty &property : properties)
        line.Put(property.name);
    line.Put(" ] \\\n");
    if (LtStatus status = line.Flush())
        return status;
    for (const VertexProperty &property : properties) {
        if (LtStatus status = line.Put("   [ \\\n").Flush())
            return status;
        for (void *vertex : vertices) {
            double v[3];
            std::memcpy(v, static_cast<const unsigned char *>(vertex) + property.offset, sizeof v);
            line.Put("      ").Real(v[0]).Put("   ").Real(v[1]).Put("   ").Real(v[2]).Put(" \\\n");
            if (LtStatus status = line.Flush())
                return status;
        }
        if (LtStatus status = line.Put("   ] \\\n").Flush())
            return status;
    }
    return 0;
}

LtStatus WriteSidedness(RlGeoOutState &s, LtPrimitive p, const void *named)
{
    if (!(p->flags & kRlPrimTwoSided))
        return 0;
    Line line(s);
    return line.Put("\nLiPrimitiveSetSidedness ").Name(named).Put(" TRUE\n").Flush();
}

// The head of a call that creates an object of count items, named after
// the object given: "<name> = <call> <count> \" on a line of its own.
LtStatus WriteCallHead(RlGeoOutState &s, const void *named, const char *call, std::size_t count)
{
    Line line(s);
    line.Put("\n").Name(named).Put(" = ").Put(call).Put(" ").Int(static_cast<long long>(count)).Put(" \\\n");
    return line.Flush();
}

// A call that creates a polygon (or polyline) from one corner ring, named
// after the object given.
LtStatus WriteRing(RlGeoOutState &s, LtPrimitive p, const void *named, const char *call,
                   const std::vector<void *> &corners)
{
    if (LtStatus status = WriteCallHead(s, named, call, corners.size()))
        return status;
    if (LtStatus status = WriteVertexData(s, corners))
        return status;
    return WriteSidedness(s, p, named);
}

// The primitive's own vertices: a corner ring naming any other address (a
// vertex of another primitive, or none) would be read through this
// primitive's layout.
std::unordered_set<const void *> OwnVertices(RlGeoOutState &s, LtPrimitive p)
{
    const std::vector<void *> ring =
        RingOf(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, s.offsets.vertNext >= 0);
    return std::unordered_set<const void *>(ring.begin(), ring.end());
}

bool AllOwn(const std::unordered_set<const void *> &own, const std::vector<void *> &corners)
{
    for (const void *corner : corners)
        if (!own.count(corner))
            return false;
    return true;
}

LtStatus WritePolygonal(RlGeoOutState &s, LtPrimitive p, const char *call)
{
    void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    const std::vector<void *> corners = Corners(p, entry);
    if (corners.empty())
        return 0;
    if (!AllOwn(OwnVertices(s, p), corners))
        return kBadArgument;
    return WriteRing(s, p, p, call, corners);
}

// A block of counts, kItemsPerLine to a line, closed on its last line.
LtStatus WriteCountBlock(RlGeoOutState &s, const std::vector<LtNat32> &items, const char *separator)
{
    Line line(s);
    if (LtStatus status = line.Put("   [ \\\n").Flush())
        return status;
    line.Put("   ");
    for (std::size_t i = 0; i < items.size(); ++i) {
        line.Put(separator).Int(items[i]);
        if ((i + 1) % kItemsPerLine == 0) {
            if (LtStatus status = line.Put(" \\\n").Flush())
                return status;
            line.Put("   ");
        }
    }
    return line.Put(" \\\n   ] \\\n").Flush();
}

LtStatus WriteMesh(RlGeoOutState &s, LtPrimitive p)
{
    const std::vector<void *> vertices =
        RingOf(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, s.offsets.vertNext >= 0);
    if (vertices.empty())
        return 0;
    std::unordered_map<const void *, LtNat32> number;
    number.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        number.emplace(vertices[i], LtNat32(i));
    const std::vector<void *> polygons =
        RingOf(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, s.offsets.polyNext >= 0);
    if (polygons.empty())
        return 0;
    std::vector<std::vector<void *>> corners;
    corners.reserve(polygons.size());
    std::vector<LtNat32> loops(polygons.size(), 1), sizes;
    sizes.reserve(polygons.size());
    for (void *polygon : polygons) {
        corners.push_back(Corners(p, polygon));
        for (void *vertex : corners.back())
            if (!number.count(vertex))
                return kBadArgument;
        sizes.push_back(LtNat32(corners.back().size()));
    }
    if (LtStatus status = WriteCallHead(s, p, "LiPrimitiveCreateMesh", polygons.size()))
        return status;
    if (LtStatus status = WriteCountBlock(s, loops, " "))
        return status;
    if (LtStatus status = WriteCountBlock(s, sizes, "  "))
        return status;
    Line line(s);
    if (LtStatus status = line.Put("   [ \\\n").Flush())
        return status;
    for (const std::vector<void *> &ring : corners) {
        line.Put("   ");
        for (std::size_t k = 0; k < ring.size(); ++k) {
            if (k > 0 && k % kItemsPerLine == 0) {
                if (LtStatus status = line.Put(" \\\n").Flush())
                    return status;
                line.Put("      ");
            }
            line.Put("  ").Int(number[ring[k]]);
        }
        if (LtStatus status = line.Put(" \\\n").Flush())
            return status;
    }
    if (LtStatus status = line.Put("   ] \\\n").Flush())
        return status;
    if (LtStatus status = WriteVertexData(s, vertices))
        return status;
    return WriteSidedness(s, p, p);
}

bool Writable(LtNat32 type)
{
    return type == kRlTypePolygon || type == kRlTypeMesh || type == kRlTypePolyLine;
}

// One primitive, after the interrupt check.
LtStatus WritePrimitive(RlGeoOutState &s, LtPrimitive p)
{
    if (LtStatus status = InterruptCheck(s))
        return status;
    Refresh(s, p);
    switch (p->flags & kRlPrimTypeMask) {
    case kRlTypePolygon:
        return WritePolygonal(s, p, "LiPrimitiveCreatePolygon");
    case kRlTypePolyLine:
        return WritePolygonal(s, p, "LiPrimitiveCreatePolyLine");
    case kRlTypeMesh:
        return WriteMesh(s, p);
    default:
        return 0;
    }
}

// Module 13's control, set to what output wants while members expand.
class Module13Setting
{
public:
    Module13Setting()
    {
        if (LiModuleIsInitialised(13, 0) != 0 || LiControlGet(0xD0004, &m_saved) != 0)
            return;
        LtData value{};
        value.type = LtTypeBitfield;
        value.value.n32 = 0x3F0000;
        m_set = LiControlSet(0xD0004, &value) == 0;
    }
    ~Module13Setting()
    {
        if (m_set)
            LiControlSet(0xD0004, &m_saved);
    }
    Module13Setting(const Module13Setting &) = delete;
    Module13Setting &operator=(const Module13Setting &) = delete;

private:
    LtData m_saved{};
    bool m_set = false;
};

// The written list of the action with expansion: members that stand for
// themselves, the expansions of the others; made records what expansion
// made, which the action destroys afterwards.
LtStatus BuildExpanded(RlGeoOutState &s, RlGenericReference *list, LtReference **written, LtReference **made)
{
    Module13Setting setting;
    RlGenericReference *node = list;
    do {
        auto *member = static_cast<LtPrimitive>(node->data);
        node = node->next;
        if (!member)
            continue;
        LtReference *expansion = nullptr;
        if ((member->flags & kPrimTransformed) || !Writable(member->flags & kRlPrimTypeMask))
            expansion = LiPrimitiveExpand(member, nullptr, kExpandForOutput);
        if (!expansion) {
            *written = LiPrimitiveReferenceAppend(*written, LiPrimitiveReferenceCreate(member));
        } else {
            RlGenericReference *e = RlRing(expansion);
            RlGenericReference *n = e->next;
            do {
                auto *part = static_cast<LtPrimitive>(n->data);
                if (part && (part->flags & kPrimMadeByExpansion)) {
                    RlPrimitiveFlagsApply(part, kPrimMadeByExpansion, 0);
                    *made = LiPrimitiveReferenceAppend(*made, LiPrimitiveReferenceCreate(part));
                }
                n = n->next;
            } while (n != e->next);
            *written = LiPrimitiveReferenceAppend(*written, expansion);
        }
        if (LtStatus status = InterruptCheck(s))
            return status;
    } while (node != list);
    return 0;
}

LtStatus WriteListCall(RlGeoOutState &s, const void *named, const std::vector<LtPrimitive> &members)
{
    if (LtStatus status = WriteCallHead(s, named, "LiPrimitiveListCreate", members.size()))
        return status;
    Line line(s);
    if (LtStatus status = line.Put("   [ \\\n").Flush())
        return status;
    line.Put("      ");
    for (std::size_t i = 0; i < members.size(); ++i) {
        line.Put(" ").Name(members[i]);
        if (LtStatus status = InterruptCheck(s))
            return status;
        if ((i + 1) % kNamesPerLine == 0) {
            if (LtStatus status = line.Put(" \\\n").Flush())
                return status;
            line.Put("      ");
        }
    }
    if (LtStatus status = line.Put(" \\\n   ] \\\n").Flush())
        return status;
    return line.Put("\nLiPrimitiveListSet ").Name(named).Put(" \n").Flush();
}

} // namespace

LtStatus LiPrimitiveOutput(LtPrimitive primitive)
{
    RlGeoOutState *s = RlGeoOutStateGet();
    if (!s)
        return kBadArgument;
    Word(*s).store(0);
    if (!primitive)
        return 0;
    return WritePrimitive(*s, primitive);
}

LtStatus LiPolygonOutput(LtPrimitive primitive, void *polygon)
{
    RlGeoOutState *s = RlGeoOutStateGet();
    if (!s)
        return kBadArgument;
    Word(*s).store(0);
    if (!primitive)
        return 0;
    Refresh(*s, primitive);
    if (s->offsets.vertScreen < 0)
        return kBadArgument;
    std::vector<void *> polygons =
        RingOf(primitive, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, s->offsets.polyNext >= 0);
    if (polygon) {
        // Only a polygon of this primitive is read: any other address would
        // be read through this primitive's layout.
        bool found = false;
        for (void *p : polygons)
            found = found || p == polygon;
        if (!found)
            return kBadArgument;
        polygons = {polygon};
    }
    // Every ring is checked before the first line, so a refused polygon
    // leaves no partial script behind.
    const std::unordered_set<const void *> own = OwnVertices(*s, primitive);
    for (void *p : polygons)
        if (!AllOwn(own, Corners(primitive, p)))
            return kBadArgument;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (i > 0)
            if (LtStatus status = InterruptCheck(*s))
                return status;
        const std::vector<void *> corners = Corners(primitive, polygons[i]);
        if (corners.empty())
            continue;
        if (LtStatus status = WriteRing(*s, primitive, polygons[i], "LiPrimitiveCreatePolygon", corners))
            return status;
    }
    return 0;
}

LtStatus RlGeoOutWriteList()
{
    RlGeoOutState *s = RlGeoOutStateGet();
    if (!s)
        return kBadArgument;
    Word(*s).store(0);
    RlGenericReference *list = RlRing(LiPrimitiveListGet());
    if (!list)
        return 0;
    const bool expand = RlGeoOutControlsGet().expand != 0;
    LtReference *written = nullptr;
    LtReference *made = nullptr;
    LtStatus status = 0;
    if (expand) {
        status = BuildExpanded(*s, list, &written, &made);
        list = RlRing(written);
    }
    std::vector<LtPrimitive> members;
    RlGenericReference *start = list ? list->next : nullptr;
    if (status == 0 && start) {
        RlGenericReference *node = start;
        do {
            auto *member = static_cast<LtPrimitive>(node->data);
            node = node->next;
            if (!member || !Writable(member->flags & kRlPrimTypeMask)) {
                status = InterruptCheck(*s);
                continue;
            }
            status = WritePrimitive(*s, member);
            if (status == 0)
                members.push_back(member);
        } while (status == 0 && node != start);
    }
    if (status == 0 && !members.empty())
        status = WriteListCall(*s, start, members);
    if (expand) {
        LiPrimitiveReferenceDestroy(written, 0);
        LiPrimitiveReferenceDestroy(made, 1);
    }
    return status;
}
