// A "scaled image" background stored in an object stream by an older
// kit's writer, as its archives hold it: the instance is made and given
// its values under the older version, written at that version and read
// back. Reading brings it up to date once every stored value is in: the
// older rotation in degrees becomes the quarter turn, and the older "keep
// aspect" becomes aspect mode 1 in instances older than the aspect mode.
#include "LiteFixture.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "ob_vars.h"

#include <vector>

namespace
{

constexpr LtNat32 kBackground = 0x50007, kPrototypeVersion = 0x9B0003;

class ScaledImageUpgradeTest : public LiteTest
{
protected:
    void InstallMore() override
    {
        LiteTest::InstallMore();
        for (LtEntryFunc entry : {LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
    }
    // An instance made, set and written while the prototype presents the
    // version, as a kit of that version did, then read back by this one.
    static LtShader Stored(LtNat32 version, const std::vector<std::pair<const char *, LtData>> &values)
    {
        LtShaderPrototype p = LiShaderPrototypeFindFromName(kBackground, "scaled image");
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        LtData own{};
        EXPECT_EQ(LiShaderPrototypeEnquire(p, kPrototypeVersion, nullptr, &own), 0u);
        const LtData older = RlDataNat32(version, LtTypeEnum);
        EXPECT_EQ(LiShaderPrototypeOverride(p, kPrototypeVersion, &older), 0u);
        LtShader shader = LiShaderCreate(kBackground, "scaled image");
        EXPECT_NE(shader, nullptr);
        for (const auto &[name, value] : values)
            EXPECT_EQ(LiShaderSetArg(shader, name, &value), 0u) << name;
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        w->writeVersion = version;
        EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, w), 0u);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        LiShaderDestroy(shader);
        EXPECT_EQ(LiShaderPrototypeOverride(p, kPrototypeVersion, &own), 0u);
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        EXPECT_EQ(RlObjectStreamHeader(r), 0u);
        LtShader back = nullptr;
        EXPECT_EQ(LiDataObjectRead(30 | kObjectPointer, &back, r), 0u);
        RlObjectStreamClose(r, false);
        return back;
    }
    static LtNat32 Word(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v.value.n32;
    }
};

LtData Degrees(double d)
{
    return RlDataReal(d, LtTypeFloat);
}

} // namespace

TEST_F(ScaledImageUpgradeTest, OlderInstancesComeUpToDateWhenRead)
{
    const LtData yes = RlDataNat32(1, LtTypeBoolean), no = RlDataNat32(0, LtTypeBoolean);
    const struct
    {
        const char *what;
        LtNat32 version;
        std::vector<std::pair<const char *, LtData>> values;
        LtNat32 rotation, mode;
    } cases[] = {
        // The first version: rotation in degrees (truncated; within its
        // limits as its setting took it) and keep aspect.
        {"5.6, 270 degrees, kept aspect",
         0x05060300,
         {{"rotation", Degrees(270)}, {"keep aspect", yes}},
         270,
         1},
        {"5.6, 45 degrees", 0x05060300, {{"rotation", Degrees(45)}, {"keep aspect", no}}, 0, 0},
        {"5.6, 90.9 degrees", 0x05060300, {{"rotation", Degrees(90.9)}, {"keep aspect", yes}}, 90, 1},
        // 6.0 has the quarter turns; keep aspect still stands for the mode.
        {"6.0, a half turn, kept aspect",
         0x06000300,
         {{"rotation", RlDataNat32(180, LtTypeEnum)}, {"keep aspect", yes}},
         180,
         1},
        // 7.2 has an aspect mode of its own (four of them): it carries over.
        {"7.2, mode 3",
         0x07020300,
         {{"aspect mode", RlDataNat32(3, LtTypeEnum)}, {"keep aspect", yes}},
         0,
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader back = Stored(c.version, c.values);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Word(back, "rotation"), c.rotation);
        EXPECT_EQ(Word(back, "aspect mode"), c.mode);
        LiShaderDestroy(back);
    }
}
