// Procedural primitives in object streams: the class travels as its name,
// followed by what the class writes for the primitive's data, and reading
// finds the class by that name and lets it read its data back; a name that
// finds no class reads as no class.
#include "../../lisystem/tests/KitTestFixture.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"

#include <cstdio>
#include <vector>

namespace
{

constexpr LtNat32 kModeControl = 0x950001, kVersionControl = 0x950002, kObjectStreamMode = 2;
constexpr LtNat32 kStreamVersion = 0x07020300;

// The test class's data: a word the class writes and reads itself.
struct Solid
{
    LtNat32 sides;
};
std::vector<Solid *> g_released;

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus SolidRelease(LtPrimitive, void *data)
{
    g_released.push_back(static_cast<Solid *>(data));
    delete static_cast<Solid *>(data);
    return 0;
}
LtStatus SolidRead(LtPrimitive, void **data, RlObjectStream *s)
{
    auto *solid = new Solid{};
    *data = solid;
    return LiDataObjectRead(2, &solid->sides, s);
}
LtStatus SolidWrite(LtPrimitive, void *data, RlObjectStream *s)
{
    return LiDataObjectWrite(2, &static_cast<Solid *>(data)->sides, s);
}

class ProceduralStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_released.clear();
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        for (const auto &[code, value] :
             {std::pair{kModeControl, kObjectStreamMode}, {kVersionControl, kStreamVersion}}) {
            LtData d{};
            d.type = LtTypeEnum;
            d.value.n32 = value;
            ASSERT_EQ(LiControlSet(code, &d), 0u);
        }
        solid_ = LiProceduralClassCreate();
        ASSERT_NE(solid_, nullptr);
        ASSERT_EQ(LiProceduralClassSetName(solid_, "TestSolid"), 0u);
        LiProceduralClassSetCallBack(solid_, 2, Fn(SolidRelease));
        LiProceduralClassSetCallBack(solid_, 7, Fn(SolidRead));
        LiProceduralClassSetCallBack(solid_, 8, Fn(SolidWrite));
    }
    void TearDown() override
    {
        LiProceduralClassDestroy(solid_);
        if (g_rlRegistry)
            LiSystemTerminate();
    }

    LtProceduralClass solid_ = nullptr;
};

// Two procedural primitives and a polygon after them in one stream: each
// comes back with its class and the data its class read, and the polygon
// after them reads as it was written. Renamed before reading, the class is
// not found: the primitive reads without one (its data stays unread, so
// the stream ends there).
TEST_F(ProceduralStream, TheClassTravelsByNameWithWhatItWrites)
{
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed" : "as it is");
        g_released.clear();
        std::vector<LtPrimitive> written = {LiPrimitiveCreateProcedural(solid_, new Solid{5}),
                                            LiPrimitiveCreateProcedural(solid_, new Solid{7}),
                                            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 1)};
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(LiObjectOpen(f, 2), 0u);
        for (LtPrimitive p : written)
            EXPECT_EQ(LiPrimitiveWrite(p, f), 0u);
        EXPECT_EQ(LiObjectClose(f), 0u);
        for (LtPrimitive p : written)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ASSERT_EQ(g_released.size(), 2u);
        g_released.clear();
        if (renamed) {
            ASSERT_EQ(LiProceduralClassSetName(solid_, "TestOther"), 0u);
        }
        std::rewind(f);
        ASSERT_EQ(LiObjectOpen(f, 1), 0u);
        std::vector<LtPrimitive> back;
        for (size_t i = 0; i < written.size(); ++i)
            back.push_back(LiPrimitiveRead(f));
        LiObjectClose(f);
        std::fclose(f);
        ASSERT_EQ(LiProceduralClassSetName(solid_, "TestSolid"), 0u);
        ASSERT_NE(back[0], nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(back[0]) & 0xF, 15u);
        if (!renamed) {
            const LtNat32 sides[2] = {5, 7};
            for (size_t i = 0; i < 2; ++i) {
                ASSERT_NE(back[i], nullptr) << i;
                EXPECT_EQ(RlProceduralClassOf(back[i]), solid_) << i;
                auto *solid = static_cast<Solid *>(RlProceduralDataOf(back[i]));
                ASSERT_NE(solid, nullptr) << i;
                EXPECT_EQ(solid->sides, sides[i]) << i;
            }
            ASSERT_NE(back[2], nullptr);
            EXPECT_EQ(LiPrimitiveGetFlags(back[2]) & 0xF, 1u);
        } else {
            EXPECT_EQ(RlProceduralClassOf(back[0]), nullptr);
            EXPECT_EQ(RlProceduralDataOf(back[0]), nullptr);
        }
        for (LtPrimitive p : back) {
            if (p) {
                EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
            }
        }
        EXPECT_EQ(g_released.size(), renamed ? 0u : 2u);
    }
}

} // namespace
