// Random call sequences on the extended-pixel driver: display begin and
// end, channels of any format (some unsupported) over random areas with
// and without a file, rows of random places, widths and row counts, and
// channel ends in any order. Every call answers a status; nothing may
// crash, leak, or write outside the file. The kit with the driver module
// and this driver must be started; the fuzz target and the seed test share
// this.
#pragma once

#include "ep_state.h"

#include <cstdint>
#include <cstdio>
#include <vector>

inline void RlRunEpxCalls(_LtDriver *driver, const uint8_t *data, size_t size)
{
    size_t at = 0;
    auto byte = [&] { return at < size ? data[at++] : uint8_t{0}; };
    FILE *file = std::tmpfile();
    if (!file)
        return;
    std::vector<RlEpxChannel *> open;
    std::vector<RlEpxLegendEntry> legend(300);
    for (size_t i = 0; i < legend.size(); ++i)
        legend[i] = {i + 1 < legend.size() ? &legend[i + 1] : nullptr, uint16_t(i), 1, 2, 3, "m"};
    RlEpxViewRecord view{};
    std::vector<uint8_t> pixels(4 * 600, 0x5A);
    int steps = 0;
    while (at < size && ++steps < 300) {
        switch (byte() % 6) {
        case 0:
            LiDriverDisplayBegin(driver);
            break;
        case 1: {
            const LtData pointer = RlDataPointer(byte() % 4 ? file : nullptr);
            LiDriverSetControl(driver, RL_EPX_CONTROL_FILE, &pointer);
            break;
        }
        case 2: {
            LtDriverExtDescriptor d{};
            d.format = byte() % 4;
            d.x0 = byte() % 8;
            d.x1 = d.x0 + (byte() << 2) - 1;
            d.y0 = byte() % 8;
            d.y1 = d.y0 + byte() % 40 - 1;
            const uint8_t extra = byte();
            d.extra = d.format == 1                ? static_cast<void *>(&view)
                      : d.format == 2 && extra % 2 ? static_cast<void *>(&legend[extra % 300])
                                                   : nullptr;
            RlEpxChannel *channel = nullptr;
            LiDriverImageBeginExt(driver, &d, &channel);
            if (channel)
                open.push_back(channel);
            break;
        }
        case 3:
            if (!open.empty()) {
                RlEpxChannel *c = open[byte() % open.size()];
                const LtNat32 width = byte() % 2 ? c->width : byte() * 3;
                if (width <= 600)
                    LiDriverImageExt(driver, c, 0, LtInt32(byte() % 48), width, 1 + byte() % 2,
                                     pixels.data());
            }
            break;
        case 4:
            if (!open.empty()) {
                const size_t i = byte() % open.size();
                LiDriverImageEndExt(driver, open[i]);
                open.erase(open.begin() + long(i));
            }
            break;
        default:
            LiDriverDisplayEnd(driver);
        }
    }
    for (RlEpxChannel *c : open)
        LiDriverImageEndExt(driver, c);
    const LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, RL_EPX_CONTROL_FILE, &none);
    LiDriverDisplayEnd(driver);
    std::fclose(file);
}
