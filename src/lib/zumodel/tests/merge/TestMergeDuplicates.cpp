// Merging duplicate geometry and materials: equal geometry ends shared and
// draws the same picture; checksum aliases are compared again and reported;
// geometry that cannot be read is never taken as equal; progress can
// cancel; materials merge by value in a total order in which a NaN equals
// only a NaN.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../partition/PartitionTestSupport.h"
#include "../queue/TkFilePageFile.h"
#include "attribute/LcOaExMaterial.h"
#include "chunk/LcUProgress.h"
#include "error/LcUError.h"
#include "name/LcOaName.h"
#include "paged/ZuglGeomRef.h"
#include "registry/LcUSysRegistry.h"

using namespace parttest;

namespace
{

// Texts posted as information ("I: ") and warnings ("W: ") while the scope
// lives.
class Posted
{
public:
    Posted()
    {
        Texts().clear();
        // Information reaches only the handlers of its component.
        LcUError::SetHandler(&Handler, LcUError::eINFO, "LcOaPartition");
        LcUError::SetHandler(&Handler, LcUError::eWARNING, nullptr);
    }
    ~Posted()
    {
        LcUError::SetHandler(nullptr, LcUError::eINFO, "LcOaPartition");
        LcUError::SetHandler(nullptr, LcUError::eWARNING, nullptr);
    }
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    // The information texts only.
    static std::vector<std::string> Info()
    {
        std::vector<std::string> info;
        for (const std::string &t : Texts())
            if (t.rfind("I: ", 0) == 0)
                info.push_back(t);
        return info;
    }

private:
    static int Handler(int severity, const LcUComponent *, int, const void *, const char *text)
    {
        Texts().push_back(std::string(severity == LcUError::eINFO ? "I: " : "W: ") + (text ? text : ""));
        return 1;
    }
};

// Answers go on until call number stop_at (0: never stops); keeps the
// fractions it was given.
class CountingProgress : public LcUProgress
{
public:
    explicit CountingProgress(int stop_at) : m_stop_at(stop_at) {}
    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        return m_stop_at == 0 || (int)m_fractions.size() < m_stop_at;
    }
    int m_stop_at;
    std::vector<double> m_fractions;
};

// Geometries among the fragments: references that share one count once.
int DistinctGeometries(const std::vector<LcOaFragment *> &fragments)
{
    int distinct = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
        bool shared = false;
        for (size_t j = 0; j < i && !shared; ++j)
            shared = fragments[i]->GetGeomRef()->IsSameGeometry(fragments[j]->GetGeomRef()) != 0;
        distinct += shared ? 0 : 1;
    }
    return distinct;
}

LcOaExMaterial *Material(double r, double g, double b)
{
    LcOaExMaterial *m = new LcOaExMaterial;
    m->SetDiffuseColor(LcLVec3f(r, g, b));
    m->SetAmbientColor(LcLVec3f(0.1, 0.1, 0.1));
    m->SetShininess(0.5);
    return m;
}

class MergeTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        LcOaMaterial::Initialise();
        LcOaArchive::Initialise();
    }
    void TearDown() override
    {
        LcOaPartition::SetDisableMergeDuplicateGeometry(0);
        PartitionTest::TearDown();
        if (m_file)
            m_file->Unref();
        LcOaArchive::Terminate();
        LcOaMaterial::Terminate();
    }

    // A box node of the given half size under its own group, moved to x; the
    // group is returned so that a test can give it attributes.
    LcOaExGroup *AddBox(double x, double half)
    {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(Translation(x, 0.0, -10.0));
        group->AddChild(new BoxGeometry(Box(-half, -half, -half, half, half, half)));
        m_partition->AddChild(group);
        return group;
    }
    // The partition's fragments after an update.
    std::vector<LcOaFragment *> Update()
    {
        EXPECT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
        return Fragments(m_partition);
    }
    // Writes every fragment's geometry to a page of a real page file and
    // pages it out.
    void PageAllOut(const std::vector<LcOaFragment *> &fragments)
    {
        if (m_file)
            m_file->Unref();
        m_file = TkFilePageFile::New();
        ASSERT_TRUE(m_file->IsOpen());
        for (LcOaFragment *fragment : fragments) {
            ZuglGeomRef *ref = fragment->GetGeomRef();
            ref->SetPageFile(m_file);
            ASSERT_EQ(ref->PageOut(), 1);
        }
    }

    TkFilePageFile *m_file = nullptr;
};

} // namespace

TEST_F(MergeTest, EqualGeometryEndsSharedAndDrawsTheSamePicture)
{
    // Three equal small boxes, two equal large ones.
    AddBox(-3.0, 0.5);
    AddBox(-1.5, 0.5);
    AddBox(0.0, 1.0);
    AddBox(1.5, 0.5);
    AddBox(3.0, 1.0);
    std::vector<LcOaFragment *> fragments = Update();
    ASSERT_EQ(fragments.size(), 5u);
    ASSERT_EQ(DistinctGeometries(fragments), 5);
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    // No lights: the ambient colour alone lights the boxes.
    m_partition->SetGlobalAmbient(LcLVec3f(1, 1, 1));
    ZuglImage before;
    DrawFrame(&before);

    {
        Posted posted;
        m_partition->MergeDuplicateGeometry(nullptr);
        EXPECT_EQ(Posted::Texts(), std::vector<std::string>{"I: Merged 3 fragments out of 5"});
    }
    EXPECT_TRUE(m_partition->HasMergedDuplicateGeometry());
    EXPECT_EQ(DistinctGeometries(fragments), 2);

    ZuglImage after;
    DrawFrame(&after);
    ASSERT_EQ(before.GetWidth(), after.GetWidth());
    ASSERT_EQ(before.GetHeight(), after.GetHeight());
    int lit = 0;
    for (int y = 0; y < before.GetHeight(); ++y) {
        for (int x = 0; x < before.GetWidth(); ++x) {
            const unsigned char *a = before.GetPixel(x, y);
            const unsigned char *b = after.GetPixel(x, y);
            ASSERT_EQ(std::memcmp(a, b, 4), 0) << x << "," << y;
            lit += a[0] > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100);
    if (const char *dir = std::getenv("TK_TEST_PNG_DIR")) {
        before.WritePNG((std::string(dir) + "/merge-before.png").c_str());
        after.WritePNG((std::string(dir) + "/merge-after.png").c_str());
    }

    // Merged once: a second call, or a disabled merge, leaves all alone.
    m_partition->MergeDuplicateGeometry(nullptr);
    EXPECT_EQ(DistinctGeometries(fragments), 2);
}

TEST_F(MergeTest, AMergedOrDisabledPartitionIsLeftAlone)
{
    AddBox(-1.0, 0.5);
    AddBox(1.0, 0.5);
    // No runtime hierarchy yet: nothing to merge.
    m_partition->MergeDuplicateGeometry(nullptr);
    EXPECT_FALSE(m_partition->HasMergedDuplicateGeometry());
    std::vector<LcOaFragment *> fragments = Update();

    LcOaPartition::SetDisableMergeDuplicateGeometry(1);
    m_partition->MergeDuplicateGeometry(nullptr);
    EXPECT_EQ(DistinctGeometries(fragments), 2);
    EXPECT_FALSE(m_partition->HasMergedDuplicateGeometry());
    LcOaPartition::SetDisableMergeDuplicateGeometry(0);

    m_partition->SetMergedDuplicateGeometry(1);
    m_partition->MergeDuplicateGeometry(nullptr);
    EXPECT_EQ(DistinctGeometries(fragments), 2);

    m_partition->SetMergedDuplicateGeometry(0);
    m_partition->MergeDuplicateGeometry(nullptr);
    EXPECT_EQ(DistinctGeometries(fragments), 1);
}

TEST_F(MergeTest, ChecksumAliasesAreComparedAgainAndReported)
{
    // Boxes of the given half sizes, all given one checksum: equal sizes are
    // equal geometry, the others aliases.
    struct Case
    {
        const char *name;
        std::vector<double> halves;
        int distinct_after;
        std::vector<std::string> posted;
    };
    std::vector<double> many;
    for (int i = 0; i < 52; ++i)
        many.push_back(0.1 + 0.01 * i);
    const Case cases[] = {
        {"two equal", {0.5, 0.5}, 1, {"I: Merged 1 fragments out of 2"}},
        {"two equal, then an alias",
         {0.5, 0.5, 0.7},
         2,
         {"I: Merged 1 fragments out of 3 (1 aliases resolved in 1 passes)"}},
        {"an alias, then two equal",
         {0.7, 0.5, 0.5},
         2,
         {"I: Merged 1 fragments out of 3 (2 aliases resolved in 1 passes)"}},
        {"three different", {0.5, 0.6, 0.7}, 3, {}},
        {"more aliases than passes",
         many,
         52,
         {"W: Merged 0 fragments out of 52 (1 of 51 aliases unresolved after 50 passes)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_partition->RemoveAllChildren();
        m_partition->SetMergedDuplicateGeometry(0);
        for (size_t i = 0; i < c.halves.size(); ++i)
            AddBox(-2.0 + 0.05 * (double)i, c.halves[i]);
        std::vector<LcOaFragment *> fragments = Update();
        ASSERT_EQ(fragments.size(), c.halves.size());
        for (LcOaFragment *fragment : fragments)
            fragment->GetGeomRef()->SetUserChecksum(0x5EED);
        Posted posted;
        m_partition->MergeDuplicateGeometry(nullptr);
        EXPECT_EQ(Posted::Texts(), c.posted);
        EXPECT_EQ(DistinctGeometries(fragments), c.distinct_after);
        // Unresolved aliases stay unmerged; the merge still counts as done.
        EXPECT_TRUE(m_partition->HasMergedDuplicateGeometry());
        // Every fragment keeps a geometry of its own size.
        for (size_t i = 0; i < fragments.size(); ++i) {
            const LcLBox3f box = fragments[i]->GetLocalBox();
            EXPECT_NEAR(box.GetMax()[0] - box.GetMin()[0], 2.0 * c.halves[i], 1e-5) << i;
        }
    }
}

TEST_F(MergeTest, StaleChecksumsAreRecomputedWhenTheSettingSaysSo)
{
    // Equal boxes whose stored checksums disagree: only a merge that
    // recomputes them finds the pair.
    AddBox(-1.0, 0.5);
    AddBox(1.0, 0.5);
    std::vector<LcOaFragment *> fragments = Update();
    ASSERT_EQ(fragments.size(), 2u);
    struct Case
    {
        const char *name;
        int regenerate;
        int distinct_after;
    };
    for (const Case &c : {Case{"stored checksums", 0, 2}, Case{"regenerated checksums", 1, 1}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LcUSysRegistry::SetBoolean("Merge Duplicate Geometry", "Regenerate Checksums",
                                               c.regenerate, LcUSysRegistry::eUser));
        fragments[0]->GetGeomRef()->SetUserChecksum(1);
        fragments[1]->GetGeomRef()->SetUserChecksum(2);
        m_partition->SetMergedDuplicateGeometry(0);
        m_partition->MergeDuplicateGeometry(nullptr);
        EXPECT_EQ(DistinctGeometries(fragments), c.distinct_after);
    }
    ASSERT_TRUE(LcUSysRegistry::SetBoolean("Merge Duplicate Geometry", "Regenerate Checksums", 0,
                                           LcUSysRegistry::eUser));
}

TEST_F(MergeTest, GeometryThatCannotBeReadIsNeverTakenAsEqual)
{
    // Pages that arrive in the background are found damaged before they are
    // handed on; pages that must be waited for are found damaged by the
    // comparison itself.
    for (int background : {1, 0}) {
        SCOPED_TRACE(background ? "read in the background" : "waited for");
        // Two pairs of equal boxes, every geometry on a page of a real file.
        m_partition->RemoveAllChildren();
        m_partition->SetMergedDuplicateGeometry(0);
        AddBox(-2.0, 0.5);
        AddBox(-1.0, 0.5);
        AddBox(1.0, 0.8);
        AddBox(2.0, 0.8);
        std::vector<LcOaFragment *> fragments = Update();
        ASSERT_EQ(fragments.size(), 4u);
        PageAllOut(fragments);
        m_file->SetHeld(!background);
        std::vector<unsigned> pages;
        for (LcOaFragment *fragment : fragments)
            pages.push_back(fragment->GetGeomRef()->GetPageId());
        // Both pages of the first pair are damaged.
        m_file->CorruptPage(pages[0]);
        m_file->CorruptPage(pages[1]);
        {
            // The damaged pages are reported by the paging layer as warnings.
            Posted posted;
            m_partition->MergeDuplicateGeometry(nullptr);
            EXPECT_EQ(Posted::Info(), std::vector<std::string>{"I: Merged 1 fragments out of 4"});
        }
        // The readable pair shares one page; the damaged ones keep their own.
        EXPECT_TRUE(fragments[2]->GetGeomRef()->IsSameGeometry(fragments[3]->GetGeomRef()));
        for (int i : {0, 1}) {
            EXPECT_EQ(fragments[(size_t)i]->GetGeomRef()->GetPageId(), pages[(size_t)i]);
            EXPECT_EQ(fragments[(size_t)i]->GetGeomRef()->GetPageFile(), m_file);
        }
        // Not every geometry was compared: the next load tries again.
        EXPECT_FALSE(m_partition->HasMergedDuplicateGeometry());
    }
}

TEST_F(MergeTest, ProgressSeesTheWorkAndCanCancelIt)
{
    for (int i = 0; i < 6; ++i)
        AddBox(-2.5 + i, 0.5);
    std::vector<LcOaFragment *> fragments = Update();

    // Cancelled at the first report: nothing merged, flag clear.
    CountingProgress stop_at_once(1);
    m_partition->MergeDuplicateGeometry(&stop_at_once);
    EXPECT_EQ(stop_at_once.m_fractions.size(), 1u);
    EXPECT_FALSE(m_partition->HasMergedDuplicateGeometry());
    EXPECT_EQ(DistinctGeometries(fragments), 6);

    // Cancelled midway: what is merged stays; the flag stays clear.
    CountingProgress midway(4);
    m_partition->MergeDuplicateGeometry(&midway);
    EXPECT_EQ(midway.m_fractions.size(), 4u);
    EXPECT_FALSE(m_partition->HasMergedDuplicateGeometry());
    EXPECT_LT(DistinctGeometries(fragments), 6);

    // Run through: the fractions climb from 0 to 1.
    CountingProgress through(0);
    m_partition->MergeDuplicateGeometry(&through);
    EXPECT_TRUE(m_partition->HasMergedDuplicateGeometry());
    EXPECT_EQ(DistinctGeometries(fragments), 1);
    ASSERT_FALSE(through.m_fractions.empty());
    EXPECT_EQ(through.m_fractions.front(), 0.0);
    for (size_t i = 1; i < through.m_fractions.size(); ++i)
        EXPECT_GE(through.m_fractions[i], through.m_fractions[i - 1]);
    EXPECT_LE(through.m_fractions.back(), 1.0);
}

TEST_F(MergeTest, MaterialsCompareInATotalOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LcOaName *bolt = new LcOaName((const unsigned short *)nullptr, "TkBolt");
    bolt->Ref();
    std::vector<LcOaExMaterial *> materials;
    auto add = [&](LcOaExMaterial *m) {
        m->Ref();
        materials.push_back(m);
        return m;
    };
    add(Material(0.5, 0.5, 0.5));
    add(Material(0.5, 0.5, 0.5))->SetShininess(nan);
    add(Material(0.5, 0.5, 0.5))->SetTransparency(nan);
    add(Material(0.5, nan, 0.5));
    add(Material(0.5, 0.5, 0.5))->SetShininess(-0.0);
    add(Material(0.5, 0.5, 0.5))->SetShininess(0.0);
    add(Material(0.25, 0.5, 0.5));
    add(Material(0.5, 0.5, 0.5))->SetUserName(reinterpret_cast<const unsigned short *>(u"Steel"));
    add(Material(0.5, 0.5, 0.5))->SetClassNameEx(bolt);
    add(Material(0.5, 0.5, nan))->SetShininess(nan);

    const int n = (int)materials.size();
    auto cmp = [&](int i, int j) { return LcOaPartition::CompareMaterials(materials[i], materials[j]); };
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(cmp(i, i), 0) << i;
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(cmp(i, j), -cmp(j, i)) << i << " " << j;
            for (int k = 0; k < n; ++k) {
                if (cmp(i, j) <= 0 && cmp(j, k) <= 0) {
                    EXPECT_LE(cmp(i, k), 0) << i << " " << j << " " << k;
                }
            }
        }
    }
    // A NaN never equals a number, and equals a NaN in the same place.
    EXPECT_NE(cmp(0, 1), 0);
    EXPECT_NE(cmp(0, 2), 0);
    EXPECT_NE(cmp(0, 3), 0);
    EXPECT_NE(cmp(1, 2), 0);
    LcOaExMaterial *again = Material(0.5, 0.5, 0.5);
    again->Ref();
    again->SetShininess(nan);
    EXPECT_EQ(LcOaPartition::CompareMaterials(again, materials[1]), 0);
    again->Unref();
    // Zero and minus zero are one value.
    EXPECT_EQ(cmp(4, 5), 0);
    // User and class names tell materials apart.
    EXPECT_NE(cmp(0, 7), 0);
    EXPECT_NE(cmp(0, 8), 0);
    for (LcOaExMaterial *m : materials)
        m->Unref();
    bolt->Unref();
}

TEST_F(MergeTest, EqualMaterialsBecomeOneAttribute)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LcOaExMaterial *shared = Material(0.8, 0.2, 0.2);
    LcOaExMaterial *equal = Material(0.8, 0.2, 0.2);
    LcOaExMaterial *named = Material(0.8, 0.2, 0.2);
    named->SetUserName(reinterpret_cast<const unsigned short *>(u"Paint"));
    LcOaExMaterial *not_a_number = Material(0.8, 0.2, 0.2);
    not_a_number->SetTransparency(nan);
    LcOaExGroup *groups[5];
    for (int i = 0; i < 5; ++i)
        groups[i] = AddBox(-2.0 + i, 0.3 + 0.1 * i);
    groups[0]->AddAttribute(shared);
    groups[1]->AddAttribute(shared);
    groups[2]->AddAttribute(equal);
    groups[3]->AddAttribute(named);
    groups[4]->AddAttribute(not_a_number);
    auto material_of = [](LcOaExGroup *g) { return g->FindAttribute(LcOaExMaterial::GetClassType()); };

    struct Case
    {
        const char *name;
        int merge_materials;
    };
    for (const Case &c : {Case{"setting off", 0}, Case{"setting on", 1}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LcUSysRegistry::SetBoolean("Merge Duplicate Geometry", "Merge Materials",
                                               c.merge_materials, LcUSysRegistry::eUser));
        m_partition->SetMergedDuplicateGeometry(0);
        Update();
        m_partition->MergeDuplicateGeometry(nullptr);
        EXPECT_TRUE(m_partition->HasMergedDuplicateGeometry());
        EXPECT_EQ(material_of(groups[0]), shared);
        EXPECT_EQ(material_of(groups[1]), shared);
        EXPECT_EQ(material_of(groups[2]), c.merge_materials ? shared : equal);
        EXPECT_EQ(material_of(groups[3]), named);
        EXPECT_EQ(material_of(groups[4]), not_a_number);
    }
    ASSERT_TRUE(
        LcUSysRegistry::SetBoolean("Merge Duplicate Geometry", "Merge Materials", 1, LcUSysRegistry::eUser));
}
