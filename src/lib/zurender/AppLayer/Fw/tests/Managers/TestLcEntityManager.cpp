// The entity manager: leaves skipped, a removal replaced under the same
// parent, a reference's target taken as current, dropped entities and
// the exchange flag tests.
// The kit's shader header first: it names a member "slots", which Qt
// defines.
#include "lishader.h"

#include "FwTestSupport.h"

#include "Managers/LcEntityManager.h"
#include "sn_api.h"

namespace
{
// Gives each test a small tree: m_child sits under m_parent, m_other is a separate directory, and
// m_leaf is a reference without a target.
class LcEntityManagerTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_parent = LiEntityCreateDirectory("parent", nullptr);
        m_other = LiEntityCreateDirectory("other", nullptr);
        m_child = LiEntityCreateDirectory("child", nullptr);
        ASSERT_EQ(LiEntitySetEntity(m_parent, m_child, nullptr, 0x20000), 0u);
        // A reference whose target is gone resolves to nothing: a leaf.
        _LtEntity *gone = LiEntityCreateDirectory("gone", nullptr);
        // The reference has to be made while its target still exists; destroying the target
        // afterwards is what leaves it dangling.
        m_leaf = LiEntityCreateReference("dangling", gone);
        LiEntityDestroy(gone);
    }
    void TearDown() override
    {
        // m_child, attached to m_parent in SetUp, is not destroyed on its own. The entities go
        // before the base TearDown ends the framework.
        for (_LtEntity *e : {m_parent, m_other, m_leaf})
            LiEntityDestroy(e);
        FwTest::TearDown();
    }
    _LtEntity *m_parent = nullptr, *m_other = nullptr, *m_child = nullptr, *m_leaf = nullptr;
};
} // namespace

TEST_F(LcEntityManagerTest, SkipLeavesLeavesALeafWithoutCurrentEntity)
{
    ASSERT_EQ(LiEntityIsLeaf(m_parent), 0);
    ASSERT_NE(LiEntityIsLeaf(m_leaf), 0);
    LcEntityManager manager;
    manager.SetEntity(m_leaf);
    EXPECT_EQ(manager.GetEntity(), m_leaf);
    // The same leaf is set again under the flag: it is refused, and the one held before is cleared
    // too, so the type reads 0.
    manager.m_skipLeaves = 1;
    manager.SetEntity(m_leaf);
    EXPECT_EQ(manager.GetEntity(), nullptr);
    EXPECT_EQ(manager.GetEntityType(), 0u);
    manager.SetEntity(m_parent);
    EXPECT_EQ(manager.GetEntity(), m_parent);
    EXPECT_EQ(manager.GetEntityType(), LiEntityGetType(m_parent, nullptr));
}

// Removing the current entity leaves none current but remembers the parent it was under. The next
// entity added under that same parent takes the place.
TEST_F(LcEntityManagerTest, AReplacementUnderTheRemovedEntitysParentBecomesCurrent)
{
    LcEntityManager manager;
    manager.SetEntity(m_child);
    // m_other is not the current entity, so its removal is answered with 0 and changes nothing.
    EXPECT_EQ(manager.NoteRemove(m_parent, m_other), 0);
    ASSERT_EQ(manager.NoteRemove(m_parent, m_child), 1);
    EXPECT_EQ(manager.GetEntity(), nullptr);
    EXPECT_EQ(manager.GetPendingParent(), m_parent);

    // Added elsewhere: concerns the manager, but does not replace.
    _LtEntity *stray = LiEntityCreateDirectory("stray", nullptr);
    ASSERT_EQ(LiEntitySetEntity(m_other, stray, nullptr, 0x20000), 0u);
    // The two answers differ here: while a parent is pending an addition concerns the manager, yet
    // Exchange returns 0 because the stray lies under m_other. A 1 from IsExchangeForMe therefore
    // doesn't promise a replacement.
    EXPECT_EQ(manager.IsExchangeForMe(nullptr, stray, 7), 1);
    EXPECT_EQ(manager.Exchange(nullptr, stray, 7), 0);
    EXPECT_EQ(manager.GetEntity(), nullptr);

    _LtEntity *replacement = LiEntityCreateDirectory("replacement", nullptr);
    // Attached before the exchange is reported, since Exchange is given no parent and the match
    // depends on where the entity sits in the tree.
    ASSERT_EQ(LiEntitySetEntity(m_parent, replacement, nullptr, 0x20000), 0u);
    EXPECT_EQ(manager.Exchange(nullptr, replacement, 7), 1);
    EXPECT_EQ(manager.GetEntity(), replacement);
    // Once the place is filled the pending parent is cleared, so later additions there are not
    // taken as replacements for this removal.
    EXPECT_EQ(manager.GetPendingParent(), nullptr);
}

TEST_F(LcEntityManagerTest, AReferencesTargetCountsAsCurrent)
{
    _LtEntity *reference = LiEntityCreateReference("link", m_other);
    LcEntityManager manager;
    manager.SetEntity(reference);
    EXPECT_EQ(manager.IsCurrentEntity(reference), 1);
    EXPECT_EQ(manager.IsCurrentEntity(m_other), 1);
    EXPECT_EQ(manager.IsCurrentEntity(m_parent), 0);
    EXPECT_EQ(manager.IsCurrentEntity(nullptr), 0);
    EXPECT_EQ(manager.DropEntity(m_parent), 0);
    // Dropping makes the manager let go of the entity; the test still destroys the reference
    // itself.
    EXPECT_EQ(manager.DropEntity(reference), 1);
    EXPECT_EQ(manager.GetEntity(), nullptr);
    LiEntityDestroy(reference);
}

TEST_F(LcEntityManagerTest, ExchangesOfTheCurrentOrMonitoredFlagsReplaceIt)
{
    LcEntityManager manager;
    manager.SetEntity(m_parent);
    // The replaced entity, m_other, is not the current one and flags 5 are not monitored, so the
    // exchange is refused.
    EXPECT_EQ(manager.IsExchangeForMe(m_other, m_leaf, 5), 0);
    EXPECT_EQ(manager.Exchange(m_other, m_leaf, 5), 0);
    EXPECT_EQ(manager.Exchange(m_parent, m_other, 5), 1);
    EXPECT_EQ(manager.GetEntity(), m_other);
    manager.m_monitoredFlags = 0x403;
    // m_leaf is not current either; this exchange is accepted because its flags equal the
    // monitored 0x403.
    EXPECT_EQ(manager.Exchange(m_leaf, m_parent, 0x403), 1);
    EXPECT_EQ(manager.GetEntity(), m_parent);
    // With the current entity gone, an addition with the remembered flags
    // becomes current.
    manager.DropEntity(m_parent);
    // With the monitored flags at 0, only the flags remembered from the last accepted exchange can
    // match: 0x402 is refused and 0x403 taken.
    manager.m_monitoredFlags = 0;
    EXPECT_EQ(manager.Exchange(nullptr, m_other, 0x402), 0);
    EXPECT_EQ(manager.Exchange(nullptr, m_other, 0x403), 1);
    EXPECT_EQ(manager.GetEntity(), m_other);
}

TEST(LcEntityManagerFlags, FlagTests)
{
    // The results follow bits 0x400 and 0x800 together. The first test wants 0x400 alone, the
    // second 0x800 alone, and neither accepts both or none. Higher bits don't matter: 0x1400 gives
    // 1 and 0 just as 0x400 does, and 0x1000 gives 0 and 0.
    struct Case
    {
        unsigned flags;
        int from1024, flag800Below3072;
    };
    const Case cases[] = {
        {0, 0, 0},     {1023, 0, 0},  {1024, 1, 0},  {0x7FF, 1, 0},  {0x800, 0, 1},
        {0xBFF, 0, 1}, {0xC00, 0, 0}, {0xFFF, 0, 0}, {0x1400, 1, 0}, {0x1000, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LcEntityManager::HasFlagsFrom1024(c.flags), c.from1024) << c.flags;
        EXPECT_EQ(LcEntityManager::HasFlag800Below3072(c.flags), c.flag800Below3072) << c.flags;
    }
}

TEST_F(LcEntityManagerTest, AKitMaterialsShadersAreFoundAndFiledByClass)
{
    // The kit gives a material its four shaders as plain shader children.
    LtMaterial m = LiMaterialCreate();
    LtShader c = LiShaderCreate(0x50001, "plain");
    LtShader r = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, c);
    LiMaterialSetShader(m, r);
    // The test gives up its own handles as soon as the material has the shaders, and the
    // material's once the entity is made; from there on only the entity is used.
    LiShaderDestroy(c);
    LiShaderDestroy(r);
    _LtEntity *material = LiEntityCreateMaterial("material", m);
    LiMaterialDestroy(m);
    ASSERT_NE(material, nullptr);
    // A null entity or an unreadable variable gives 0, which equals none of the wanted classes, so
    // a missing shader shows as a failed comparison.
    auto classOf = [](_LtEntity *e) {
        LtData value{};
        return e && !(LiEntityGetVariable(e, 71, &value) & 2) ? value.value.n32 : 0u;
    };
    LcEntityManager manager;
    manager.m_findMode = 1;
    for (unsigned wanted : {0x50001u, 0x50002u, 0x50003u, 0x50004u}) {
        // The wanted class is set before SetEntity, which does the search, so the material is set
        // anew for each class.
        manager.m_wantedClass = wanted;
        manager.SetEntity(material);
        EXPECT_EQ(classOf(manager.GetClassEntity()), wanted) << std::hex << wanted;
    }
    // In file mode a single SetEntity sorts all four shaders into their slots, where find mode
    // yields one class per call.
    manager.m_findMode = 0;
    manager.m_fileMode = 1;
    manager.SetEntity(material);
    const std::pair<LcEntityManager::Slot, unsigned> filed[] = {
        {LcEntityManager::eSLOT_SURFACE, 0x50001},
        {LcEntityManager::eSLOT_REFLECTANCE, 0x50002},
        {LcEntityManager::eSLOT_TRANSPARENCY, 0x50003},
        {LcEntityManager::eSLOT_DISPLACEMENT, 0x50004}};
    for (const auto &[slot, shaderClass] : filed)
        EXPECT_EQ(classOf(manager.GetFiled(slot)), shaderClass) << slot;
    LiEntityDestroy(material);
}
