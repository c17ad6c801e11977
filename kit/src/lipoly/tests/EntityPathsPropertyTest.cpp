// The session archive's entity-paths property on the primitive model: its
// callbacks are called in the model's own call forms, so a primitive that
// does not hold the property reads zeros, one that gains it starts cleared,
// and its paths move with the record when the contents change again.
#include "PolygonTestFixture.h"
#include "lilga.h"

#include <cstring>

namespace
{

using EntityPaths = PolygonTest;

TEST_F(EntityPaths, AreAnsweredClearedAndKeptThroughContentsChanges)
{
    ASSERT_EQ(RlSessionArchiveDeclarePaths(), kRlEntityPathsProperty);
    LtPrimitive p = Keep(LiPrimitiveCreate(nullptr, 1));
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(RlModelStores(p, kRlEntityPathsProperty));
    const unsigned char zeros[2 * kRlEntityPathBytes] = {};

    // Not held: the property's default answers a block of zeros.
    LtData d{};
    ASSERT_EQ(LiPrimitiveGetProperty(p, kRlEntityPathsProperty, &d), 0u);
    EXPECT_EQ(d.type, 13u);
    ASSERT_NE(d.value.ptr, nullptr);
    EXPECT_EQ(std::memcmp(d.value.ptr, zeros, sizeof zeros), 0);

    // Gained: the record's place, cleared by the property's initialiser.
    LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), 1, &kRlEntityPathsProperty);
    ASSERT_NE(wider, nullptr);
    ASSERT_EQ(LiPrimitiveSetContents(p, wider), 0u);
    unsigned char *place = RlModelPlace(p, p->record, kRlEntityPathsProperty);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(std::memcmp(place, zeros, sizeof zeros), 0);
    ASSERT_EQ(LiPrimitiveGetProperty(p, kRlEntityPathsProperty, &d), 0u);
    EXPECT_EQ(d.value.ptr, place);

    // Written, then moved by a further contents change: the paths stay.
    std::strcpy(reinterpret_cast<char *>(place), "materials/steel");
    std::strcpy(reinterpret_cast<char *>(place) + kRlEntityPathBytes, "spaces/planar");
    const LtNat32 bounds = LI_PROP_PRIM_BOUNDS;
    LtContents widest = LiContentsUnion(LiPrimitiveGetContents(p), 1, &bounds);
    ASSERT_NE(widest, nullptr);
    ASSERT_EQ(LiPrimitiveSetContents(p, widest), 0u);
    place = RlModelPlace(p, p->record, kRlEntityPathsProperty);
    ASSERT_NE(place, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(place), "materials/steel");
    EXPECT_STREQ(reinterpret_cast<char *>(place) + kRlEntityPathBytes, "spaces/planar");
}

} // namespace
