// Extended planes and data descriptions. A plane keeps the typed
// per-pixel records of one buffer as a byte stream in 4096-byte chunks,
// written span by span; a region maps each span to the pixel offset of
// its records in the stream. A data description lists the typed entries
// of a record, so that a plane knows how many bytes a pixel takes.
//
// Planes are keyed by their buffer and id, so two buffers' ids never meet.
// Every copy is bounded by the bytes the stream holds: a span read past
// them, or a rewrite that would run into the spans that follow, is
// refused with 0x20000012.
#include "sb_vars.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Status for a plane, description or region span that cannot be found. The calls that work on an
// existing plane also return it when there is no module state or Owner gives no buffer.
constexpr LtStatus kNotFound = 2;

// A null handle stands for the current buffer; a non-null one must pass RlSbIsBuffer. The result
// may be null either way, so callers test it before use.
RlScreenBuffer *Owner(LtScreenBuffer buffer)
{
    if (!buffer)
        return LiScreenBufferGet();
    return RlSbIsBuffer(buffer) ? buffer : nullptr;
}

// Searches without inserting. Indexing the map with [] would leave a null plane under a missing
// key, and RlSbPlanesOfBufferRelease would later hand that null to Destroy.
RlSbPlane *Find(RlScreenBufferState *s, const RlScreenBuffer *b, LtNat32 id)
{
    auto it = s->planes.find({b, id});
    return it == s->planes.end() ? nullptr : it->second;
}

uint64_t RecordBytes(const RlSbDataDesc &d)
{
    // Summed in 64 bits, since one size times its count can pass 32 bits. An entry of 8 bytes
    // taken twice and one of 4 bytes taken once give 16 + 4 = 20 bytes a pixel. A description
    // without entries gives 0, which SetSpan refuses as a record size.
    uint64_t bytes = 0;
    for (const RlSbDataEntry &e : d.entries)
        bytes += uint64_t{LiTypeGetTypeSize(e.type)} * e.count;
    return bytes;
}

// Keeps the buffer's two memory totals in step. A refund works through unsigned wrap-around: -4096
// becomes 2^64 - 4096, and adding that takes 4096 off. Each charge needs a refund of the same
// size, or the totals drift.
void Charge(RlSbPlane *p, int64_t bytes)
{
    p->buffer->memory += static_cast<uint64_t>(bytes);
    p->buffer->planeMemory += static_cast<uint64_t>(bytes);
}

// Appends one zero-filled chunk to the stream. Counting and charging come after the push has
// succeeded, so a failure leaves the plane and the totals as they were, and FreeChunks can undo
// one count and one charge per chunk.
LtStatus AddChunk(RlScreenBufferState *s, RlSbPlane *p)
{
    auto *chunk = static_cast<uint8_t *>(std::calloc(kRlSbChunk, 1));
    if (!chunk)
        return kRlSbNoMemory;
    try {
        p->chunks.push_back(chunk);
    } catch (const std::bad_alloc &) {
        // The vector did not take the pointer, so nothing else would free it.
        std::free(chunk);
        return kRlSbNoMemory;
    }
    ++s->chunkCount;
    Charge(p, kRlSbChunk);
    return 0;
}

// Empties the stream but keeps the plane and its bytesPerPixel. writePosition must drop to 0 along
// with the chunks, because GetSpan uses it as the bound that keeps its chunk index valid.
void FreeChunks(RlScreenBufferState *s, RlSbPlane *p)
{
    for (uint8_t *chunk : p->chunks) {
        std::free(chunk);
        --s->chunkCount;
        Charge(p, -static_cast<int64_t>(kRlSbChunk));
    }
    p->chunks.clear();
    p->chunks.shrink_to_fit();
    p->writePosition = 0;
}

// The refunds and the map key are read from p, so the delete has to come last.
void Destroy(RlScreenBufferState *s, RlSbPlane *p)
{
    FreeChunks(s, p);
    Charge(p, -static_cast<int64_t>(sizeof(RlSbPlane)));
    s->planes.erase({p->buffer, p->id});
    delete p;
}

} // namespace

void RlSbPlanesOfBufferRelease(RlScreenBuffer *buffer)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return;
    // Destroy erases from s->planes, which would invalidate the iterator of a loop over that map.
    // The buffer's planes are therefore gathered first and destroyed in a second loop.
    std::vector<RlSbPlane *> mine;
    for (const auto &[key, plane] : s->planes)
        if (key.first == buffer)
            mine.push_back(plane);
    for (RlSbPlane *p : mine)
        Destroy(s, p);
}

LtStatus LiScreenBufferPlaneGetNextId(LtScreenBuffer buffer, LtNat32 *id)
{
    RlScreenBuffer *b = Owner(buffer);
    if (!b || !id)
        return kRlSbRefused;
    *id = ++b->lastPlaneId;
    return 0;
}

// An id already in use for the buffer is refused, not replaced. No stream memory is taken here:
// AllocateData has to supply the first chunk before SetSpan accepts records.
LtStatus LiScreenBufferPlaneCreate(LtScreenBuffer buffer, LtNat32 word, LtNat32 id, LtNat32 description)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = Owner(buffer);
    if (!s || !b)
        return kRlSbRefused;
    if (Find(s, b, id))
        return kRlSbRefused;
    auto *p = new (std::nothrow) RlSbPlane;
    if (!p)
        return kRlSbNoMemory;
    p->description = description;
    p->id = id;
    p->word = word;
    p->buffer = b;
    // The record size is worked out once and kept in the plane, so later changes to the
    // description do not reach it. An unknown description is no error here; bytesPerPixel then
    // stays as constructed.
    if (description) {
        auto d = s->descriptions.find(description);
        if (d != s->descriptions.end())
            p->bytesPerPixel = static_cast<LtNat32>(std::min<uint64_t>(RecordBytes(d->second), 0xFFFFFFFF));
    }
    try {
        s->planes[{b, id}] = p;
    } catch (const std::bad_alloc &) {
        // Nothing has been charged yet, so the delete is the whole undo. The charge below runs
        // once the map holds the plane.
        delete p;
        return kRlSbNoMemory;
    }
    Charge(p, sizeof(RlSbPlane));
    return 0;
}

LtStatus LiScreenBufferPlaneDestroy(LtScreenBuffer buffer, LtNat32, LtNat32 id)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = Owner(buffer);
    RlSbPlane *p = s && b ? Find(s, b, id) : nullptr;
    if (!p)
        return kNotFound;
    Destroy(s, p);
    return 0;
}

// Adds one more chunk on each call, whatever the stream already holds. The first one opens the
// plane for SetSpan, which adds further chunks by itself.
LtStatus LiScreenBufferPlaneAllocateData(LtScreenBuffer buffer, LtNat32, LtNat32 id)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = Owner(buffer);
    RlSbPlane *p = s && b ? Find(s, b, id) : nullptr;
    if (!p)
        return kNotFound;
    return AddChunk(s, p);
}

// The plane stays in the map with its record size. SetSpan is refused until AllocateData has run
// again.
LtStatus LiScreenBufferPlaneDeallocateData(LtScreenBuffer buffer, LtNat32, LtNat32 id)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = Owner(buffer);
    RlSbPlane *p = s && b ? Find(s, b, id) : nullptr;
    if (!p)
        return kNotFound;
    FreeChunks(s, p);
    return 0;
}

// Appends the records at the end of the stream or, when the region already maps the whole span to
// written bytes, rewrites them in place. The region is not changed here, so entering the span with
// its pixel offset is left to the caller.
LtStatus LiScreenBufferPlaneSetSpan(LtScreenBuffer buffer, LtScreenBufferRegion region, LtNat32 id,
                                    LtNat32 description, LtInt32 y, LtInt32 x0, LtInt32 x1,
                                    const void *records)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = Owner(buffer);
    RlSbPlane *p = s && b ? Find(s, b, id) : nullptr;
    if (!p)
        return kNotFound;
    if (!records)
        return kRlSbRefused;
    // The description argument counts only while the plane has no record size. Once set, the size
    // is not changed again and the argument is ignored.
    if (p->bytesPerPixel == 0) {
        auto d = s->descriptions.find(description);
        if (d == s->descriptions.end())
            return kNotFound;
        p->bytesPerPixel = static_cast<LtNat32>(std::min<uint64_t>(RecordBytes(d->second), 0xFFFFFFFF));
        if (p->bytesPerPixel == 0)
            return kRlSbRefused;
    }
    if (p->chunks.empty())
        return kRlSbRefused;
    if (x0 > x1)
        std::swap(x0, x1);
    // Both ends belong to the span, and the difference is taken in 64 bits. Columns -5 to 4 are 10
    // pixels, which at 16 bytes each make 160 bytes.
    const uint64_t bytes = (uint64_t(int64_t{x1} - x0) + 1) * p->bytesPerPixel;
    uint64_t at = p->writePosition;
    bool rewrite = false;
    LtInt32 offset = 0;
    // A rewrite needs one region span that holds both ends and a start below writePosition. With
    // 16 bytes a pixel and 160 bytes written, offset 4 rewrites from byte 64. Offset 10 lies
    // exactly at the end, so the records are appended there; a caller may thus add the span to the
    // region before calling.
    if (region && LiScreenBufferRegionContainsSpan(region, y, x0, x1) &&
        LiScreenBufferRegionGetSpanData(region, y, x0, x1, &offset) == 0 && offset >= 0 &&
        uint64_t(offset) * p->bytesPerPixel < p->writePosition) {
        at = uint64_t(offset) * p->bytesPerPixel;
        // A rewrite stays within the bytes already written, so it never
        // overwrites the records of spans that follow.
        if (at + bytes > p->writePosition)
            return kRlSbRefused;
        rewrite = true;
    }
    const auto *from = static_cast<const uint8_t *>(records);
    uint64_t done = 0;
    // Chunks are separate blocks, so the copy goes piece by piece. From position 4090, 20 bytes go
    // as 6 to the end of chunk 0 and 14 to the start of chunk 1.
    while (done < bytes) {
        const uint64_t chunk = at / kRlSbChunk, within = at % kRlSbChunk;
        while (chunk >= p->chunks.size())
            if (LtStatus status = AddChunk(s, p))
                return status;
        const uint64_t n = std::min<uint64_t>(bytes - done, kRlSbChunk - within);
        std::memcpy(p->chunks[chunk] + within, from + done, n);
        done += n;
        at += n;
        // Moved with each piece, so bytes already copied count as written even if a later AddChunk
        // fails. A rewrite must not move it, as the next append would then land on earlier
        // records.
        if (!rewrite)
            p->writePosition = at;
        // A write that fills a chunk to its end appends the next one.
        if (at % kRlSbChunk == 0 && at / kRlSbChunk >= p->chunks.size())
            if (LtStatus status = AddChunk(s, p))
                return status;
    }
    return 0;
}

LtStatus LiScreenBufferPlaneGetSpan(LtScreenBuffer buffer, LtScreenBufferRegion region, LtNat32 id, LtNat32,
                                    LtInt32 y, LtInt32 x0, LtInt32 x1, void *records)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = Owner(buffer);
    RlSbPlane *p = s && b ? Find(s, b, id) : nullptr;
    if (!p)
        return kNotFound;
    if (!records || !region)
        return kRlSbRefused;
    if (x0 > x1)
        std::swap(x0, x1);
    LtInt32 offset = 0;
    if (LiScreenBufferRegionGetSpanData(region, y, x0, x1, &offset) != 0 || offset < 0)
        return kNotFound;
    const uint64_t bytes = (uint64_t(int64_t{x1} - x0) + 1) * p->bytesPerPixel;
    uint64_t at = uint64_t(offset) * p->bytesPerPixel;
    // writePosition does not pass the end of the chunks, so after this test the loop can index
    // them without growing the stream.
    if (at + bytes > p->writePosition)
        return kRlSbRefused;
    auto *to = static_cast<uint8_t *>(records);
    uint64_t done = 0;
    while (done < bytes) {
        const uint64_t chunk = at / kRlSbChunk, within = at % kRlSbChunk;
        const uint64_t n = std::min<uint64_t>(bytes - done, kRlSbChunk - within);
        std::memcpy(to + done, p->chunks[chunk] + within, n);
        done += n;
        at += n;
    }
    return 0;
}

LtStatus LiScreenBufferGetNextDataName(LtNat32 *name)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s || !name)
        return kRlSbRefused;
    *name = s->nextDataName++;
    return 0;
}

LtNat32 LiScreenBufferDataDescCreate(LtNat32 count, const LtNat32 *names, const LtNat32 *types,
                                     const LtNat32 *counts, const LtNat32 *reserved)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return 0;
    // The id is used up even when the arguments are refused or memory runs out, so ids may have
    // gaps. A result of 0 means failure.
    const LtNat32 id = ++s->lastDescriptionId;
    if (count && (!names || !types || !counts))
        return 0;
    try {
        // Built aside and moved into the map when complete, so a failure on the way leaves no
        // half-filled description. A null reserved array counts as zeros.
        RlSbDataDesc d;
        d.id = id;
        d.entries.reserve(count);
        for (LtNat32 i = 0; i < count; ++i)
            d.entries.push_back({names[i], types[i], counts[i], reserved ? reserved[i] : 0});
        s->descriptions[id] = std::move(d);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return id;
}

// Here n is a row position in the table, not the name stored in that row: n = 7 yields an entry
// named 8, and n = 8 one named 7. Reordering the rows would change what callers receive.
LtNat32 LiScreenBufferDataDescCreateFromName(LtNat32 n)
{
    struct Predefined
    {
        LtNat32 name, type, count;
    };
    static constexpr Predefined kTable[18] = {
        {0, LtTypeFloat, 2},    {1, LtTypeFloat, 8},   {2, LtTypeFloat, 2},  {3, LtTypeFloat, 8},
        {4, LtTypeVector, 2},   {5, LtTypeVector, 1},  {6, LtTypeVector, 1}, {8, LtTypeColour, 1},
        {7, LtTypeColour, 1},   {9, LtTypeFloat, 1},   {10, LtTypeFloat, 1}, {11, LtTypeFloat, 1},
        {11, LtTypeFloat, 1},   {11, LtTypeFloat, 1},  {14, LtTypeFloat, 1}, {15, LtTypeBoolean, 1},
        {16, LtTypeBoolean, 1}, {17, LtTypeColour, 1},
    };
    if (n >= 18)
        return 0;
    const LtNat32 reserved = 0;
    return LiScreenBufferDataDescCreate(1, &kTable[n].name, &kTable[n].type, &kTable[n].count, &reserved);
}

// Planes hold their own copy of the record size, so a plane that already has one keeps working
// after its description is gone.
LtStatus LiScreenBufferDataDescDestroy(LtNat32 id)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return kRlSbRefused;
    return s->descriptions.erase(id) ? 0 : kNotFound;
}

LtStatus LiScreenBufferDataDescUnion(LtNat32 a, LtNat32 b)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return kRlSbRefused;
    auto da = s->descriptions.find(a), db = s->descriptions.find(b);
    if (da == s->descriptions.end() || db == s->descriptions.end())
        return kNotFound;
    // Gathered before the insertion, so each entry of b is compared with the entries a had on
    // entry. For a shared name the type and count of a stay.
    std::vector<RlSbDataEntry> add;
    for (const RlSbDataEntry &e : db->second.entries) {
        const auto &mine = da->second.entries;
        if (std::none_of(mine.begin(), mine.end(), [&](const RlSbDataEntry &m) { return m.name == e.name; }))
            add.push_back(e);
    }
    try {
        da->second.entries.insert(da->second.entries.end(), add.begin(), add.end());
    } catch (const std::bad_alloc &) {
        return kRlSbNoMemory;
    }
    return 0;
}

// The answer shares its range with the status codes: 1 for a subset, 0 for none, 2 for an unknown
// id. Callers must compare with 1, not test for nonzero. Only names are compared, and an empty a
// counts as a subset.
LtStatus LiScreenBufferDataDescIsSubSet(LtNat32 a, LtNat32 b)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return kRlSbRefused;
    auto da = s->descriptions.find(a), db = s->descriptions.find(b);
    if (da == s->descriptions.end() || db == s->descriptions.end())
        return kNotFound;
    for (const RlSbDataEntry &e : da->second.entries) {
        const auto &theirs = db->second.entries;
        if (std::none_of(theirs.begin(), theirs.end(),
                         [&](const RlSbDataEntry &t) { return t.name == e.name; }))
            return 0;
    }
    return 1;
}

LtStatus LiScreenBufferDataDescEnquire(LtNat32 id, LtNat32 *count, const LtNat32 **names,
                                       const LtNat32 **types, const LtNat32 **counts,
                                       const LtNat32 **reserved)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s || !count)
        return kRlSbRefused;
    auto d = s->descriptions.find(id);
    if (d == s->descriptions.end())
        return kNotFound;
    // The four arrays belong to the module state, so pointers returned by an earlier enquiry stop
    // being usable here. Callers that need the values longer must copy them.
    for (auto &v : s->enquiry)
        v.clear();
    for (const RlSbDataEntry &e : d->second.entries) {
        s->enquiry[0].push_back(e.name);
        s->enquiry[1].push_back(e.type);
        s->enquiry[2].push_back(e.count);
        s->enquiry[3].push_back(e.reserved);
    }
    *count = static_cast<LtNat32>(d->second.entries.size());
    if (names)
        *names = s->enquiry[0].data();
    if (types)
        *types = s->enquiry[1].data();
    if (counts)
        *counts = s->enquiry[2].data();
    if (reserved)
        *reserved = s->enquiry[3].data();
    return 0;
}
