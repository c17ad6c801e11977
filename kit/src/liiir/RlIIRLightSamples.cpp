/*
 * Keeps the colours of each light-group slot in a screen-buffer plane and works on them through
 * one run of a row per slot held in memory. Store fills the run and writes it back when a pixel
 * cannot join it; Fetch answers from the run or loads part of a stored span into it. One layout is
 * shared by every slot, so a class met too late ends all runs and rebuilds all planes.
 * SetSlotCount must cover a slot before Store or Fetch accepts it, and Flush moves what is left in
 * the runs to the planes.
 */
#include "RlIIRLightSamples.h"

#include "ii_object.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

constexpr LtNat32 kSampleField = 17;

// Only bit 0x2 marks a failure: 0x20000006 and 0x20000012 have it, while 0x100 is a status that
// lets the work go on.
bool Failed(LtStatus status)
{
    return (status & 0x2) != 0;
}

// What a run and a widened plane hold where no colour was stored: a pixel
// whose sample has some of the node's classes (its other terms are being
// evaluated, or a class first met at a later pixel) must not answer black
// for the others. Three quiet NaNs with a payload no light term gives.
constexpr uint64_t kNoColourBits = 0x7FF8'1A5E'0000'0001;

void MarkNoColour(unsigned char *at, size_t colours)
{
    for (size_t i = 0; i < 3 * colours; ++i)
        std::memcpy(at + i * sizeof kNoColourBits, &kNoColourBits, sizeof kNoColourBits);
}

// Compares bits because a NaN is unequal even to itself, so a comparison of doubles would never
// recognise the mark. One differing component is enough to make it a colour.
bool HoldsColour(const unsigned char *at)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::memcmp(at + i * sizeof kNoColourBits, &kNoColourBits, sizeof kNoColourBits) != 0)
            return true;
    return false;
}

} // namespace

RlIIRLightSamples::RlIIRLightSamples(LtScreenBuffer buffer, LtNat32 *sampleMemory)
    : m_buffer(buffer), m_sampleMemory(sampleMemory)
{}

// Colours still in a run are discarded along with the planes. The shared memory count is lowered
// by exactly what the entries and active runs added to it.
RlIIRLightSamples::~RlIIRLightSamples()
{
    for (Entry &e : m_entries) {
        if (e.run.active && m_sampleMemory)
            *m_sampleMemory -= kRlIIRSampleRunBytes;
        if (e.plane)
            LiScreenBufferPlaneDestroy(m_buffer, 0, e.plane);
        if (e.region)
            LiScreenBufferRegionDestroy(e.region);
        if (m_sampleMemory)
            *m_sampleMemory -= kRlIIRLightGroupEntryBytes;
    }
    for (LtNat32 d : m_descriptions)
        if (d)
            LiScreenBufferDataDescDestroy(d);
}

// Only grows: a smaller number changes nothing. Entries made before a failure stay in the table
// and stay counted.
LtStatus RlIIRLightSamples::SetSlotCount(LtNat32 slots)
{
    try {
        while (m_entries.size() < slots) {
            Entry e;
            e.region = LiScreenBufferRegionCreate();
            if (!e.region)
                return kRlIIRNoMemory;
            m_entries.push_back(std::move(e));
            if (m_sampleMemory)
                *m_sampleMemory += kRlIIRLightGroupEntryBytes;
        }
    } catch (const std::bad_alloc &) {
        return kRlIIRNoMemory;
    }
    return 0;
}

LtNat32 RlIIRLightSamples::Description()
{
    const LtNat32 count = m_layout.Count();
    if (count == 0 || count > RlIIRSampleLayout::kClasses)
        return 0;
    // One description is made per class count and kept for all slots: a single field holding that
    // many colours. Its number 0 means none, which callers report as lack of memory.
    if (!m_descriptions[count]) {
        const LtNat32 names[] = {kSampleField}, types[] = {LtTypeColour}, counts[] = {count};
        m_descriptions[count] = LiScreenBufferDataDescCreate(1, names, types, counts, nullptr);
    }
    return m_descriptions[count];
}

// Empties the run and marks every colour in it as missing. The caller must set y, x0 and x1
// afterwards, and must have written back anything it wants kept.
LtStatus RlIIRLightSamples::StartRun(Entry &e)
{
    if (!e.run.active) {
        try {
            e.run.data.assign(RlIIRSampleLayout::kRunBytes, 0);
        } catch (const std::bad_alloc &) {
            return kRlIIRNoMemory;
        }
        e.run.active = true;
        // Counted only when the run becomes active, so reusing an active run does not count its
        // bytes twice.
        if (m_sampleMemory)
            *m_sampleMemory += kRlIIRSampleRunBytes;
    } else {
        std::fill(e.run.data.begin(), e.run.data.end(), 0);
    }
    MarkNoColour(e.run.data.data(), RlIIRSampleLayout::kRunBytes / RlIIRSampleLayout::kColourBytes);
    e.run.dirty = false;
    e.run.loaded = false;
    return 0;
}

// Moves a changed run to the slot's plane and leaves it active. New pixels are appended and get
// numbers in the region, while loaded ones are written over their old places.
LtStatus RlIIRLightSamples::WriteBack(Entry &e)
{
    Run &r = e.run;
    if (!r.active || !r.dirty)
        return 0;
    const LtNat32 description = Description();
    if (!description)
        return kRlIIRNoMemory;
    // The plane is made at the first write, so a slot without samples has none.
    if (!e.plane) {
        LtNat32 id = 0;
        LtStatus status = LiScreenBufferPlaneGetNextId(m_buffer, &id);
        if (Failed(status))
            return status;
        status = LiScreenBufferPlaneCreate(m_buffer, 0, id, description);
        if (Failed(status))
            return status;
        e.plane = id;
        status = LiScreenBufferPlaneAllocateData(m_buffer, 0, id);
        if (Failed(status))
            return status;
    }
    // From here on the plane holds samples of this stride, so a further class can no longer simply
    // be given a position.
    m_layout.Fix();
    if (r.loaded) {
        const LtStatus status = LiScreenBufferPlaneSetSpan(m_buffer, e.region, e.plane, description, r.y,
                                                           r.x0, r.x1, r.data.data());
        if (Failed(status))
            return status;
    } else {
        // New pixels go after every pixel the plane holds, numbered on from
        // the slot's pixel count.
        LtStatus status = LiScreenBufferPlaneSetSpan(m_buffer, nullptr, e.plane, description, r.y, r.x0, r.x1,
                                                     r.data.data());
        if (Failed(status))
            return status;
        // The number of the span's first pixel. Spans of 5 and then 3 pixels start at 0 and 5, and
        // the slot then holds 8.
        const LtInt32 data = static_cast<LtInt32>(e.pixels);
        status = LiScreenBufferRegionAddSpan(e.region, r.y, r.x0, r.x1, data);
        if (Failed(status))
            return status;
        try {
            // The region answers lookups by pixel; this list keeps the order of storing, which
            // Widen needs to repeat the same numbering.
            e.spans.push_back({r.y, r.x0, r.x1, data});
        } catch (const std::bad_alloc &) {
            return kRlIIRNoMemory;
        }
        e.pixels += static_cast<LtNat32>(r.x1 - r.x0 + 1);
        // The pixels now have their numbers. A later change to this run must go through the
        // region, or they would be appended a second time.
        r.loaded = true;
    }
    r.dirty = false;
    ++m_writeBacks;
    return 0;
}

// Does not write back, so changed colours are lost unless WriteBack ran before.
void RlIIRLightSamples::EndRun(Entry &e)
{
    if (!e.run.active)
        return;
    e.run.active = false;
    e.run.data.clear();
    // clear alone would keep the capacity, while the memory count below treats the bytes as given
    // back.
    e.run.data.shrink_to_fit();
    if (m_sampleMemory)
        *m_sampleMemory -= kRlIIRSampleRunBytes;
}

// Makes the run hold a stored pixel and its right-hand neighbours from the same span. The region
// must already contain the pixel. The old run is written back first because StartRun wipes its
// buffer.
LtStatus RlIIRLightSamples::Load(Entry &e, LtInt32 x, LtInt32 y)
{
    LtStatus status = WriteBack(e);
    if (Failed(status))
        return status;
    LtInt32 sx0 = 0, sx1 = 0;
    status = LiScreenBufferRegionGetSpanByPixel(e.region, x, y, &sx0, &sx1);
    if (status != 0)
        return status;
    const LtInt32 fit = static_cast<LtInt32>(m_layout.PixelsPerRun());
    // Starts at x rather than at the span's start, so the wanted pixel is sure to fit. In a span
    // from 0 to 99 with 29 pixels per run, x = 40 loads 40 to 68.
    const LtInt32 last = std::min(sx1, x + fit - 1);
    status = StartRun(e);
    if (status)
        return status;
    status =
        LiScreenBufferPlaneGetSpan(m_buffer, e.region, e.plane, Description(), y, x, last, e.run.data.data());
    if (Failed(status))
        return status;
    e.run.y = y;
    e.run.x0 = x;
    e.run.x1 = last;
    e.run.loaded = true;
    return 0;
}

// Expects the layout to be extended already and every run to be written back and ended, since run
// data of the old stride would be misread under the new one.
LtStatus RlIIRLightSamples::Widen()
{
    // Every slot's samples move to a plane of the wider layout; the pixel
    // numbering, and so the regions, stay as they are.
    const LtNat32 oldStride = (m_layout.Count() - 1) * RlIIRSampleLayout::kColourBytes;
    // The new class is already counted, so the old stride is one colour shorter: from two classes
    // to three, 48 bytes become 72.
    const LtNat32 newStride = m_layout.Stride();
    const LtNat32 description = Description();
    if (!description)
        return kRlIIRNoMemory;
    for (Entry &e : m_entries) {
        if (!e.plane)
            continue;
        LtNat32 id = 0;
        LtStatus status = LiScreenBufferPlaneGetNextId(m_buffer, &id);
        if (!Failed(status))
            status = LiScreenBufferPlaneCreate(m_buffer, 0, id, description);
        if (Failed(status))
            return status;
        status = LiScreenBufferPlaneAllocateData(m_buffer, 0, id);
        try {
            std::vector<unsigned char> from, to;
            for (const Span &s : e.spans) {
                if (Failed(status))
                    break;
                const size_t n = static_cast<size_t>(s.x1 - s.x0 + 1);
                from.assign(n * oldStride, 0);
                to.assign(n * newStride, 0);
                // Only the old colours are copied over the marks, so the new class reads as
                // missing at every earlier pixel.
                MarkNoColour(to.data(), n * (newStride / RlIIRSampleLayout::kColourBytes));
                status =
                    LiScreenBufferPlaneGetSpan(m_buffer, e.region, e.plane, 0, s.y, s.x0, s.x1, from.data());
                if (Failed(status))
                    break;
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(&to[i * newStride], &from[i * oldStride], oldStride);
                // Without a region the span is appended; going through the spans in storing order
                // gives each pixel the number it had.
                status = LiScreenBufferPlaneSetSpan(m_buffer, nullptr, id, description, s.y, s.x0, s.x1,
                                                    to.data());
            }
        } catch (const std::bad_alloc &) {
            status = kRlIIRNoMemory;
        }
        if (Failed(status)) {
            LiScreenBufferPlaneDestroy(m_buffer, 0, id);
            return status;
        }
        // The old plane goes only after all its spans have been copied.
        LiScreenBufferPlaneDestroy(m_buffer, 0, e.plane);
        e.plane = id;
    }
    return 0;
}

// Puts one colour into the slot's run, first making the run cover the pixel: by keeping it,
// loading a stored span, growing it by one pixel or starting a new one. The colour reaches the
// plane only with a later WriteBack.
LtStatus RlIIRLightSamples::Store(LtNat32 slot, LtNat32 reflectanceClass, LtInt32 x, LtInt32 y,
                                  const double colour[3])
{
    if (slot >= m_entries.size() || reflectanceClass >= RlIIRSampleLayout::kClasses || !colour)
        return kRlIIRBad;
    if (m_last.valid && m_last.slot == slot && m_last.cls == reflectanceClass && m_last.x == x &&
        m_last.y == y)
        return 0;
    // Positions count from 1; 0 says the class cannot join the layout as it stands.
    LtNat32 position = m_layout.Place(reflectanceClass);
    if (position == 0) {
        // A class met after samples moved to the planes: write every run
        // back under the old layout, then widen the planes.
        for (Entry &e : m_entries) {
            if (LtStatus status = WriteBack(e); Failed(status))
                return status;
            // The run has to end as well, because its pixels are spaced by the old stride.
            EndRun(e);
        }
        position = m_layout.Extend(reflectanceClass);
        if (LtStatus status = Widen(); Failed(status))
            return status;
    }
    Entry &e = m_entries[slot];
    const LtNat32 stride = m_layout.Stride();
    if (!Holds(e, x, y)) {
        // A pixel stored before is loaded, not started afresh: appending it would number it twice
        // and lose the colours of its other classes.
        if (LiScreenBufferRegionContainsPixel(e.region, x, y)) {
            if (LtStatus status = Load(e, x, y); status)
                return status;
        } else {
            Run &r = e.run;
            const LtNat32 held = r.active ? static_cast<LtNat32>(r.x1 - r.x0 + 1) : 0;
            // Only a run that was never written can grow, and only by the next pixel to the right.
            // At 96 bytes a sample, 29 pixels take 2784 of 2800 bytes and a thirtieth would not
            // fit.
            if (r.active && !r.loaded && r.y == y && x == r.x1 + 1 &&
                (held + 1) * stride <= RlIIRSampleLayout::kRunBytes) {
                r.x1 = x;
                // With a second pixel the stride decides where that pixel begins, so the classes
                // are fixed now. A run of one pixel can still take a new class behind the others.
                m_layout.Fix();
            } else {
                if (LtStatus status = WriteBack(e); Failed(status))
                    return status;
                if (LtStatus status = StartRun(e); status)
                    return status;
                r.y = y;
                r.x0 = r.x1 = x;
            }
        }
    }
    Run &r = e.run;
    // With three classes, position 2 of the run's third pixel lies at 2 * 72 + 24 = 168 bytes.
    std::memcpy(
        &r.data[static_cast<size_t>(x - r.x0) * stride + (position - 1) * RlIIRSampleLayout::kColourBytes],
        colour, RlIIRSampleLayout::kColourBytes);
    r.dirty = true;
    // Remembers each class the slot has ever received, which lets Fetch turn down the others
    // without loading a span.
    e.classMask |= 1u << reflectanceClass;
    return 0;
}

// A missing colour is no error: the result is 0 with found false. Loading may write the slot's
// current run back, so a fetch can change the planes.
LtStatus RlIIRLightSamples::Fetch(LtNat32 slot, LtNat32 reflectanceClass, LtInt32 x, LtInt32 y,
                                  double colour[3], bool *found)
{
    if (!found || !colour)
        return kRlIIRBad;
    *found = false;
    if (slot >= m_entries.size() || reflectanceClass >= RlIIRSampleLayout::kClasses)
        return kRlIIRBad;
    Entry &e = m_entries[slot];
    const LtNat32 position = m_layout.Position(reflectanceClass);
    if (!position || !(e.classMask & (1u << reflectanceClass)))
        return 0;
    if (!Holds(e, x, y)) {
        // Without a plane nothing was ever written back, and the run has just been ruled out.
        if (!e.plane || !LiScreenBufferRegionContainsPixel(e.region, x, y))
            return 0;
        if (LtStatus status = Load(e, x, y); status)
            return status;
    }
    const unsigned char *at = &e.run.data[static_cast<size_t>(x - e.run.x0) * m_layout.Stride() +
                                          (position - 1) * RlIIRSampleLayout::kColourBytes];
    // The pixel is stored, but perhaps only with colours of other classes.
    if (!HoldsColour(at))
        return 0;
    std::memcpy(colour, at, RlIIRSampleLayout::kColourBytes);
    *found = true;
    m_last = {true, slot, reflectanceClass, x, y};
    return 0;
}

// Goes on past a failing slot so that every run is ended, and returns the first failure.
LtStatus RlIIRLightSamples::Flush()
{
    LtStatus result = 0;
    for (Entry &e : m_entries) {
        const LtStatus status = WriteBack(e);
        if (Failed(status) && !result)
            result = status;
        EndRun(e);
    }
    return result;
}
