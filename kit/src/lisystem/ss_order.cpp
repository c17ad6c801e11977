// Byte order: finding the platform's order of an 8-byte value and
// rearranging one value between two orders.
#include "ss_state.h"

#include <cstring>

// Works out how the platform lays out an 8-byte double and moves a value of up to 16 bytes from
// one layout to another. In an order array, entry i gives the memory position of the byte with
// significance i, so a little-endian platform yields 0, 1, 2 up to 7 and a big-endian one 7 down
// to 0. The enquiry fills such an array, and the conversion takes two of them.
LtStatus LiByteOrderEnquire(LtNat32 type, LtNat32 *count, LtNat32 *order)
{
    if (!count || !order)
        return 0x20000012;
    if (type != LtTypeDouble) {
        *count = 0;
        return 0x20000012;
    }
    *count = 8;
    LtStatus status = 0;
    bool claimed[8] = {};
    for (LtNat32 i = 0; i < 8; ++i) {
        // Probe: bytes below significance i are 0xFF, byte i is 0x0F.
        uint64_t probe = (i ? (uint64_t{1} << (8 * i)) - 1 : 0) | (uint64_t{0x0F} << (8 * i));
        unsigned char bytes[8];
        std::memcpy(bytes, &probe, 8);
        bool found = false;
        for (LtNat32 j = 0; j < 8; ++j) {
            if (bytes[j] && !claimed[j]) {
                if (found) {
                    status |= 0x20000122;
                    break;
                }
                order[i] = j;
                claimed[j] = true;
                found = true;
            }
        }
        if (!found)
            status |= 0x20000122;
    }
    return status;
}

// Gathers the bytes by significance in a local buffer, then spreads them in the target order, so
// source and target may be the same memory. With count 2, orders {0, 1} and {1, 0} swap the two
// bytes.
LtStatus LiByteOrderConvert(const LtNat32 *sourceOrder, const LtNat32 *targetOrder, LtNat32 count,
                            const void *source, void *target)
{
    bool missing = !sourceOrder || !targetOrder || !source || !target;
    if (count > 16)
        return 0x20000102 | (missing ? 0x20000012 : 0);
    if (missing)
        return 0x20000012;
    for (LtNat32 i = 0; i < count; ++i)
        if (sourceOrder[i] >= count || targetOrder[i] >= count)
            return 0x20000012;
    unsigned char value[16];
    const auto *in = static_cast<const unsigned char *>(source);
    for (LtNat32 i = 0; i < count; ++i)
        value[i] = in[sourceOrder[i]];
    auto *out = static_cast<unsigned char *>(target);
    for (LtNat32 i = 0; i < count; ++i)
        out[targetOrder[i]] = value[i];
    return 0;
}
