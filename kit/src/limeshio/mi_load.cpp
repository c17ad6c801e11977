// Loading: the header and the property descriptions are checked against
// the kit's own property table, then every primitive block becomes a new
// polygon mesh. Counts are bounded by what the file can still hold,
// polygon indices by the vertices read, names and tokens by their buffers.
#include "mi_vars.h"

#include <cstring>
#include <map>

namespace meshio
{
namespace
{

constexpr const char *kSaveStateName = "liradios:save_state";

// The flag bits a file gives a loaded mesh: how it is shaded and lit
// (two-sided, no shadow cast or received, backdrop, the two ray and tone
// bits, and the two marks of colours whose direct light was taken out, so
// that a saved radiosity solution puts it back and does not take it out a
// second time). The other bits describe what the model did with a primitive
// in the process that saved it (edges built, a transform, made by
// expansion and so destroyed by contraction, kept from destroying, rings
// it owns): a file's word must not claim them for a new primitive the
// caller owns, which would then refuse to go or be freed behind its back.
constexpr LtNat32 kMeshFileFlagBits =
    0x40 | 0x4000 | 0x8000 | 0x10000 | 0x100000 | 0x200000 | 0x40000000 | 0x80000000;

// A property as the file describes it, with the kit's id it stands for.
struct Described
{
    LtNat32 kitId, type, count, size, kitSize;
};

// A saved number in a pointer place: a key of the number kind whose object
// word is the number itself (never read through); 0 stays 0.
bool StoreNumber(unsigned char *place, LtNat32 number)
{
    void *word = reinterpret_cast<void *>(static_cast<uintptr_t>(number));
    return number == 0 ? (std::memset(place, 0, sizeof(LtNat32)), true)
                       : RlGeomKeyStore(place, word, kMeshNumberKey) != 0;
}

// Properties that hold the primitive's rings.
bool Structural(LtNat32 id)
{
    return id == kMeshFirstPolygon || id == kMeshFirstVertex || id == kMeshFirstEdge ||
           id == kMeshVertexRing || id == kMeshPolygonLink || id == kMeshEdgeLink || id == kMeshVertexLink;
}

bool ModelPresent()
{
    return LiPropertyEnquire && LiContentsUnion && LiContentsFindOffset && RlPrimitiveRecord &&
           LiPrimitiveGetFlags && LiPrimitiveSetFlags && LiPrimitiveReferenceCreate &&
           LiPrimitiveReferenceAppend && LiPrimitiveGetContents;
}

class Loader
{
public:
    explicit Loader(State &st) : st_(st), in_(st) {}

    LtStatus Header()
    {
        unsigned char magic[4];
        st_.form = kBinary;
        st_.swap = false;
        if (in_.Raw(magic, 4) != 0 || std::memcmp(magic, "RLM", 3) != 0)
            return 2;
        if (magic[3] == 'A')
            st_.form = kText;
        else if (magic[3] != 'B')
            return 2;
        int32_t version = 0;
        if (in_.Int(&version) != 0)
            return 2;
        if (st_.form == kBinary && (version < 1 || version > 9)) {
            // The other byte order: every integer and element is reversed.
            st_.swap = true;
            auto v = static_cast<uint32_t>(version);
            version = static_cast<int32_t>(__builtin_bswap32(v));
        }
        if (version < 1 || version > 2)
            return 2;
        int32_t words[6];
        for (int32_t &w : words)
            if (in_.Int(&w) != 0)
                return 2;
        if (words[0] != 8)
            return 2;
        properties_ = words[2];
        primitives_ = words[3];
        // Each description takes at least five integers, each primitive
        // block five.
        uint64_t left = Remaining();
        if (properties_ < 0 || primitives_ < 0 || uint64_t(properties_) * 10 > left ||
            uint64_t(primitives_) * 10 > left)
            return 2;
        return 0;
    }

    LtStatus Descriptions()
    {
        for (int32_t i = 0; i < properties_; ++i) {
            int32_t id = 0, type = 0, count = 0, size = 0;
            std::string name;
            if (in_.Int(&id) != 0 || in_.Name(&name) != 0 || in_.Int(&type) != 0 || in_.Int(&count) != 0 ||
                in_.Int(&size) != 0)
                return 2;
            if (id <= 0 || count < 0 || size < 0)
                return 2;
            LtNat32 kitId = static_cast<LtNat32>(id);
            if (name == kSaveStateName) {
                kitId = kMeshSaveState;
                if (id != static_cast<int32_t>(kMeshSaveState))
                    st_.saveStateId = static_cast<LtNat32>(id);
                st_.saveStateSize = static_cast<LtNat32>(size);
            }
            const char *kitName = nullptr;
            LtNat32 kitType = 0, kitCount = 0, kitSize = 0;
            if (LiPropertyEnquire(kitId, &kitName, &kitType, &kitCount, &kitSize) != 0) {
                kitId += 50;
                if (LiPropertyEnquire(kitId, &kitName, &kitType, &kitCount, &kitSize) != 0)
                    return 2;
            }
            if (!kitName || name != kitName || LtNat32(type) != kitType || LtNat32(count) > kitCount)
                return 2;
            // A pointer-like property holds a 4-byte number per element in
            // the file, as its handle keys do in memory.
            LtNat32 fileLimit = PointerLike(kitType) ? 4 * kitCount : kitSize;
            if (LtNat32(size) > fileLimit || (PointerLike(kitType) && LtNat32(size) != 4 * LtNat32(count)))
                return 2;
            described_[static_cast<LtNat32>(id)] = {kitId, kitType, LtNat32(count), LtNat32(size), kitSize};
        }
        return 0;
    }

    // One primitive block; null when it fails.
    LtPrimitive Primitive()
    {
        int32_t head[5];
        for (int32_t &w : head)
            if (in_.Int(&w) != 0)
                return nullptr;
        const int32_t vertices = head[1], edges = head[2], polygons = head[3], count = head[4];
        uint64_t left = Remaining();
        if (vertices < 0 || edges < 0 || polygons < 0 || count < 0 || uint64_t(vertices) > left ||
            uint64_t(edges) > left || uint64_t(polygons) > left || uint64_t(count) * 2 > left)
            return nullptr;
        // The ids, each as the kit knows it.
        std::vector<std::pair<LtNat32, const Described *>> ids;
        std::vector<LtNat32> kitIds;
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            if (in_.Int(&id) != 0)
                return nullptr;
            LtNat32 fileId = static_cast<LtNat32>(id);
            if (fileId == kMeshFlags) {
                ids.emplace_back(kMeshFlags, nullptr);
                continue;
            }
            if ((st_.saveStateId && fileId == st_.saveStateId) || fileId == kMeshSaveState) {
                auto it = described_.find(fileId);
                if (it == described_.end())
                    return nullptr;
                ids.emplace_back(kMeshSaveState, &it->second);
                kitIds.push_back(kMeshSaveState);
                continue;
            }
            auto it = described_.find(fileId);
            if (it == described_.end())
                return nullptr;
            ids.emplace_back(it->second.kitId, &it->second);
            kitIds.push_back(it->second.kitId);
        }
        LtContents contents =
            LiContentsUnion(st_.defaults, static_cast<LtNat32>(kitIds.size()), kitIds.data());
        if (!contents)
            return nullptr;
        LtPrimitive primitive = LiPrimitiveCreate(contents, 3);
        if (!primitive)
            return nullptr;
        contents = LiPrimitiveGetContents(primitive);
        auto *record = static_cast<unsigned char *>(RlPrimitiveRecord(primitive));
        bool ok = Record(primitive, contents, record, 1, ids);
        // Vertices, linked in a ring in file order. Each record is read as
        // it is made, so a count the data does not hold ends the load at
        // the data's end instead of making records for it first.
        std::vector<unsigned char *> made;
        if (ok && vertices > 0)
            ok = Ring(primitive, contents, record, vertices, kMeshFirstVertex, kMeshVertexLink, true, &made,
                      [&](unsigned char *v) { return Record(primitive, contents, v, 4, ids); });
        // Edge records are read past: the loader makes no edges.
        for (int32_t e = 0; e < edges && ok; ++e)
            ok = Record(primitive, contents, nullptr, 3, ids);
        std::vector<unsigned char *> faces;
        int32_t ringAt = LiContentsFindOffset(contents, kMeshVertexRing);
        if (ok && polygons > 0)
            ok = Ring(primitive, contents, record, polygons, kMeshFirstPolygon, kMeshPolygonLink, false,
                      &faces, [&](unsigned char *face) {
                          return Record(primitive, contents, face, 2, ids) && Indices(face, ringAt, made);
                      });
        if (!ok) {
            DestroyPrimitive(primitive);
            return nullptr;
        }
        if (LiPrimitiveResetProperty)
            LiPrimitiveResetProperty(primitive, kMeshBounds);
        LiPolygonResetProperty(primitive, nullptr, kMeshPolygonReset);
        return primitive;
    }

    int32_t Count() const { return primitives_; }

private:
    static void DestroyPrimitive(LtPrimitive primitive)
    {
        if (LiPrimitiveDestroy)
            LiPrimitiveDestroy(primitive);
    }

    // The values of the ids of one record class; a null record reads them
    // and lets them go.
    bool Record(LtPrimitive primitive, LtContents contents, unsigned char *record, LtNat32 recordClass,
                const std::vector<std::pair<LtNat32, const Described *>> &ids)
    {
        for (const auto &[kitId, d] : ids) {
            if (kitId >> 8 != recordClass)
                continue;
            if (kitId == kMeshFlags) {
                int32_t flags = 0;
                if (in_.Int(&flags) != 0)
                    return false;
                // The kind stays a polygon mesh; the model's own bits stay as
                // creating the primitive set them.
                if (record)
                    LiPrimitiveSetFlags(primitive, (LiPrimitiveGetFlags(primitive) & ~kMeshFileFlagBits) |
                                                       (static_cast<LtNat32>(flags) & kMeshFileFlagBits));
                continue;
            }
            int32_t at = record ? LiContentsFindOffset(contents, kitId) : 0;
            if (at < 0)
                return false;
            if (PointerLike(d->type)) {
                // Marshal numbers: each place gets a key of its own of the
                // number kind, which names no object of the model (so no
                // reader takes it for one) and goes with the record, so
                // destroying the loaded mesh takes only its own keys. The
                // ring heads and links are the loader's own, made below; a
                // number never stands in for them.
                for (LtNat32 i = 0; i < d->count; ++i) {
                    int32_t number = 0;
                    if (in_.Int(&number) != 0)
                        return false;
                    if (record && !Structural(kitId) && (i + 1) * sizeof(LtNat32) <= d->kitSize &&
                        !StoreNumber(record + at + size_t{i} * sizeof(LtNat32), static_cast<LtNat32>(number)))
                        return false;
                }
                continue;
            }
            std::vector<unsigned char> bytes(d->size);
            if (d->size && in_.Data(bytes.data(), d->size) != 0)
                return false;
            if (st_.swap) {
                if (kitId == kMeshSaveState)
                    SwapSaveState(bytes.data(), std::min(d->size, st_.saveStateSize));
                else if (kitId == kMeshPatch)
                    SwapPatch(bytes.data(), d->size);
                else if (d->count)
                    SwapElements(bytes.data(), d->size, d->size / d->count);
            }
            if (record && d->size)
                std::memcpy(record + at, bytes.data(), std::min(d->size, d->kitSize));
        }
        return true;
    }

    // Makes count records, each filled as it is made, linked in a ring
    // through the link property, the first held by the primitive.
    template <typename Fill>
    bool Ring(LtPrimitive primitive, LtContents contents, unsigned char *record, int32_t count,
              LtNat32 firstId, LtNat32 linkId, bool vertex, std::vector<unsigned char *> *made, Fill fill)
    {
        int32_t firstAt = LiContentsFindOffset(contents, firstId);
        int32_t linkAt = LiContentsFindOffset(contents, linkId);
        if (firstAt < 0 || linkAt < 0)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            auto *r =
                static_cast<unsigned char *>(vertex ? LiVertexCreate(primitive) : LiPolygonCreate(primitive));
            if (!r)
                return false;
            made->push_back(r);
            if (!fill(r))
                return false;
        }
        // Links and the first hold keys of the records they lead to.
        const LtNat32 kind = vertex ? kRlKeyVertex : kRlKeyPolygon;
        for (size_t i = 0; i < made->size(); ++i)
            if (!RlGeomKeyStore((*made)[i] + linkAt, (*made)[(i + 1) % made->size()], kind))
                return false;
        return RlGeomKeyStore(record + firstAt, (*made)[0], kind) != 0;
    }

    // A polygon's vertex indices up to -1, each in 0 to V - 1.
    bool Indices(unsigned char *face, int32_t ringAt, const std::vector<unsigned char *> &vertices)
    {
        LtReference *ring = nullptr;
        for (;;) {
            int32_t index = 0;
            if (in_.Int(&index) != 0)
                return false;
            if (index == -1)
                break;
            if (index < 0 || size_t(index) >= vertices.size())
                return false;
            LtReference *node = LiVertexReferenceCreate(vertices[size_t(index)]);
            if (!node)
                return false;
            LtReference *before = ring;
            ring = LiVertexReferenceAppend(ring, node);
            // The polygon holds its ring's key from the ring's first node on,
            // so the primitive lets the ring go if a later index fails. The
            // ring is known by its last node: its one key follows the handle.
            if (ringAt >= 0 && ring != before) {
                const LtNat32 held = RlGeomKeyAt(face + ringAt);
                if (!(held && RlGeomKeyRebind(held, ring)) &&
                    !RlGeomKeyStore(face + ringAt, ring, kRlKeyReferenceRing))
                    return false;
            }
        }
        return true;
    }

    State &st_;
    Reader in_;
    int32_t properties_ = 0, primitives_ = 0;
    std::map<LtNat32, Described> described_;
};

} // namespace
} // namespace meshio

using namespace meshio;

LtStatus LiMeshLoadSourceLength(uint64_t bytes)
{
    State *st = Current();
    if (!st)
        return 0x40000012;
    st->sourceLength = bytes;
    return 0;
}

bool LiMeshPointerType(LtNat32 type)
{
    return PointerLike(type);
}

LtNat32 LiMeshLoadedNumber(const void *place)
{
    if (!place)
        return 0;
    const void *word = RlGeomKeyObjectAt(place, kMeshNumberKey);
    return static_cast<LtNat32>(reinterpret_cast<uintptr_t>(word));
}

LtReference *LiMeshLoad()
{
    State *st = Current();
    if (!st || !ModelPresent())
        return nullptr;
    st->consumed = 0;
    st->handed = 0;
    st->saveStateId = 0;
    st->saveStateSize = 0;
    LtReference *list = nullptr;
    Loader loader(*st);
    if (loader.Header() == 0 && loader.Descriptions() == 0) {
        for (int32_t i = 0; i < loader.Count(); ++i) {
            LtPrimitive primitive = loader.Primitive();
            if (!primitive)
                break;
            LtReference *node = LiPrimitiveReferenceCreate(primitive);
            if (!node) {
                if (LiPrimitiveDestroy)
                    LiPrimitiveDestroy(primitive);
                break;
            }
            list = LiPrimitiveReferenceAppend(list, node);
        }
    }
    st->saveStateId = 0;
    st->saveStateSize = 0;
    st->sourceLength = 0;
    st->form = kBinary;
    st->swap = false;
    return list;
}
