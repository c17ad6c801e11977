// Triangle meshes: a triangulated primitive covered by triangle strips for
// hardware drawing, held in the primitive property "tri_mesh" (314) with a
// reference count, so that copies of the primitive share it. Strips are
// grown greedily across the edges two triangles share: each unused
// triangle, in polygon order, starts a strip that grows in both directions
// while the next triangle is unused and its new corner is a canonical
// vertex. The default grower tries up to three strips from each start and
// keeps the longest.
#include "ge_model.h"
#include "gp_mesh.h"
#include "gp_state.h"
#include "LcArchiveValue.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liobject.h"

#include <cstdio>
#include <deque>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{

constexpr LtStatus kNoMemory = 0x40000006, kRefused = 0x40000012;
constexpr LtNat32 kKindMesh = 3, kKindStrips = 4;
constexpr LtNat32 kDirection = 0x10;
constexpr LtNat32 kMeshInfo = 785;

// Orientation modes from the strip options: free, fix strips whose
// direction bit is set, fix strips whose direction bit is clear.
constexpr int kFixSet = 1, kFixClear = 2, kFree = 4;

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// ---- The property ------------------------------------------------------------

thread_local LtNat32 t_noMesh = 0;

unsigned char *Place(LtPrimitive p)
{
    LtData value{};
    if (!p || (LiPrimitiveGetProperty(p, RL_PROP_PRIM_TRI_MESH, &value) & 2) || !value.value.ptr ||
        value.value.ptr == &t_noMesh)
        return nullptr;
    return static_cast<unsigned char *>(value.value.ptr);
}

void Clear(unsigned char *place)
{
    if (!place)
        return;
    RlGeomKeyRemove(RlGeomKeyAt(place));
    std::memset(place, 0, sizeof(LtNat32));
}

LtStatus Store(LtPrimitive p, _LtTriMesh *mesh)
{
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = mesh;
    return LiPrimitiveSetProperty(p, RL_PROP_PRIM_TRI_MESH, &value);
}

LtStatus PropertyInit(LtPrimitive p)
{
    Clear(Place(p));
    return 0;
}

LtStatus PropertyDestroy(LtPrimitive p)
{
    unsigned char *place = Place(p);
    auto *mesh = place ? static_cast<_LtTriMesh *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
    Clear(place);
    return RlTriMeshRelease(p, mesh);
}

LtStatus PropertyGet(LtPrimitive, LtData *out)
{
    if (!out)
        return kRefused;
    t_noMesh = 0;
    out->type = LtTypeGenericPtr;
    out->value.ptr = &t_noMesh;
    return 0;
}

LtStatus PropertyCopy(LtPrimitive source, LtPrimitive target)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(source);
    unsigned char *place = Place(target);
    if (!place)
        return 0;
    Clear(place);
    if (mesh && !RlGeomKeyStore(place, mesh, kRlKeyGeneric))
        return kNoMemory;
    if (mesh)
        ++mesh->references;
    return 0;
}

LtStatus PropertyDebug(LtPrimitive p)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    LtNat32 strips = 0;
    for (_LtTriStrip *s = mesh ? mesh->first : nullptr; s; s = s->next)
        ++strips;
    LiDiagnosticBegin(0x10000000, kMeshInfo, kLiGeometryOperatorsModule);
    LiDiagnosticGenericPtr(mesh);
    LiDiagnosticNat32(strips);
    LiDiagnosticNat32(mesh ? mesh->references : 0);
    LiDiagnosticEnd();
    return 0;
}

// ---- Strip growing -------------------------------------------------------------

// One triangle of the primitive: its polygon, its three corners in ring
// order and, for each of its edges a = (0, 1), b = (1, 2), c = (2, 0), the
// triangle on the other side (-1 at a border or where more than two
// triangles meet).
struct Triangle
{
    void *polygon;
    void *v[3];
    void *canon[3];
    int across[3];
    bool usable;
};

struct Strip
{
    std::deque<void *> vertices;
    std::vector<int> taken; // triangles marked by this strip, start first
    bool direction = false;
    int dropped = -1; // the triangle the orientation fix gave back
};

class Grower
{
public:
    Grower(LtPrimitive p, bool covert) : m_p(p), m_covert(covert) {}

    std::vector<Triangle> triangles;
    std::vector<char> used;

    void *Canonical(void *vertex) const
    {
        if (!m_covert || !vertex)
            return vertex;
        void *c = RlModelLink(m_p, vertex, LI_PROP_VERT_COVERT);
        return c ? c : vertex;
    }
    bool IsCanonical(void *vertex) const { return !m_covert || Canonical(vertex) == vertex; }

    // The triangle's corner that is on neither end of the edge {p, q}
    // (compared by canonical vertex), or -1.
    int Third(const Triangle &t, void *p, void *q) const
    {
        for (int k = 0; k < 3; ++k)
            if (t.canon[k] != p && t.canon[k] != q)
                return k;
        return -1;
    }

    // Grows across the crossing edge {end, other} from the triangle on
    // the near side, appending (or prepending) the new corners.
    void Extend(Strip &s, int from, void *end, void *other, bool forward)
    {
        int at = from;
        for (;;) {
            const Triangle &t = triangles[size_t(at)];
            int next = -1;
            for (int k = 0; k < 3; ++k) {
                void *a = t.canon[k], *b = t.canon[(k + 1) % 3];
                if ((a == end && b == other) || (a == other && b == end))
                    next = t.across[k];
            }
            if (next < 0 || used[size_t(next)])
                return;
            const Triangle &n = triangles[size_t(next)];
            // A triangle whose corners are not all canonical is not entered:
            // the strip would draw the canonical vertex in place of its own
            // (another normal, say), so it stays a strip of its own.
            const int z = Third(n, end, other);
            if (z < 0 || !IsCanonical(n.v[0]) || !IsCanonical(n.v[1]) || !IsCanonical(n.v[2]))
                return;
            if (forward) {
                s.vertices.push_back(n.v[z]);
            } else {
                s.vertices.push_front(n.v[z]);
                s.direction = !s.direction;
            }
            used[size_t(next)] = 1;
            s.taken.push_back(next);
            other = end;
            end = n.canon[z];
            at = next;
        }
    }

    // Grows one strip from triangle ti across its edges e1 and e2 (0 a,
    // 1 b, 2 c); the triangle is marked used.
    Strip Grow(int ti, int e1, int e2)
    {
        Strip s;
        const Triangle &t = triangles[size_t(ti)];
        used[size_t(ti)] = 1;
        s.taken.push_back(ti);
        // Edge k joins corners k and k + 1; the corner two edges share.
        const int shared = (e1 + 1) % 3 == e2 ? e2 : e1;
        const int x = shared == e2 ? e1 : (e1 + 1) % 3;
        const int y = shared == e2 ? (e2 + 1) % 3 : e2;
        bool alone = false;
        if (m_covert)
            for (int k = 0; k < 3; ++k)
                alone = alone || !IsCanonical(t.v[k]);
        if (alone) {
            s.vertices = {t.v[0], t.v[1], t.v[2]};
            return s;
        }
        s.vertices = {t.v[x], t.v[shared], t.v[y]};
        s.direction = (e1 + 1) % 3 != e2;
        Extend(s, ti, t.canon[y], t.canon[shared], true);
        Extend(s, ti, t.canon[x], t.canon[shared], false);
        return s;
    }

    // The orientation fix: a strip whose direction the mode does not want
    // is reversed (three corners) or loses its first corner, whose triangle
    // is given back; either way its direction flips.
    void Fix(Strip &s, int mode) const
    {
        if (!((mode == kFixSet && s.direction) || (mode == kFixClear && !s.direction)))
            return;
        if (s.vertices.size() == 3) {
            std::swap(s.vertices[0], s.vertices[2]);
        } else {
            void *dropped = s.vertices.front();
            s.vertices.pop_front();
            for (int ti : s.taken) {
                const Triangle &t = triangles[size_t(ti)];
                int hits = 0;
                for (int k = 0; k < 3; ++k)
                    hits += t.v[k] == dropped || t.v[k] == s.vertices[0] || t.v[k] == s.vertices[1];
                if (hits == 3) {
                    s.dropped = ti;
                    break;
                }
            }
        }
        s.direction = !s.direction;
    }

private:
    LtPrimitive m_p;
    bool m_covert;
};

} // namespace

namespace
{

struct Candidate
{
    int e1, e2;
};

// The pairs the default grower tries, by the neighbours of a, b and c.
std::vector<Candidate> DefaultCandidates(const Triangle &t, int mode)
{
    const bool na = t.across[0] >= 0, nb = t.across[1] >= 0, nc = t.across[2] >= 0;
    const bool two = int(na) + int(nb) + int(nc) >= 2;
    const bool m2 = mode == kFixClear;
    enum
    {
        A,
        B,
        C
    };
    if (two)
        return m2 ? std::vector<Candidate>{{B, A}, {C, B}, {A, C}}
                  : std::vector<Candidate>{{A, B}, {B, C}, {C, A}};
    if (!na && !nb)
        return m2 ? std::vector<Candidate>{{B, C}, {A, C}} : std::vector<Candidate>{{C, B}, {C, A}};
    if (nb)
        return m2 ? std::vector<Candidate>{{B, A}, {C, B}} : std::vector<Candidate>{{A, B}, {B, C}};
    return m2 ? std::vector<Candidate>{{A, C}, {B, A}} : std::vector<Candidate>{{C, A}, {A, B}};
}

Candidate AlternativeCandidate(const Grower &g, const Triangle &t, int mode)
{
    const bool m2 = mode == kFixClear;
    const int na = t.across[0], nb = t.across[1];
    const bool aUsed = na >= 0 && g.used[size_t(na)], bUsed = nb >= 0 && g.used[size_t(nb)];
    if (na >= 0 && !aUsed && nb >= 0 && bUsed)
        return m2 ? Candidate{0, 2} : Candidate{2, 0};
    if (na >= 0 && !aUsed && nb >= 0 && !bUsed)
        return m2 ? Candidate{0, 1} : Candidate{1, 0};
    if (na >= 0 && aUsed && nb >= 0)
        return m2 ? Candidate{1, 2} : Candidate{2, 1};
    if (na >= 0 && nb < 0)
        return m2 ? Candidate{2, 0} : Candidate{0, 2};
    return m2 ? Candidate{1, 2} : Candidate{2, 1};
}

// The simple grower's pair; of the two, the edge that follows the other in
// the triangle's edge ring is e1.
Candidate SimpleCandidate(const Grower &g, const Triangle &t)
{
    const int na = t.across[0], nb = t.across[1];
    const bool aFree = na >= 0 && !g.used[size_t(na)];
    int p, q;
    if (na >= 0 && nb < 0)
        p = 2, q = 0;
    else if (aFree && nb >= 0 && g.used[size_t(nb)])
        p = 2, q = 0;
    else if (aFree && nb >= 0)
        p = 1, q = 0;
    else
        p = 2, q = 1;
    return (p + 1) % 3 == q ? Candidate{q, p} : Candidate{p, q};
}

_LtTriStrip *MakeStrip(const Strip &s, LtNat32 flags, LtStatus &status)
{
    auto *strip = new (std::nothrow) _LtTriStrip{};
    if (!strip) {
        status |= kNoMemory;
        return nullptr;
    }
    RlGenericReference *ring = nullptr;
    for (void *v : s.vertices) {
        LtReference *r = LiVertexReferenceCreate(v);
        if (!r) {
            if (ring)
                LiVertexReferenceDestroy(nullptr, reinterpret_cast<LtReference *>(ring), 0);
            delete strip;
            status |= kNoMemory;
            return nullptr;
        }
        ring = RlRing(LiVertexReferenceAppend(reinterpret_cast<LtReference *>(ring), r));
    }
    // The ring's handle is its last node; the strip starts after it.
    strip->first = ring ? ring->next : nullptr;
    strip->flags = flags | (s.direction ? kDirection : 0);
    return strip;
}

int OrientationMode(LtNat32 options)
{
    const bool four = options & 4, eight = options & 8;
    if (four == eight)
        return kFree;
    return four ? kFixSet : kFixClear;
}

// ---- Object streams ------------------------------------------------------------
// A mesh is written as a reference to its first strip; a strip as its
// vertex reference ring (one of the primitive's ring objects), the next
// strip and its flags. Meshes and strips are made only while a primitive's
// mesh property is read, and what a read made is taken back when it fails.

constexpr LtNat32 kMeshType = 0x160001, kStripType = 0x160002, kVrefType = 0x20006, kRefBit = 0x1000000;
constexpr LtNat32 kNat32Code = 2, kObjectStreamModule = 149, kArchiveModule = 150;
constexpr LtStatus kStreamFailed = 2;
// Strips are read one inside the other: a longer chain is refused rather
// than run the stack out.
constexpr LtNat32 kStripDepthLimit = 4096;

typedef LtStatus (*ValueWriteFunc)(LtNat32 code, void *value, RlObjectStream *stream);
typedef LtStatus (*ValueReadFunc)(LtNat32 code, void *target, RlObjectStream *stream);
typedef LtStatus (*ObjectDeclareFunc)(LtNat32 kind, LtNat32 version, LtFunc write, LtFunc read,
                                      LtFunc allocate, LtFunc deallocate);

LtStatus WriteValue(LtNat32 code, void *value, RlObjectStream *s)
{
    auto write = reinterpret_cast<ValueWriteFunc>(LiCallBackGet(0x700004));
    return write ? write(code, value, s) : kStreamFailed;
}

LtStatus ReadValue(LtNat32 code, void *target, RlObjectStream *s)
{
    auto read = reinterpret_cast<ValueReadFunc>(LiCallBackGet(0x700005));
    return read ? read(code, target, s) : kStreamFailed;
}

struct StreamRead
{
    std::vector<_LtTriMesh *> meshes;
    std::vector<_LtTriStrip *> strips;
    LtNat32 depth = 0;
};
thread_local StreamRead *t_read = nullptr;

// The records a failed read made: their rings are the primitive read's and
// go with it.
void Discard(StreamRead &r)
{
    for (_LtTriStrip *strip : r.strips)
        delete strip;
    for (_LtTriMesh *mesh : r.meshes)
        delete mesh;
    r.strips.clear();
    r.meshes.clear();
}

RlGenericReference *RingHandle(RlGenericReference *first)
{
    RlGenericReference *n = first;
    for (size_t guard = 0; n && n->next != first && guard < (size_t(1) << 26); ++guard)
        n = n->next;
    return n;
}

LtStatus MeshWrite(void *object, RlObjectStream *s)
{
    auto *mesh = static_cast<_LtTriMesh *>(object);
    if (!mesh)
        return kStreamFailed;
    return WriteValue(kRefBit | kStripType, &mesh->first, s);
}

LtStatus MeshRead(void *object, RlObjectStream *s)
{
    auto *mesh = static_cast<_LtTriMesh *>(object);
    if (!mesh)
        return kStreamFailed;
    return ReadValue(kRefBit | kStripType, &mesh->first, s);
}

void *MeshCreate(LtNat32)
{
    if (!t_read)
        return nullptr;
    auto *mesh = new (std::nothrow) _LtTriMesh{};
    if (!mesh)
        return nullptr;
    try {
        t_read->meshes.push_back(mesh);
    } catch (const std::bad_alloc &) {
        delete mesh;
        return nullptr;
    }
    mesh->references = 1;
    return mesh;
}

LtStatus StripWrite(void *object, RlObjectStream *s)
{
    auto *strip = static_cast<_LtTriStrip *>(object);
    if (!strip)
        return kStreamFailed;
    RlGenericReference *handle = RingHandle(strip->first);
    return WriteValue(kRefBit | kVrefType, &handle, s) | WriteValue(kRefBit | kStripType, &strip->next, s) |
           WriteValue(kNat32Code, &strip->flags, s);
}

LtStatus StripRead(void *object, RlObjectStream *s)
{
    auto *strip = static_cast<_LtTriStrip *>(object);
    if (!strip || !t_read || t_read->depth >= kStripDepthLimit)
        return kStreamFailed;
    RlGenericReference *ring = nullptr;
    LtStatus status = ReadValue(kRefBit | kVrefType, &ring, s);
    if (status & kStreamFailed)
        return status;
    if (!ring || !RlPrimitiveReadClaimRing(ring))
        return status | kStreamFailed;
    strip->first = ring->next;
    ++t_read->depth;
    status |= ReadValue(kRefBit | kStripType, &strip->next, s);
    --t_read->depth;
    if (!(status & kStreamFailed))
        status |= ReadValue(kNat32Code, &strip->flags, s);
    return status;
}

void *StripCreate(LtNat32)
{
    if (!t_read)
        return nullptr;
    auto *strip = new (std::nothrow) _LtTriStrip{};
    if (!strip)
        return nullptr;
    try {
        t_read->strips.push_back(strip);
    } catch (const std::bad_alloc &) {
        delete strip;
        return nullptr;
    }
    return strip;
}

// The stream hands back nothing it did not make: records are the reader's.
void KeepRecord(void *) {}

// A copy that shares its source's mesh names the source's vertices: it
// writes none.
LtStatus PropertyStreamWrite(LtPrimitive p, RlObjectStream *s)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    if (!RlTriMeshOwnedBy(mesh, p))
        mesh = nullptr;
    return WriteValue(kRefBit | kMeshType, &mesh, s);
}

LtStatus PropertyStreamRead(LtPrimitive p, RlObjectStream *s)
{
    StreamRead read;
    StreamRead *outer = t_read;
    t_read = &read;
    _LtTriMesh *mesh = nullptr;
    LtStatus status = ReadValue(kRefBit | kMeshType, &mesh, s);
    t_read = outer;
    bool whole = !(status & kStreamFailed) && (mesh != nullptr) == !read.meshes.empty() &&
                 read.meshes.size() <= 1 && (!mesh || mesh == read.meshes.front());
    // Every strip made is the mesh's, once, in one chain that ends.
    if (whole && mesh) {
        std::unordered_map<_LtTriStrip *, bool> seen;
        for (_LtTriStrip *strip : read.strips)
            seen[strip] = false;
        size_t chained = 0;
        for (_LtTriStrip *strip = mesh->first; strip && whole; strip = strip->next, ++chained) {
            auto it = seen.find(strip);
            whole = it != seen.end() && !it->second && strip->first;
            if (whole)
                it->second = true;
        }
        whole = whole && chained == read.strips.size();
    } else if (whole) {
        whole = read.strips.empty();
    }
    if (whole && mesh) {
        mesh->references = 1;
        mesh->owner = p->selfKey;
        Clear(Place(p));
        whole = !(Store(p, mesh) & 2);
    }
    if (!whole) {
        Discard(read);
        return status | kStreamFailed;
    }
    return status;
}

// ---- Tag archives ------------------------------------------------------------------
// A mesh is a "TriMesh" element holding one "TriStrip" element a strip, in
// order; a strip carries its flags and, as an array of words, its corners
// by their places in the primitive's vertex ring (the order in which the
// primitive's vertices are written and read back).

} // namespace

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kTriMeshTag = 0x160001, kTriStripTag = 0x160002, kWordsTag = 115, kWordsType = 24;
constexpr LtStatus kArchiveDamaged = 2;

// A strip and a mesh as read, before they name a primitive's vertices.
struct StripRecord
{
    LtNat32 flags = 0;
    std::vector<LtNat32> corners;
};
struct MeshRecord
{
    std::vector<StripRecord> strips;
};

// The places of the primitive's vertices while its mesh is written.
thread_local const std::unordered_map<void *, LtNat32> *t_places = nullptr;

LtStatus TriStripWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *strip = static_cast<_LtTriStrip *>(value);
    if (!strip || !t_places || !attributes)
        return kArchiveDamaged;
    std::vector<LtNat32> corners;
    for (RlGenericReference *n = strip->first; n;) {
        auto found = t_places->find(n->data);
        if (found == t_places->end())
            return kArchiveDamaged;
        corners.push_back(found->second);
        n = n->next;
        if (n == strip->first || corners.size() > t_places->size() * 4 + 4)
            break;
    }
    const LtData flags = RlDataNat32(strip->flags, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kTriStripTag, attributes);
    LtData words{};
    words.type = kWordsType;
    words.value.arr.count = LtNat32(corners.size());
    words.value.arr.elements = corners.data();
    status |= RlArchiveWriteByTagCode(kWordsTag, writer, 0, 0, &words);
    return status | RlArchiveWriterEndElement(writer, kTriStripTag);
}

LtStatus TriMeshWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *mesh = static_cast<_LtTriMesh *>(value);
    LtStatus status = RlArchiveWriterBeginElement(writer, kTriMeshTag, attributes);
    for (_LtTriStrip *strip = mesh ? mesh->first : nullptr; strip && !(status & 2); strip = strip->next)
        status |= RlArchiveWriteByTagCode(kTriStripTag, writer, 0, 0, strip);
    return status | RlArchiveWriterEndElement(writer, kTriMeshTag);
}

LtStatus TriStripEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *read = new (std::nothrow) StripRecord;
    if (!read)
        return kNoMemory;
    const LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
    if (!flags || flags->type != LtTypeBitfield) {
        delete read;
        return kArchiveDamaged;
    }
    read->flags = flags->value.n32;
    size_t arrays = 0;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next) {
        const auto *v = static_cast<const LtData *>(n->record.value);
        if (!v)
            continue;
        if (n->record.code != int32_t(kWordsTag) || v->type != kWordsType || arrays++) {
            delete read;
            return kArchiveDamaged;
        }
        const auto *e = static_cast<const LtNat32 *>(v->value.arr.elements);
        try {
            read->corners.assign(e, e + (e ? v->value.arr.count : 0));
        } catch (const std::bad_alloc &) {
            delete read;
            return kNoMemory;
        }
    }
    if (read->corners.size() < 3) {
        delete read;
        return kArchiveDamaged;
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, read)) {
        delete read;
        return given;
    }
    return 0;
}

void TriStripFree(RlArchiveValue *record)
{
    if (record && record->value)
        delete static_cast<StripRecord *>(record->value);
    if (record)
        record->value = nullptr;
}

LtStatus TriMeshEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *read = new (std::nothrow) MeshRecord;
    if (!read)
        return kNoMemory;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next) {
        if (!n->record.value)
            continue;
        // Only strips belong in a mesh, each its own.
        if (n->record.code != int32_t(kTriStripTag) || (n->record.flags & RlArchiveValue::kTableOwned)) {
            delete read;
            return kArchiveDamaged;
        }
        try {
            read->strips.push_back(std::move(*static_cast<StripRecord *>(n->record.value)));
        } catch (const std::bad_alloc &) {
            delete read;
            return kNoMemory;
        }
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, read)) {
        delete read;
        return given;
    }
    return 0;
}

void TriMeshFree(RlArchiveValue *record)
{
    if (record && record->value)
        delete static_cast<MeshRecord *>(record->value);
    if (record)
        record->value = nullptr;
}

// The vertex ring of the primitive, in order.
std::vector<void *> VertexRing(LtPrimitive p)
{
    std::vector<void *> out;
    void *entry = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    for (void *v = entry; v && out.size() < (size_t(1) << 26);) {
        out.push_back(v);
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
        if (v == entry)
            break;
    }
    return out;
}

// A copy sharing its source's mesh names the source's vertices: it writes
// an empty mesh, and reads back without one.
LtStatus PropertyArchiveWrite(LtPrimitive p, LcWriter *writer)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    if (!RlTriMeshOwnedBy(mesh, p))
        mesh = nullptr;
    std::unordered_map<void *, LtNat32> places;
    try {
        const std::vector<void *> ring = VertexRing(p);
        for (size_t i = 0; i < ring.size(); ++i)
            places.emplace(ring[i], LtNat32(i));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    const auto *outer = t_places;
    t_places = &places;
    const LtStatus status = RlArchiveWriteByTagCode(kTriMeshTag, writer, 0, 0, mesh);
    t_places = outer;
    return status;
}

LtStatus PropertyArchiveRead(LtPrimitive p, RlArchiveValue *value)
{
    if (!value || (value->value && value->code != int32_t(kTriMeshTag)))
        return kArchiveDamaged;
    const auto *read = static_cast<const MeshRecord *>(value->value);
    if (!read || read->strips.empty())
        return 0;
    std::vector<void *> ring;
    try {
        ring = VertexRing(p);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (const StripRecord &strip : read->strips)
        for (LtNat32 corner : strip.corners)
            if (corner >= ring.size())
                return kArchiveDamaged;
    if (_LtTriMesh *old = RlPrimitiveTriMesh(p)) {
        Clear(Place(p));
        RlTriMeshRelease(p, old);
    }
    LtStatus status = 0;
    _LtTriMesh *mesh = RlTriMeshAttach(p, &status);
    if (!mesh)
        return status;
    _LtTriStrip **tail = &mesh->first;
    for (const StripRecord &record : read->strips) {
        LtReference *corners = nullptr;
        for (LtNat32 corner : record.corners) {
            LtReference *one = LiVertexReferenceCreate(ring[corner]);
            if (!one) {
                status |= kNoMemory;
                break;
            }
            corners = LiVertexReferenceAppend(corners, one);
        }
        auto *strip = status & 2 ? nullptr : new (std::nothrow) _LtTriStrip{};
        if (!strip) {
            if (corners)
                LiVertexReferenceDestroy(p, corners, 0);
            Clear(Place(p));
            RlTriMeshRelease(p, mesh);
            return status | kNoMemory;
        }
        strip->first = reinterpret_cast<RlGenericReference *>(corners)->next;
        strip->flags = record.flags;
        *tail = strip;
        tail = &strip->next;
    }
    return 0;
}

// A primitive whose read failed lets go of the mesh the read gave it; the
// strips' rings go with the read's others.
void TakeBack(LtPrimitive p)
{
    unsigned char *place = Place(p);
    auto *mesh = place ? static_cast<_LtTriMesh *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
    if (!mesh)
        return;
    Clear(place);
    for (_LtTriStrip *strip = mesh->first; strip;) {
        _LtTriStrip *next = strip->next;
        delete strip;
        strip = next;
    }
    delete mesh;
}

} // namespace

_LtTriMesh *RlPrimitiveTriMesh(LtPrimitive p)
{
    unsigned char *place = Place(p);
    return place ? static_cast<_LtTriMesh *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

LtStatus RlTriMeshRelease(LtPrimitive p, _LtTriMesh *mesh)
{
    if (!mesh)
        return 0;
    if (mesh->references >= 2) {
        --mesh->references;
        return 0;
    }
    LtStatus status = 0;
    for (_LtTriStrip *s = mesh->first; s;) {
        _LtTriStrip *next = s->next;
        if (s->first)
            status |= LiVertexReferenceDestroy(p, reinterpret_cast<LtReference *>(s->first), 0);
        delete s;
        s = next;
    }
    delete mesh;
    return status;
}

bool RlTriMeshOwnedBy(const _LtTriMesh *mesh, LtPrimitive p)
{
    return mesh && p && p->selfKey && mesh->owner == p->selfKey;
}

namespace
{

// A contents change moved the primitive's vertices: its own strips follow.
void VerticesMoved(LtPrimitive p, RlVertexMovedFunc moved, void *context)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    if (!RlTriMeshOwnedBy(mesh, p))
        return;
    for (_LtTriStrip *s = mesh->first; s; s = s->next)
        for (RlGenericReference *n = s->first; n;) {
            n->data = moved(context, n->data);
            n = n->next;
            if (n == s->first)
                break;
        }
}

} // namespace

_LtTriMesh *RlTriMeshAttach(LtPrimitive p, LtStatus *status)
{
    auto *mesh = new (std::nothrow) _LtTriMesh{};
    if (!mesh) {
        *status |= kNoMemory;
        return nullptr;
    }
    mesh->references = 1;
    mesh->owner = p->selfKey;
    const LtStatus stored = Store(p, mesh);
    if (stored & 2) {
        delete mesh;
        *status |= stored;
        return nullptr;
    }
    return mesh;
}

LtStatus RlTriMeshPropertyDeclare()
{
    LtNat32 type = 0, count = 0;
    if (LiPropertyEnquire(RL_PROP_PRIM_TRI_MESH, nullptr, &type, &count, nullptr) != 0) {
        char name[64];
        std::snprintf(name, sizeof name, "ligeops:%s:%d", "tri_mesh", 314);
        if (LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1) != RL_PROP_PRIM_TRI_MESH)
            return 0;
    } else if (type != LtTypeGenericPtr || count != 1) {
        return kRefused;
    }
    const struct
    {
        LtNat32 code;
        LtFunc function;
    } rows[] = {{2, Fn(PropertyInit)},         {5, Fn(PropertyDestroy)},      {4, Fn(PropertyGet)},
                {1, Fn(PropertyCopy)},         {3, Fn(PropertyDebug)},        {28, Fn(PropertyStreamRead)},
                {32, Fn(PropertyStreamWrite)}, {36, Fn(PropertyArchiveRead)}, {40, Fn(PropertyArchiveWrite)}};
    LtStatus status = RlVertexMoveHookAdd(VerticesMoved) | RlPrimitiveTakeBackHookAdd(TakeBack);
    for (const auto &r : rows)
        status |= LiPropertySetCallBack(RL_PROP_PRIM_TRI_MESH, r.code, r.function);
    return status;
}

LtStatus LiPrimitiveTriMesh(LtPrimitive p)
{
    RlPrimitiveChanged(p);
    RlGeometryOperatorsState *state = RlGeometryOperatorsStateGet();
    if (!p || !state)
        return 0;
    const LtNat32 kind = LiPrimitiveGetFlags(p) & 0xF;
    if (kind != kKindMesh && kind != kKindStrips)
        return 0;
    const LtNat32 options = state->stripOptions;
    const int mode = OrientationMode(options);
    LtStatus status = 0;
    if (_LtTriMesh *old = RlPrimitiveTriMesh(p)) {
        Clear(Place(p));
        const LtStatus released = RlTriMeshRelease(p, old);
        if (released) {
            Store(p, nullptr);
            return released;
        }
    }
    _LtTriMesh *mesh = RlTriMeshAttach(p, &status);
    if (!mesh)
        return status;

    Grower g(p, RlModelStores(p, LI_PROP_VERT_COVERT));
    // The triangles, and each edge's one or two triangles by their
    // canonical corners.
    try {
        void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        for (void *polygon = entry; polygon;) {
            Triangle t{polygon, {}, {}, {-1, -1, -1}, false};
            RlGenericReference *ring = RlPolygonRing(p, polygon);
            int n = 0;
            if (ring) {
                RlGenericReference *node = ring->next;
                do {
                    if (n < 3)
                        t.v[n] = node->data;
                    ++n;
                    node = node->next;
                } while (node != ring->next && n < 4);
            }
            t.usable = n == 3 && t.v[0] && t.v[1] && t.v[2];
            for (int k = 0; k < 3; ++k)
                t.canon[k] = g.Canonical(t.v[k]);
            if (t.usable &&
                (t.canon[0] == t.canon[1] || t.canon[1] == t.canon[2] || t.canon[0] == t.canon[2]))
                t.usable = false;
            g.triangles.push_back(t);
            polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
            if (polygon == entry || g.triangles.size() >= (size_t(1) << 26))
                break;
        }
        struct PairHash
        {
            size_t operator()(const std::pair<void *, void *> &k) const
            {
                return std::hash<void *>()(k.first) * 31 + std::hash<void *>()(k.second);
            }
        };
        std::unordered_map<std::pair<void *, void *>, std::pair<int, int>, PairHash> edges;
        edges.reserve(g.triangles.size() * 2);
        auto key = [](void *a, void *b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
        for (size_t i = 0; i < g.triangles.size(); ++i) {
            const Triangle &t = g.triangles[i];
            if (!t.usable)
                continue;
            for (int k = 0; k < 3; ++k) {
                auto [it, fresh] = edges.try_emplace(key(t.canon[k], t.canon[(k + 1) % 3]), int(i), -1);
                if (!fresh)
                    it->second.second = it->second.second == -1 ? int(i) : -2;
            }
        }
        for (size_t i = 0; i < g.triangles.size(); ++i) {
            Triangle &t = g.triangles[i];
            if (!t.usable)
                continue;
            for (int k = 0; k < 3; ++k) {
                const auto &two = edges[key(t.canon[k], t.canon[(k + 1) % 3])];
                if (two.second >= 0)
                    t.across[k] = two.first == int(i) ? two.second : two.first;
            }
        }
        g.used.assign(g.triangles.size(), 0);
    } catch (const std::bad_alloc &) {
        return status | kNoMemory;
    }

    const bool simple = !(options & 1);
    const bool alternative = !simple && state->alternativeStrips;
    // A triangle an orientation fix gave back behind the walk is met by
    // another walk: every triangle ends in a strip.
    bool again = true;
    while (again && !(status & kNoMemory)) {
        again = false;
        for (size_t i = 0; i < g.triangles.size() && !(status & kNoMemory); ++i) {
            if (g.used[i])
                continue;
            const Triangle &t = g.triangles[i];
            if (!t.usable) {
                // A polygon that is not a triangle is left out of the strips.
                g.used[i] = 1;
                continue;
            }
            Strip best;
            LtNat32 flags = 1;
            try {
                if (simple) {
                    const Candidate c = SimpleCandidate(g, t);
                    best = g.Grow(int(i), c.e1, c.e2);
                    flags = 2;
                } else if (alternative) {
                    const Candidate c = AlternativeCandidate(g, t, mode);
                    best = g.Grow(int(i), c.e1, c.e2);
                    g.Fix(best, mode);
                } else {
                    // Each candidate grows alone: its marks are taken back
                    // before the next one grows; the longest (the later on a
                    // tie) is marked again.
                    bool first = true;
                    for (const Candidate &c : DefaultCandidates(t, mode)) {
                        Strip s = g.Grow(int(i), c.e1, c.e2);
                        g.Fix(s, mode);
                        for (int ti : s.taken)
                            g.used[size_t(ti)] = 0;
                        if (first || s.vertices.size() >= best.vertices.size())
                            best = std::move(s);
                        first = false;
                    }
                    for (int ti : best.taken)
                        g.used[size_t(ti)] = 1;
                }
            } catch (const std::bad_alloc &) {
                status |= kNoMemory;
                break;
            }
            if (best.dropped >= 0) {
                g.used[size_t(best.dropped)] = 0;
                again = again || size_t(best.dropped) <= i;
            }
            _LtTriStrip *strip = MakeStrip(best, flags, status);
            if (!strip)
                break;
            strip->next = mesh->first;
            mesh->first = strip;
        }
    }
    return status;
}

_LtTriMesh *LiPrimitiveGetTriMesh(LtPrimitive p)
{
    return RlPrimitiveTriMesh(p);
}

_LtTriStrip *LiTriMeshGetTriStrip(_LtTriMesh *mesh)
{
    return mesh ? mesh->first : nullptr;
}

_LtTriStrip *LiTriStripGetNext(_LtTriStrip *strip)
{
    return strip ? strip->next : nullptr;
}

LtReference *LiTriStripGetFirstVertex(_LtTriStrip *strip)
{
    return strip ? reinterpret_cast<LtReference *>(strip->first) : nullptr;
}

LtNat32 LiTriStripGetPolygonDirection(_LtTriStrip *strip)
{
    return strip ? strip->flags & kDirection : 0;
}

LtNat32 LiTriStripGetFlags(_LtTriStrip *strip)
{
    return strip ? strip->flags : 0;
}

LtStatus RlTriMeshRegisterArchive()
{
    if (LiModuleIsInitialised(kArchiveModule, 0) != 0)
        return 0;
    if (!RlArchiveTagFind(kTriStripTag)) {
        LcTagIntBase *strip =
            RlArchiveUserTagRegister(kTriStripTag, "TriStrip", nullptr, TriStripEnd, TriStripWrite,
                                     TriStripFree, nullptr, nullptr, nullptr);
        if (!strip || RlArchiveUserTagAddArg(strip, 1, "flags", LtTypeBitfield))
            return 2;
    }
    if (!RlArchiveTagFind(kTriMeshTag) &&
        !RlArchiveUserTagRegister(kTriMeshTag, "TriMesh", nullptr, TriMeshEnd, TriMeshWrite, TriMeshFree,
                                  nullptr, nullptr, nullptr))
        return 2;
    return 0;
}

LtStatus RlTriMeshRegisterObjects(LtBoolean *declared)
{
    if (!declared || *declared || LiModuleIsInitialised(kObjectStreamModule, 0) != 0)
        return 0;
    auto declare = reinterpret_cast<ObjectDeclareFunc>(LiCallBackGet(0x950006));
    if (!declare)
        return 0;
    const LtStatus status =
        declare(kMeshType, 1, Fn(MeshWrite), Fn(MeshRead), Fn(MeshCreate), Fn(KeepRecord)) |
        declare(kStripType, 1, Fn(StripWrite), Fn(StripRead), Fn(StripCreate), Fn(KeepRecord));
    if (!(status & 2))
        *declared = 1;
    return status & 2;
}
