// Environment entities over the kit's own shader descriptions, the real
// shading module, its images and the interfaces module's cube maps: a
// copy's own duplicate of a stored face image.
#include <gtest/gtest.h>


#include "../../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../../lirlaio/tests/CallerStore.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "ShadingModules.h"
#include "FakeGeometry.h"
#include "TestImage.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "LcTagIntShader.h"
#include "LcArchiveOptions.h"
#include "ElementEndFixture.h"
#include "LcElementFrame.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liitface.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_shdes.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_envmp.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_utils.h"
#include "sn_view.h"
#include "lipoly.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
// Last: its helpers call what the headers above declare.
#include "EnvironmentAccess.h"

namespace
{

// Reals from geometry compare within this.

LtData Point(double x, double y, double z)
{
    // Value-initialisation zeroes whatever is not set here, so a point carries no stray bytes
    // beyond its type and three coordinates.
    LtData d{};
    d.type = LtTypePoint;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

// Seed callback that ignores its first argument and writes the same 256 values on each call, so
// nothing seeded from it varies between runs. The caller's array must have room for all 256. The
// unsigned arithmetic wraps on purpose: entry 0 is 0x5EED0000, entry 1 is 0xFD2479B9, and entry 2
// passes 32 bits and becomes 0x9B5BF372.
void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

class Environments : public ::testing::Test, public EnvironmentEntities
{
protected:
    // Modules and the index additions go in between initialise and start. A failed ASSERT returns
    // from here and gtest skips the test body, but TearDown still runs, so it has to cope with a
    // half-finished setup.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : ShadingModules())
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // The cube maps and "none" of the interfaces module, with their
        // index entries.
        FakeShaderIndexAddEnvironments();
        ASSERT_EQ(LiSystemStart(), 0u);
        FakeShaderIndexInstall();
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        // This baseline is taken after start and tag registration, so descriptions already live by
        // then are not charged to the test.
        m_descriptions = RlShaderDescLiveCount();
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    }
    // These initialisers run when gtest constructs the fixture, before SetUp, so shaders and
    // primitives created during setup must be gone again by the end of TearDown.
    int m_shadersBefore = KitShadersLive();
    int m_primitivesBefore = LivePrimitiveCount();
    void TearDown() override
    {
        // Entities go while the system is still up, and the live counts are read only after it has
        // terminated. The checks are EXPECTs, so a leak is reported and the resets at the end
        // still run for the next test.
        DestroyMade();
        if (g_rlRegistry)
            LiSystemTerminate();
        EXPECT_EQ(KitShadersLive(), m_shadersBefore) << "every shader and material given back";
        EXPECT_EQ(RlShaderDescLiveCount(), m_descriptions) << "every description given back";
        EXPECT_EQ(LivePrimitiveCount(), m_primitivesBefore) << "every face given back";
        EXPECT_EQ(FakeTransformsLive(), 0);
        FakeRenderContextReset();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // The handle returned is the same one kept in images, not a second image.
    LtImage Image(LtNat32 size = 2)
    {
        images.push_back(TestImageCreate(size, size, 24));
        return images.back();
    }
    LtNat32 m_descriptions = 0;
};

class EnvironmentCopyImages : public Environments
{
protected:
    // ASSERT needs a void function, and its failure leaves only this helper: the calling test
    // carries on.
    static void SetVersion(LtNat32 version)
    {
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    // Builds a directory with two environments below it. Only top is put in made; the children are
    // reached through it. Without withImage, infinite has just its file name.
    LtEntity Tree(bool withImage)
    {
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        made.push_back(top);
        LtEntity fixed = LiEntityCreateEnvironment("fixed", LiInterfaceCreate(0x8C000A, "fixed cube map"));
        LtEntity infinite =
            LiEntityCreateEnvironment("infinite", LiInterfaceCreate(0x8C000A, "infinite cube map"));
        EXPECT_EQ(LiEntitySetEntity(top, fixed, nullptr, 0x20000), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, infinite, nullptr, 0x20000), 0u);
        EXPECT_EQ(Set(fixed, 0xE0800A, Point(1, 2, 3)), 0u);
        EXPECT_EQ(Set(fixed, 0xE0800B, RlDataReal(10)), 0u);
        EXPECT_EQ(Set(fixed, 0xE08001, RlDataText("right.png")), 0u);
        EXPECT_EQ(Set(fixed, 0xE08006, RlDataText("down.png")), 0u);
        EXPECT_EQ(Set(fixed, 0xE08008, RlDataNat32(2, LtTypeEnum)), 0u);
        EXPECT_EQ(Set(fixed, 0xE08009, RlDataNat32(5, LtTypeEnum)), 0u);
        EXPECT_EQ(Set(infinite, 0xE08002, RlDataText("left.png")), 0u);
        if (withImage) {
            // Size 3 differs from the default 2, so the width later tells which image a face
            // holds.
            EXPECT_EQ(Set(infinite, 0xE08003, RlDataPointer(Image(3))), 0u);
        }
        return top;
    }
    CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    // Rewinds first, so one store can be read repeatedly. The entity returned is not added to
    // made; the caller must destroy it.
    static LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
};

// An image read from a stream is the record's: a copy gets its own, and
// the source can go first.
TEST_F(EnvironmentCopyImages, StreamImagesBelongToTheRecordAndItsCopies)
{
    SetVersion(0x07000300);
    LtEntity top = Tree(true);
    CallerStore store = Write(top);
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    LtEntity infinite = RlEntityFindByPath(back, "infinite");
    ASSERT_NE(infinite, nullptr);
    // The slot index matches the last digit of the tag: 0xE08003 is images[3].
    LtImage owned = Of(infinite)->images[3];
    ASSERT_NE(owned, nullptr) << "face 3 is pair 3";
    EXPECT_EQ(Get(infinite, 0xE08003).value.ptr, owned);
    LtEntity copy = LiEntityCopy(infinite, "copy");
    ASSERT_NE(copy, nullptr);
    // The copy stands outside the tree that was read and outlives it, so it needs its own entry
    // for teardown.
    made.push_back(copy);
    LtImage own = Of(copy)->images[3];
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, owned);
    EXPECT_EQ(Get(copy, 0xE08003).value.ptr, own);
    // From here on infinite and owned must not be used, as they belong to the tree being
    // destroyed.
    ASSERT_EQ(LiEntityDestroy(back), 0u);
    // Reading the width through the pointer shows that the copy's image outlived its source, with
    // the 3 given in Tree carried through write, read and copy.
    EXPECT_EQ(static_cast<LtImage>(Get(copy, 0xE08003).value.ptr)->width, 3u);
    // Another image in its place lets the kept one go.
    ASSERT_EQ(Set(copy, 0xE08003, RlDataPointer(Image())), 0u);
    // The slot holds only an image the record owns. The replacement belongs to the fixture, so the
    // slot is null although the face has an image set.
    EXPECT_EQ(Of(copy)->images[3], nullptr);
}

} // namespace
