// A surface node's shading records: for every pixel the node covers, the
// 280 bytes of shading inputs the capture took (points, normals, texture
// coordinates, vertex colour, the five extra values, the result colour, the
// ray value and two flags). Each channel of the record that the node's
// channel flags name lives in a plane of its own in the cache's screen
// buffer, all numbered by the node's primary region, and records move in
// runs of one row of at most ten records. Only the channels in the
// write-back mask go back to the planes, so a re-shade can write its result
// colours alone.
#pragma once

#include "liscrbuf.h"

#include <array>
#include <vector>

class RlIIRShadingRecords
{
public:
    static constexpr LtNat32 kChannels = 17;
    static constexpr LtNat32 kRecordBytes = 280;
    static constexpr LtNat32 kResultChannelFlag = 0x20000;

    // The flag bit of a channel and where its bytes sit in the record.
    struct Field
    {
        LtNat32 offset, bytes;
    };
    static LtNat32 ChannelFlag(LtNat32 channel);
    static LtNat32 ChannelFields(LtNat32 channel, Field fields[2]);

    // `primary` is the node's primary region, which numbers its pixels;
    // `captured`, when given (a top-level node's), also gets every span the
    // node's records cover.
    RlIIRShadingRecords(LtScreenBuffer buffer, LtScreenBufferRegion primary, LtNat32 channelFlags,
                        LtNat32 *sampleMemory, LtScreenBufferRegion captured = nullptr);
    ~RlIIRShadingRecords();
    RlIIRShadingRecords(const RlIIRShadingRecords &) = delete;
    RlIIRShadingRecords &operator=(const RlIIRShadingRecords &) = delete;

    // The record of the pixel for the caller to fill (the record already
    // stored there when the pixel has one).
    LtStatus Store(LtInt32 x, LtInt32 y, unsigned char **record);
    // The stored record of the pixel; `found` false when there is none.
    LtStatus Read(LtInt32 x, LtInt32 y, unsigned char **record, bool *found);
    // Channels written back from now on (all of the node's by default).
    void SetWriteBackMask(LtNat32 mask) { m_mask = mask; }
    LtStatus Flush();

    LtNat32 WriteBacks() const { return m_writeBacks; }
    LtNat32 Pixels() const { return m_pixels; }
    LtNat32 PlaneCount() const;

private:
    LtStatus WriteBack();
    LtStatus Load(LtInt32 x, LtInt32 y);
    LtStatus StartRun();
    void EndRun();
    bool Holds(LtInt32 x, LtInt32 y) const { return m_active && m_y == y && x >= m_x0 && x <= m_x1; }

    LtScreenBuffer m_buffer;
    LtScreenBufferRegion m_primary;
    LtScreenBufferRegion m_captured;
    LtNat32 m_flags;
    LtNat32 *m_sampleMemory;
    LtNat32 m_mask = 0xFFFFFFFF;
    std::array<LtNat32, kChannels> m_planes{};
    std::array<LtNat32, kChannels> m_descriptions{};
    LtNat32 m_pixels = 0;
    LtNat32 m_writeBacks = 0;
    bool m_active = false, m_loaded = false, m_dirty = false;
    LtInt32 m_y = 0, m_x0 = 0, m_x1 = -1;
    std::vector<unsigned char> m_run;
    std::vector<unsigned char> m_scratch;
};
