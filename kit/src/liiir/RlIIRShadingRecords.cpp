/*
 * Moves a node's shading records between one in-memory run and the screen buffer's planes, one
 * plane per channel. Store and Read find the pixel in the current run or load it, and Store can
 * also start or lengthen a run of new pixels. Replacing a run first writes it back if it is dirty,
 * which creates planes on first use. The active, loaded and dirty marks steer all this: loaded
 * means the pixels are already in the primary region, dirty means the planes lag behind the run.
 */
#include "RlIIRShadingRecords.h"

#include "ii_object.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr LtNat32 kRunBytes = 2800;
constexpr LtNat32 kRecordsPerRun = kRunBytes / RlIIRShadingRecords::kRecordBytes;

// Indexed by channel number, the same number that names the channel's data description, so the
// order of the entries matters.
constexpr LtNat32 kFlags[RlIIRShadingRecords::kChannels] = {
    0x20,  0x40,  0x80,  0x100,  0x4,    0x8,    0x2,     0x4000,  0x20000,
    0x400, 0x800, 0x200, 0x1000, 0x2000, 0x8000, 0x40000, 0x80000,
};

bool Failed(LtStatus status)
{
    return (status & 0x2) != 0;
}

} // namespace

LtNat32 RlIIRShadingRecords::ChannelFlag(LtNat32 channel)
{
    return channel < kChannels ? kFlags[channel] : 0;
}

// Answers how many pieces the channel has, 0 for an unknown channel. The pieces are packed in this
// order in the plane, and loading unpacks them the same way.
LtNat32 RlIIRShadingRecords::ChannelFields(LtNat32 channel, Field fields[2])
{
    // Record layout: surface point 0, world point 24, shading normal 48,
    // geometric normal 72, texture coordinates 96 and their continuation
    // with the derivatives 112, vertex colour 176, the five values 200,
    // result colour 240, ray value 264, the flags 272 and 276.
    switch (channel) {
    case 0:
    case 2:
        fields[0] = {96, 16};
        return 1;
    case 1:
    case 3:
        fields[0] = {112, 64};
        return 1;
    case 4:
        fields[0] = {0, 24};
        fields[1] = {72, 24};
        return 2;
    case 5:
        fields[0] = {48, 24};
        return 1;
    case 6:
        fields[0] = {24, 24};
        return 1;
    case 7:
        fields[0] = {176, 24};
        return 1;
    case 8:
        fields[0] = {240, 24};
        return 1;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        // Channel 11, for example, sits at 200 + 2 * 8 = 216.
        fields[0] = {200 + (channel - 9) * 8, 8};
        return 1;
    case 14:
        fields[0] = {264, 8};
        return 1;
    case 15:
        fields[0] = {272, 4};
        return 1;
    case 16:
        fields[0] = {276, 4};
        return 1;
    default:
        return 0;
    }
}

RlIIRShadingRecords::RlIIRShadingRecords(LtScreenBuffer buffer, LtScreenBufferRegion primary,
                                         LtNat32 channelFlags, LtNat32 *sampleMemory,
                                         LtScreenBufferRegion captured)
    : m_buffer(buffer), m_primary(primary), m_captured(captured), m_flags(channelFlags),
      m_sampleMemory(sampleMemory)
{}

// Does not write back: records still dirty here are dropped, so Flush has to come first.
RlIIRShadingRecords::~RlIIRShadingRecords()
{
    EndRun();
    for (LtNat32 c = 0; c < kChannels; ++c) {
        if (m_planes[c])
            LiScreenBufferPlaneDestroy(m_buffer, 0, m_planes[c]);
        if (m_descriptions[c])
            LiScreenBufferDataDescDestroy(m_descriptions[c]);
    }
}

LtNat32 RlIIRShadingRecords::PlaneCount() const
{
    return static_cast<LtNat32>(
        std::count_if(m_planes.begin(), m_planes.end(), [](LtNat32 p) { return p != 0; }));
}

// Gives an all-zero run. The sample memory is charged only when no run was active, which matches
// the single deduction in EndRun.
LtStatus RlIIRShadingRecords::StartRun()
{
    try {
        if (!m_active) {
            m_run.assign(kRunBytes, 0);
            if (m_sampleMemory)
                *m_sampleMemory += kRlIIRSampleRunBytes;
        } else {
            std::fill(m_run.begin(), m_run.end(), 0);
        }
        if (m_scratch.size() < kRunBytes)
            m_scratch.assign(kRunBytes, 0);
    } catch (const std::bad_alloc &) {
        return kRlIIRNoMemory;
    }
    m_active = true;
    m_loaded = m_dirty = false;
    return 0;
}

void RlIIRShadingRecords::EndRun()
{
    if (!m_active)
        return;
    m_active = false;
    m_run.clear();
    m_run.shrink_to_fit();
    if (m_sampleMemory)
        *m_sampleMemory -= kRlIIRSampleRunBytes;
}

// Sends the dirty run to the planes. A run of new pixels is also added to the primary region; a
// loaded run is rewritten in place, and only there does the mask apply.
LtStatus RlIIRShadingRecords::WriteBack()
{
    if (!m_active || !m_dirty)
        return 0;
    const LtNat32 n = static_cast<LtNat32>(m_x1 - m_x0 + 1);
    for (LtNat32 c = 0; c < kChannels; ++c) {
        if (!(m_flags & kFlags[c]))
            continue;
        // New pixels carry every channel, so all planes number them alike;
        // a rewrite may leave channels out.
        if (m_loaded && !(m_mask & kFlags[c]))
            continue;
        Field fields[2];
        const LtNat32 count = ChannelFields(c, fields);
        LtNat32 bytes = 0;
        for (LtNat32 p = 0; p < count; ++p)
            bytes += fields[p].bytes;
        // Gathers the channel's bytes tightly, pixel after pixel. Channel 4 takes 48 bytes each,
        // so pixel 2 starts at 96 with its point, and its normal follows at 120.
        for (LtNat32 i = 0; i < n; ++i) {
            LtNat32 at = i * bytes;
            for (LtNat32 p = 0; p < count; ++p) {
                std::memcpy(&m_scratch[at], &m_run[i * kRecordBytes + fields[p].offset], fields[p].bytes);
                at += fields[p].bytes;
            }
        }
        if (!m_planes[c]) {
            if (!m_descriptions[c])
                m_descriptions[c] = LiScreenBufferDataDescCreateFromName(c);
            if (!m_descriptions[c])
                return kRlIIRNoMemory;
            LtNat32 id = 0;
            LtStatus status = LiScreenBufferPlaneGetNextId(m_buffer, &id);
            if (!Failed(status))
                status = LiScreenBufferPlaneCreate(m_buffer, 0, id, m_descriptions[c]);
            if (Failed(status))
                return status;
            // Noted before the data is allocated, so the destructor destroys the plane even if the
            // allocation fails.
            m_planes[c] = id;
            status = LiScreenBufferPlaneAllocateData(m_buffer, 0, id);
            if (Failed(status))
                return status;
        }
        // New pixels are not in the primary region yet, so no region is passed for them.
        const LtStatus status =
            LiScreenBufferPlaneSetSpan(m_buffer, m_loaded ? m_primary : nullptr, m_planes[c],
                                       m_descriptions[c], m_y, m_x0, m_x1, m_scratch.data());
        if (Failed(status))
            return status;
    }
    // The region gets the span only after every plane took its data. The span's first number is
    // the count of pixels so far: with 10 stored, a run of 4 is added at 10 and the count becomes
    // 14.
    if (!m_loaded) {
        const LtStatus status =
            LiScreenBufferRegionAddSpan(m_primary, m_y, m_x0, m_x1, static_cast<LtInt32>(m_pixels));
        if (Failed(status))
            return status;
        // This region only notes coverage, so its spans are all numbered 0 and one already covered
        // is not added again.
        if (m_captured && !LiScreenBufferRegionContainsSpan(m_captured, m_y, m_x0, m_x1)) {
            const LtStatus added = LiScreenBufferRegionAddSpan(m_captured, m_y, m_x0, m_x1, 0);
            if (Failed(added))
                return added;
        }
        m_pixels += n;
        // From here the run counts as stored, so a later change rewrites it instead of adding its
        // pixels twice, and it can no longer grow.
        m_loaded = true;
    }
    m_dirty = false;
    ++m_writeBacks;
    return 0;
}

LtStatus RlIIRShadingRecords::Load(LtInt32 x, LtInt32 y)
{
    // Has to precede StartRun, which wipes the run.
    LtStatus status = WriteBack();
    if (Failed(status))
        return status;
    LtInt32 sx0 = 0, sx1 = 0;
    status = LiScreenBufferRegionGetSpanByPixel(m_primary, x, y, &sx0, &sx1);
    if (status)
        return status;
    // The run starts at the asked pixel, not at the span's start: x = 5 in a span 0 to 30 loads 5
    // to 14.
    const LtInt32 last = std::min(sx1, x + static_cast<LtInt32>(kRecordsPerRun) - 1);
    if ((status = StartRun()))
        return status;
    const LtNat32 n = static_cast<LtNat32>(last - x + 1);
    for (LtNat32 c = 0; c < kChannels; ++c) {
        // A channel without a plane keeps the zeros StartRun put there.
        if (!m_planes[c])
            continue;
        status = LiScreenBufferPlaneGetSpan(m_buffer, m_primary, m_planes[c], m_descriptions[c], y, x, last,
                                            m_scratch.data());
        if (Failed(status))
            return status;
        Field fields[2];
        const LtNat32 count = ChannelFields(c, fields);
        LtNat32 bytes = 0;
        for (LtNat32 p = 0; p < count; ++p)
            bytes += fields[p].bytes;
        for (LtNat32 i = 0; i < n; ++i) {
            LtNat32 at = i * bytes;
            for (LtNat32 p = 0; p < count; ++p) {
                std::memcpy(&m_run[i * kRecordBytes + fields[p].offset], &m_scratch[at], fields[p].bytes);
                at += fields[p].bytes;
            }
        }
    }
    m_y = y;
    m_x0 = x;
    m_x1 = last;
    m_loaded = true;
    return 0;
}

// The pointer handed out leads into the run, so it holds only until another call replaces or ends
// that run.
LtStatus RlIIRShadingRecords::Store(LtInt32 x, LtInt32 y, unsigned char **record)
{
    if (!record)
        return kRlIIRBad;
    if (!Holds(x, y)) {
        if (LiScreenBufferRegionContainsPixel(m_primary, x, y)) {
            if (LtStatus status = Load(x, y))
                return status;
        } else if (m_active && !m_loaded && m_y == y && x == m_x1 + 1 &&
                   static_cast<LtNat32>(m_x1 - m_x0 + 2) * kRecordBytes <= kRunBytes) {
            // The next pixel to the right joins an unstored run while it fits: a tenth record
            // fills exactly 2800 bytes, an eleventh would need 3080 and starts a new run. Its
            // bytes are already zero.
            m_x1 = x;
        } else {
            if (LtStatus status = WriteBack(); Failed(status))
                return status;
            if (LtStatus status = StartRun())
                return status;
            m_y = y;
            m_x0 = m_x1 = x;
        }
    }
    // Marked before the caller has written anything, since the filling happens after the return.
    m_dirty = true;
    *record = &m_run[static_cast<size_t>(x - m_x0) * kRecordBytes];
    return 0;
}

LtStatus RlIIRShadingRecords::Read(LtInt32 x, LtInt32 y, unsigned char **record, bool *found)
{
    if (!record || !found)
        return kRlIIRBad;
    *found = false;
    // The run is asked first, because new pixels are missing from the primary region until they
    // are written back. Reading does not mark the run dirty.
    if (!Holds(x, y)) {
        if (!LiScreenBufferRegionContainsPixel(m_primary, x, y))
            return 0;
        if (LtStatus status = Load(x, y))
            return status;
    }
    *record = &m_run[static_cast<size_t>(x - m_x0) * kRecordBytes];
    *found = true;
    return 0;
}

LtStatus RlIIRShadingRecords::Flush()
{
    const LtStatus status = WriteBack();
    // The run is released even when the write-back failed, so its records cannot be flushed again.
    EndRun();
    return status;
}
