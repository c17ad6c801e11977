// A surface node's light samples: per light-group slot, one colour per
// reflectance class the node has met, for every pixel the node covers.
// Samples are not kept per pixel in memory: each slot's samples live in a
// plane of the cache's screen buffer, addressed through a region of spans
// whose data offsets number the pixels in the order they were stored, and
// move in runs of one row that hold as many whole samples as fit in 2800
// bytes. A class met after the layout is fixed (after samples were written
// back) widens every slot's plane at once, so no sample is ever dropped or
// read at the wrong place.
#pragma once

#include "RlIIRSampleLayout.h"
#include "liscrbuf.h"

#include <array>
#include <vector>

class RlIIRLightSamples
{
public:
    // `sampleMemory` is the owning object's sample-memory count, which the
    // table's entries and the runs in use are added to.
    RlIIRLightSamples(LtScreenBuffer buffer, LtNat32 *sampleMemory);
    ~RlIIRLightSamples();
    RlIIRLightSamples(const RlIIRLightSamples &) = delete;
    RlIIRLightSamples &operator=(const RlIIRLightSamples &) = delete;

    // Grows the table to `slots` entries (the object's slot count).
    LtStatus SetSlotCount(LtNat32 slots);
    // Stores the colour of `reflectanceClass` for the slot at the pixel.
    // Storing the sample that was just fetched changes nothing.
    LtStatus Store(LtNat32 slot, LtNat32 reflectanceClass, LtInt32 x, LtInt32 y, const double colour[3]);
    // Fetches a colour; `found` is false when the cache has none for that
    // class at that pixel (other pixels, or other classes of the pixel,
    // may have one).
    LtStatus Fetch(LtNat32 slot, LtNat32 reflectanceClass, LtInt32 x, LtInt32 y, double colour[3],
                   bool *found);
    // Writes every run with data back to its plane and frees the runs.
    LtStatus Flush();

    const RlIIRSampleLayout &Layout() const { return m_layout; }
    // Runs written back to planes so far (what a pass moves to memory).
    LtNat32 WriteBacks() const { return m_writeBacks; }
    // Pixels one slot holds.
    LtNat32 Pixels(LtNat32 slot) const { return slot < m_entries.size() ? m_entries[slot].pixels : 0; }

private:
    struct Span
    {
        LtInt32 y, x0, x1, data;
    };
    struct Run
    {
        bool active = false;
        bool loaded = false; // holds pixels already in the plane
        bool dirty = false;
        LtInt32 y = 0, x0 = 0, x1 = -1;
        std::vector<unsigned char> data;
    };
    struct Entry
    {
        LtNat32 plane = 0;
        LtScreenBufferRegion region = nullptr;
        LtNat32 pixels = 0;
        LtNat32 classMask = 0;
        std::vector<Span> spans;
        Run run;
    };
    struct LastFetch
    {
        bool valid = false;
        LtNat32 slot = 0, cls = 0;
        LtInt32 x = 0, y = 0;
    };

    LtNat32 Description();
    LtStatus WriteBack(Entry &e);
    LtStatus Load(Entry &e, LtInt32 x, LtInt32 y);
    LtStatus StartRun(Entry &e);
    void EndRun(Entry &e);
    LtStatus Widen();
    bool Holds(const Entry &e, LtInt32 x, LtInt32 y) const
    {
        return e.run.active && e.run.y == y && x >= e.run.x0 && x <= e.run.x1;
    }

    LtScreenBuffer m_buffer;
    LtNat32 *m_sampleMemory;
    RlIIRSampleLayout m_layout;
    std::vector<Entry> m_entries;
    std::array<LtNat32, RlIIRSampleLayout::kClasses + 1> m_descriptions{};
    LastFetch m_last;
    LtNat32 m_writeBacks = 0;
};
