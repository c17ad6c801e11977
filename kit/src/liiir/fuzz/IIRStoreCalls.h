// Random sequences of stores, fetches, reads and flushes on one node's
// light samples and shading records over a real screen buffer, each
// checked against a plain map of what was stored. Answers false at the
// first disagreement. Four bytes make a call: the operation, then its
// slot or class and the pixel.
#pragma once

#include "RlIIRLightSamples.h"
#include "RlIIRShadingRecords.h"
#include "liscrbuf.h"

#include <array>
#include <cstring>
#include <map>
#include <tuple>

// Replays the bytes as calls on two stores that share one screen buffer and compares their answers
// with two maps kept beside them. The light samples are checked for exact colours, the shading
// records for their presence and for one repeated stamp byte. Both stores live in an inner scope,
// so they are gone before the memory count is read and before the region and buffer they were
// built on are destroyed. A trailing group of fewer than four bytes is ignored.
inline bool RlRunIIRStoreCalls(const uint8_t *data, size_t size)
{
    LtScreenBuffer buffer = LiScreenBufferCreate();
    LtScreenBufferRegion primary = LiScreenBufferRegionCreate();
    if (!buffer || !primary)
        return false;
    bool agreed = true;
    LtNat32 memory = 0;
    {
        constexpr LtNat32 kFlags = 0x20000 | 0x4 | 0x2 | 0x40000;
        RlIIRLightSamples light(buffer, &memory);
        RlIIRShadingRecords records(buffer, primary, kFlags, &memory);
        light.SetSlotCount(3);
        using Key = std::tuple<LtNat32, LtNat32, LtInt32, LtInt32>;
        std::map<Key, std::array<double, 3>> samples;
        std::map<std::pair<LtInt32, LtInt32>, uint8_t> stamps;
        bool lastValid = false;
        Key last{};
        // Each store writes a new colour, beginning with (1, -1, 0.5), so a stored sample is never
        // confused with the zeros of an unwritten one.
        double counter = 1;
        // The record bytes of the channels kept: result colour, surface
        // point and geometric normal, world point, first flag.
        auto kept = [](LtNat32 at) {
            return (at >= 240 && at < 264) || at < 48 || (at >= 72 && at < 96) || (at >= 272 && at < 276);
        };
        for (size_t i = 0; agreed && i + 4 <= size; i += 4) {
            const uint8_t op = data[i] % 6, a = data[i + 1];
            const LtInt32 x = data[i + 2] % 48, y = data[i + 3] % 6;
            // Slot and class share one byte: 14 gives slot 14 % 3 = 2 and class 14 >> 2 = 3.
            const LtNat32 slot = a % 3, cls = (a >> 2) % 13;
            const Key key{slot, cls, x, y};
            switch (op) {
            case 0: {
                const double c[3] = {counter, -counter, counter * 0.5};
                counter += 1;
                if (light.Store(slot, cls, x, y, c) != 0) {
                    agreed = false;
                    break;
                }
                // The map expects a store to change nothing when its key is the one the latest
                // successful fetch found.
                if (!(lastValid && last == key))
                    samples[key] = {c[0], c[1], c[2]};
                break;
            }
            case 1: {
                double c[3] = {};
                bool found = false;
                if (light.Fetch(slot, cls, x, y, c, &found) != 0) {
                    agreed = false;
                    break;
                }
                // A sample that was never stored may still be reported as found, but it must then
                // read as zeros.
                auto at = samples.find(key);
                if (at != samples.end())
                    agreed = found && c[0] == at->second[0] && c[1] == at->second[1] && c[2] == at->second[2];
                else
                    agreed = !found || (c[0] == 0 && c[1] == 0 && c[2] == 0);
                if (found) {
                    lastValid = true;
                    last = key;
                }
                break;
            }
            case 2:
                agreed = light.Flush() == 0;
                break;
            case 3: {
                unsigned char *r = nullptr;
                if (records.Store(x, y, &r) != 0 || !r) {
                    agreed = false;
                    break;
                }
                // Setting the low bit keeps the stamp from being 0, so a zeroed record cannot pass
                // for a stored one.
                const uint8_t stamp = static_cast<uint8_t>(a | 1);
                std::memset(r, stamp, RlIIRShadingRecords::kRecordBytes);
                stamps[{x, y}] = stamp;
                break;
            }
            case 4: {
                unsigned char *r = nullptr;
                bool found = false;
                if (records.Read(x, y, &r, &found) != 0) {
                    agreed = false;
                    break;
                }
                auto at = stamps.find({x, y});
                // Unlike the samples, a record must be found exactly when it was stored.
                agreed = found == (at != stamps.end());
                for (LtNat32 b = 0; agreed && found && b < RlIIRShadingRecords::kRecordBytes; ++b)
                    if (kept(b))
                        agreed = r[b] == at->second;
                break;
            }
            default:
                agreed = records.Flush() == 0;
                break;
            }
        }
    }
    // The count is read after both destructors have run, so anything they did not give back makes
    // it non-zero.
    agreed = agreed && memory == 0;
    LiScreenBufferRegionDestroy(primary);
    LiScreenBufferDestroy(buffer);
    return agreed;
}
