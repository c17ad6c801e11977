#pragma once
// What the locator tests share: a distant light (position and target) and
// a point light (position only) with exact, many-digit coordinates, their
// reads, and a parent that counts the change announcements (0xC0004).
#include "WidgetLibTestSupport.h"

#include "Widgets/LcLocatorFields.h"
#include "sn_api.h"

#include <array>

using LocatorVec = std::array<double, 6>;

class LocatorParent : public LcCWnd
{
public:
    LocatorParent() { resize(420, 300); }
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        previews.push_back(flags);
        return 0;
    }
    std::vector<unsigned> previews;
};

struct LocatorLights
{
    static constexpr unsigned kDistant = 93, kPoint = 107;
    static constexpr LocatorVec kStart = {1.23456789, -2.3456789, 3.3333333,
                                          0.1111111,  7.7777777,  -5.5555555};

    static _LtEntity *Make(unsigned index, const char *name = "locator light")
    {
        _LtEntity *light = LiEntityCreateLight(name, LiShaderCreateByIndex(0, index));
        if (!light)
            return nullptr;
        for (int group = 0; group < 2; ++group) {
            LtData d{};
            d.type = LcLocatorFields::kPointType;
            for (int i = 0; i < 3; ++i)
                d.value.v[i] = kStart[3 * group + i];
            LiEntitySetVariable(
                light, group ? LcLocatorFields::kTargetVariable : LcLocatorFields::kPositionVariable, &d);
        }
        return light;
    }
    // Position then target; NaN where the light has no such variable.
    static LocatorVec Read(_LtEntity *light)
    {
        LocatorVec out;
        for (int group = 0; group < 2; ++group) {
            LtData d{};
            const bool read =
                !(LiEntityGetVariable(
                      light, group ? LcLocatorFields::kTargetVariable : LcLocatorFields::kPositionVariable,
                      &d) &
                  2);
            for (int i = 0; i < 3; ++i)
                out[3 * group + i] = read ? d.value.v[i] : std::nan("");
        }
        return out;
    }
};
