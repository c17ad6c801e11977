// The scenery-editor fuzz target's seeds, and cut and damaged forms of
// them, build and drive the editors without a fault; kinds the kit does
// not know are refused and leave a scenery the editors still show.
#include "../../fuzz/SceneryEditorFuzz.h"

#include "Widgets/SceneryFixture.h"

#include "Utils/LfEntityHelpers.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using SceneryEditorFuzzSeeds = WidgetLibTest;

TEST_F(SceneryEditorFuzzSeeds, SeedsAndTheirDamagedFormsDriveTheEditors)
{
    int seeds = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(WIDGETLIB_FUZZ_CORPUS "/FuzzSceneryEditors")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        // The part count stays as it is in the cut and damaged forms, so
        // ten thousand parts are made once per seed only.
        EXPECT_EQ(WlFuzzSceneryEditors(bytes.data(), bytes.size()), 0) << entry.path();
        std::vector<std::uint8_t> small = bytes;
        if (small.size() > 3)
            small[2] = small[3] = 0;
        for (std::size_t cut = 0; cut <= small.size(); cut += 5)
            EXPECT_EQ(WlFuzzSceneryEditors(small.data(), cut), 0) << entry.path() << " cut " << cut;
        for (std::size_t i = 4; i < small.size(); i += 3) {
            std::vector<std::uint8_t> damaged = small;
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0xA5);
            EXPECT_EQ(WlFuzzSceneryEditors(damaged.data(), damaged.size()), 0)
                << entry.path() << " byte " << i;
        }
    }
    EXPECT_EQ(seeds, 7);
}

TEST_F(SceneryEditorFuzzSeeds, AKindTheKitDoesNotKnowIsRefused)
{
    _LtEntity *s = SceneryFixture::Make(2);
    ASSERT_NE(s, nullptr);
    for (LtNat32 kind : {5u, 7u, 255u}) {
        EXPECT_NE(LfScenery::WriteWord(s, LfScenery::kKind, kind, LfScenery::kEnumType) & 2, 0u) << kind;
        LtNat32 now = 99;
        ASSERT_TRUE(LfScenery::ReadWord(s, LfScenery::kKind, &now));
        EXPECT_LE(now, 4u) << kind;
    }
    LiEntityDestroy(s);
}

TEST_F(SceneryEditorFuzzSeeds, TenThousandPartsAllReachThePartsWindow)
{
    _LtEntity *s = SceneryFixture::Make(0);
    ASSERT_NE(s, nullptr);
    wlsfuzz::AddParts(s, wlsfuzz::kMostParts);
    ASSERT_EQ(LfEntityChildren(s).size(), wlsfuzz::kMostParts);
    {
        ReportingParent parent;
        LcWidgetSceneryParts widget;
        ASSERT_EQ(widget.Create(&parent, "parts", 0), 0u);
        auto *parts = dynamic_cast<LcSceneryParts *>(widget.GetWindow());
        ASSERT_NE(parts, nullptr);
        parts->LFM_SetEntity(s, 1);
        EXPECT_EQ(parts->Combo()->count(), static_cast<int>(wlsfuzz::kMostParts));
        EXPECT_EQ(parts->Selected(), 0);
    }
    LiEntityDestroy(s);
}
