#pragma once
// Kit sceneries for the scenery windows' tests: a scenery of a kind (2, a
// box, has the parts "Base", "Sides" and "Top"), its vectors read and
// written, and an entity whose variables cannot be read (its read modes
// cleared) while it can still be written.
#include "WidgetLibTestSupport.h"

#include "Widgets/LfSceneryValues.h"
#include "sn_api.h"

#include <array>
#include <cstdint>

struct SceneryFixture
{
    static _LtEntity *Make(uintptr_t kind)
    {
        return LiEntityCreateScenery("fixture scenery", reinterpret_cast<void *>(kind));
    }
    static std::array<double, 3> Get(_LtEntity *entity, LtNat32 code)
    {
        std::array<double, 3> v{-99, -99, -99};
        LfScenery::Read3(entity, code, v.data());
        return v;
    }
    static void Set(_LtEntity *entity, LtNat32 code, std::array<double, 3> v)
    {
        ASSERT_EQ(LfScenery::Write3(entity, code, v.data()), 0u);
    }
    // 0x49 clears every read mode, 0x92 every write mode; restore sets them
    // again.
    static void Modes(_LtEntity *entity, LtNat32 bits, bool restore = false)
    {
        LtData flag{};
        flag.type = LtTypeBitfield;
        flag.value.n32 = (restore ? 0x40000000u : 0x80000000u) | bits;
        ASSERT_EQ(LiEntitySetVariable(entity, 0x8009, &flag), 0u);
    }
};

using Vec3 = std::array<double, 3>;

// A parent that records the preview updates and entity changes its
// windows announce.
class SceneryParent : public ReportingParent
{
public:
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        previews.push_back(flags);
        return 0;
    }
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changes.push_back({entity, flags});
        return 0;
    }
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override
    {
        setAgain.push_back({entity, static_cast<unsigned>(flag)});
        return 0;
    }
    using ReportingParent::LFM_SetEntity;
    std::vector<unsigned> previews;
    std::vector<std::pair<_LtEntity *, unsigned>> changes;
    std::vector<std::pair<_LtEntity *, unsigned>> setAgain;
};
