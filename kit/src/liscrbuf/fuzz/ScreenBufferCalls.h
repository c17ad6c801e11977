// Random call sequences on screen buffers, regions and planes: each byte
// picks an operation and the bytes after it its arguments (buffer slots,
// layer masks, sizes, rows, controls and their values, spans). Every call
// must answer a status and nothing may crash, leak or touch memory it does
// not own. The kit with the screen-buffer module must be started; the
// fuzz target and the seed test share this.
#pragma once

#include "liscrbuf.h"
#include "sb_vars.h"

#include <cstdint>
#include <cstring>
#include <vector>

class RlScreenBufferCallReader
{
public:
    RlScreenBufferCallReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    // A small number, so that sizes stay cheap.
    uint32_t Small(uint32_t limit) { return Byte() % limit; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

inline void RlRunScreenBufferCalls(const uint8_t *data, size_t size)
{
    RlScreenBufferCallReader in(data, size);
    LtScreenBuffer buffers[3] = {};
    LtScreenBufferRegion regions[2] = {LiScreenBufferRegionCreate(), LiScreenBufferRegionCreate()};
    std::vector<double> line(5 * 300, 0.5);
    std::vector<unsigned char> bytes(3 * 300, 200);
    std::vector<uint8_t> records(64 * 300, 7);
    static const LtNat32 kControls[] = {0x450001, 0x450002, 0x450003, 0x450004, 0x450005, 0x450007,
                                        0x450008, 0x450009, 0x45000A, 0x45000B, 0x45000D, 0x45000F,
                                        0x450010, 0x450011, 0x450012, 0x450013, 0x450014, 0x450006};
    static const LtNat32 kTypes[] = {LtTypeNat32, LtTypeBoolean, LtTypeFloat, LtTypeEnum, LtTypeNat8,
                                     13,          LtTypeColour};
    // A scan call reads or writes a whole line of the buffer's sub-image,
    // which the controls may widen past the lines held here: the lines grow
    // to it, and a call on a line too wide to hold is left out.
    auto fits = [&](LtScreenBuffer buffer) {
        LtNat32 rect[4] = {};
        if (!buffer || LiScreenBufferGetSubImage(buffer, rect) != 0 || rect[1] < rect[0])
            return true;
        const size_t width = size_t(rect[1]) - rect[0] + 1;
        if (width > (size_t(1) << 20))
            return false;
        if (line.size() < 5 * width)
            line.resize(5 * width, 0.5);
        if (bytes.size() < 4 * width)
            bytes.resize(4 * width, 200);
        return true;
    };
    int steps = 0;
    while (in.More() && ++steps < 400) {
        const uint8_t op = in.Byte() % 20;
        LtScreenBuffer &b = buffers[in.Small(3)];
        LtScreenBufferRegion r = regions[in.Small(2)];
        switch (op) {
        case 0:
            if (!b)
                b = LiScreenBufferCreate();
            break;
        case 1:
            if (b)
                LiScreenBufferDestroy(b);
            b = nullptr;
            break;
        case 2:
            LiScreenBufferAllocateData(b, in.Small(16));
            break;
        case 3: {
            LtData value{};
            value.type = kTypes[in.Small(7)];
            LtNat32 pair[2] = {1 + in.Small(200), 1 + in.Small(200)};
            const uint32_t word = in.Word();
            const LtNat32 control = kControls[in.Small(18)];
            // A width or height is either one the buffer can hold within the
            // fuzzer's memory (up to 2047) or one past every limit, which
            // must be refused without allocating; the sizes between would
            // be real pictures of gigabytes.
            const bool side =
                control == LI_CONTROL_SCREEN_BUFFER_WIDTH || control == LI_CONTROL_SCREEN_BUFFER_HEIGHT;
            const uint32_t sideValue = (word >> 2) % 2 ? word | 0x80000000u : word % 2048;
            // The controls read a side as a number whatever the value's
            // type: an address or a real's bits would be read as one, so a
            // side is always a number.
            if (side && (value.type == 13 || value.type == LtTypeFloat))
                value.type = LtTypeNat32;
            if (side)
                value.value.n32 = sideValue;
            else if (value.type == 13)
                value.value.ptr = pair;
            else if (value.type == LtTypeFloat)
                value.value.d = double(int32_t(word)) / 256;
            else
                value.value.n32 = word % 4 == 0 ? word : word % 300;
            LiScreenBufferSetControl(b, control, &value);
            break;
        }
        case 4: {
            const LtNat32 rect[4] = {in.Small(250), in.Small(250), in.Small(250), in.Small(250)};
            LiScreenBufferSetSubImage(b, rect);
            break;
        }
        case 5:
            LiScreenBufferSetPrecision(b, in.Small(16), 0x450000 + in.Small(5));
            break;
        case 6: {
            const LtNat32 row = in.Small(255);
            const LtNat32 kind = in.Small(5);
            if (!fits(b))
                break;
            switch (kind) {
            case 0:
                LiScreenBufferSetScanRGBFloat(b, row, line.data());
                break;
            case 1:
                LiScreenBufferSetScanRGBAFloat(b, row, line.data());
                break;
            case 2:
                LiScreenBufferSetScanRGBAZFloat(b, row, line.data());
                break;
            case 3:
                LiScreenBufferSetScanRGBZFloat(b, row, line.data());
                break;
            default:
                LiScreenBufferSetScanRGBNat8(b, row, bytes.data());
            }
            break;
        }
        case 7: {
            const LtNat32 row = in.Small(255);
            if (!fits(b))
                break;
            LiScreenBufferGetScanRGBAZFloat(b, row, line.data());
            LiScreenBufferGetScanRGBNat8(b, row, bytes.data());
            break;
        }
        case 8: {
            LtData value{};
            value.type = kTypes[in.Small(7)];
            value.value.v[0] = in.Small(3);
            LiScreenBufferSetPixel(b, in.Small(16), in.Small(250), in.Small(250), &value);
            LiScreenBufferGetPixel(b, in.Small(16), in.Small(250), in.Small(250), &value);
            LiScreenBufferClear(b, in.Small(16), &value);
            break;
        }
        case 9:
            if (b) {
                LtScreenBuffer copy = LiScreenBufferCopy(b);
                if (copy)
                    LiScreenBufferDestroy(copy);
            }
            break;
        case 10:
            LiScreenBufferCopyContents(b, buffers[in.Small(3)]);
            break;
        case 11:
            LiScreenBufferSet(in.Small(2) ? b : nullptr);
            break;
        case 12:
            LiScreenBufferRegionAddSpan(r, int32_t(in.Word()) % 100000, in.Small(250), in.Small(250),
                                        in.Small(200));
            break;
        case 13: {
            LtInt32 offset = 0, x0 = 0, x1 = 0;
            LiScreenBufferRegionGetSpanData(r, in.Small(250), in.Small(250), in.Small(250), &offset);
            LiScreenBufferRegionGetSpanByPixel(r, in.Small(250), in.Small(250), &x0, &x1);
            LtData value{};
            LiScreenBufferRegionEnquire(r, 0x450005 + in.Small(5), &value);
            break;
        }
        case 14:
            switch (in.Small(3)) {
            case 0:
                LiScreenBufferRegionUnion(r, regions[in.Small(2)]);
                break;
            case 1:
                LiScreenBufferRegionDifference(r, regions[in.Small(2)]);
                break;
            default:
                LiScreenBufferRegionIntersection(r, regions[in.Small(2)]);
            }
            break;
        case 15: {
            LtNat32 slot = 0, more = 0;
            LtInt32 y, x0, x1, d;
            LiScreenBufferRegionAccessBegin(r, &slot);
            for (int i = 0; i < 5; ++i)
                LiScreenBufferRegionSpanAccessNext(r, in.Small(12), &y, &x0, &x1, &d, &more);
            LiScreenBufferRegionAccessEnd(r, in.Small(12));
            break;
        }
        case 16:
            LiScreenBufferPlaneCreate(b, 0, in.Small(4), LiScreenBufferDataDescCreateFromName(in.Small(20)));
            LiScreenBufferPlaneAllocateData(b, 0, in.Small(4));
            break;
        case 17: {
            const LtInt32 x0 = LtInt32(in.Small(250)), x1 = LtInt32(in.Small(250));
            if (x1 - x0 < 300 && x0 - x1 < 300)
                LiScreenBufferPlaneSetSpan(b, r, in.Small(4), in.Small(20), in.Small(250), x0, x1,
                                           records.data());
            break;
        }
        case 18: {
            const LtInt32 x0 = LtInt32(in.Small(250)), x1 = LtInt32(in.Small(250));
            if (x1 - x0 < 300 && x0 - x1 < 300)
                LiScreenBufferPlaneGetSpan(b, r, in.Small(4), 0, in.Small(250), x0, x1, records.data());
            break;
        }
        default:
            if (in.Small(2))
                LiScreenBufferPlaneDestroy(b, 0, in.Small(4));
            else
                LiScreenBufferPlaneDeallocateData(b, 0, in.Small(4));
        }
    }
    LiScreenBufferSet(nullptr);
    for (LtScreenBuffer b : buffers)
        if (b)
            LiScreenBufferDestroy(b);
    for (LtScreenBufferRegion r : regions)
        LiScreenBufferRegionDestroy(r);
}
