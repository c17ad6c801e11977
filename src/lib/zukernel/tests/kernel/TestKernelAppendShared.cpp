// Appending a model that holds meshes equal to ones of the loaded model:
// after the append every appended item whose mesh equals a loaded one
// shares that item's geometry, items with meshes of their own keep their
// own, and the shared geometry still pages in from the documents. Equal
// geometry kept in pages of its own is found equal from the stored bytes,
// however the documents compressed them, without paging either in; geometry
// that differs deep inside never merges, even under one checksum.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "KernelDocumentTest.h"
#include "attribute/LcOaExTransform.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "kernel/LcOpKernel.h"
#include "node/LcOcVisitor.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"

namespace
{

// Mesh side of the fixture's height fields: 50 triangles each.
constexpr int kSide = 6;

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::vector<LcOaFragment *> Fragments(const LcOaPartition *partition)
{
    struct Collect : LcOcVisitor
    {
        void VisitShape(LcOcShape *shape) override
        {
            if (LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(shape))
                m_out.push_back(fragment);
        }
        std::vector<LcOaFragment *> m_out;
    } collect;
    collect.Apply(partition->GetTravRoot());
    return collect.m_out;
}

// References that share one geometry count once.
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

class KernelAppendShared : public KernelDocumentTest
{
protected:
    KernelAppendShared() : KernelDocumentTest("tk-kernel-append-shared") {}

    // How a document is written: its writer's settings.
    struct Framing
    {
        int zlib = 1;
        int huffman_only = 0;
        int dictionary = 0;
        int single_stream = 0;
    };

    // A published document of one height field per seed, side by side; in
    // the field of seed raise_seed, the height numbered raised is lifted.
    std::u16string Publish(const std::string &name, const std::vector<unsigned> &seeds)
    {
        return Publish(name, seeds, Framing());
    }
    std::u16string Publish(const std::string &name, const std::vector<unsigned> &seeds,
                           const Framing &framing, unsigned raise_seed = 0, int raised = -1)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (size_t m = 0; m < seeds.size(); ++m) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(new LcOaExTransform(
                LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(10.0 * (double)m, 0, 0)), 0));
            group->AddChild(TkdStoredMesh(seeds[m], kSide, seeds[m] == raise_seed ? raised : -1));
            root->AddChild(group);
        }
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path(name);
        const std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_zlib_compression = framing.zlib;
        writer.EditSettings().m_huffman_only = framing.huffman_only;
        writer.EditSettings().m_geom_dict = framing.dictionary;
        writer.EditSettings().m_single_geom_stream = framing.single_stream;
        EXPECT_EQ(writer.Save(W(wide), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return wide;
    }
};

// How many of the fragments hold their geometry in memory.
int Loaded(const std::vector<LcOaFragment *> &fragments)
{
    int loaded = 0;
    for (LcOaFragment *fragment : fragments)
        loaded += fragment->GetGeomRef()->LoadedGeometry() ? 1 : 0;
    return loaded;
}

} // namespace

TEST_F(KernelAppendShared, AppendedItemsShareTheGeometryOfEqualLoadedItems)
{
    struct Case
    {
        const char *what;
        std::vector<unsigned> loaded;
        std::vector<unsigned> appended;
        int distinct; // geometries among all items after the append
    };
    const Case cases[] = {
        {"two shared, one new", {1, 2}, {2, 3, 1}, 3},
        {"nothing shared", {1, 2}, {3, 4}, 4},
        {"every appended mesh shared", {1, 2, 3}, {3, 1}, 3},
        // Equal meshes within the appended model share among themselves too.
        {"repeated inside the appended model", {1}, {2, 2, 1}, 2},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string loaded = Publish("loaded" + std::to_string(n) + ".tkd", c.loaded);
        const std::u16string appended = Publish("appended" + std::to_string(n) + ".tkd", c.appended);
        ++n;
        LcOpKernel kernel;
        LcOpDummyProgress progress;
        ASSERT_EQ(kernel.LoadFile(W(loaded), &progress), 0);
        ASSERT_EQ(kernel.AppendFile(LcUWideString(W(appended)), &progress), 1);
        ASSERT_EQ(kernel.GetFileCount(), 2);
        const LcOaPartition *root = kernel.GetPartition();
        ASSERT_NE(root, nullptr);
        const unsigned items = (unsigned)(c.loaded.size() + c.appended.size());
        EXPECT_EQ(root->GetNumTris(), items * 2u * (kSide - 1) * (kSide - 1));

        std::vector<LcOaFragment *> fragments = Fragments(root);
        ASSERT_EQ(fragments.size(), (size_t)items);
        EXPECT_EQ(DistinctGeometries(fragments), c.distinct);
        // Shared or not, every item's geometry still reads, and items that
        // share hold equal meshes.
        for (size_t i = 0; i < fragments.size(); ++i) {
            ZuglGeomRef *ref = fragments[i]->GetGeomRef();
            const ZuglGeometry *geometry = ref->GetGeometry(0);
            ASSERT_NE(geometry, nullptr) << i;
            for (size_t j = 0; j < i; ++j) {
                ZuglGeomRef *other = fragments[j]->GetGeomRef();
                if (!ref->IsSameGeometry(other))
                    continue;
                const ZuglGeometry *mine = other->GetGeometry(0);
                ASSERT_NE(mine, nullptr);
                EXPECT_TRUE(mine == geometry || mine->Equals(geometry)) << i << " " << j;
            }
        }
    }
}

TEST_F(KernelAppendShared, EqualStoredGeometryMergesWithoutPagingInHoweverItWasCompressed)
{
    struct Case
    {
        const char *what;
        Framing loaded;
        Framing appended;
        // Whether the merge may page in: a single geometry stream keeps no
        // page that reads alone, so its geometry is compared in full.
        int pages_in;
    };
    Framing plain;
    plain.zlib = 0;
    Framing huffman;
    huffman.huffman_only = 1;
    huffman.dictionary = 1;
    Framing single;
    single.single_stream = 1;
    const Case cases[] = {
        {"both deflated alike", Framing(), Framing(), 0},
        {"deflated beside uncompressed", Framing(), plain, 0},
        {"Huffman-only with a dictionary beside deflated", huffman, Framing(), 0},
        {"a single geometry stream beside pages of their own", single, Framing(), 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string loaded = Publish("framed-loaded" + std::to_string(n) + ".tkd", {1, 2}, c.loaded);
        const std::u16string appended =
            Publish("framed-appended" + std::to_string(n) + ".tkd", {2, 3, 1}, c.appended);
        ++n;
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(loaded), nullptr), 0);
        ASSERT_EQ(kernel.AppendFile(LcUWideString(W(appended)), nullptr), 1);
        std::vector<LcOaFragment *> fragments = Fragments(kernel.GetPartition());
        ASSERT_EQ(fragments.size(), 5u);
        EXPECT_EQ(DistinctGeometries(fragments), 3);
        if (!c.pages_in) {
            EXPECT_EQ(Loaded(fragments), 0);
        }
        // Items that share read equal meshes from the shared page.
        for (size_t i = 0; i < fragments.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                ZuglGeomRef *a = fragments[i]->GetGeomRef();
                ZuglGeomRef *b = fragments[j]->GetGeomRef();
                if (!a->IsSameGeometry(b))
                    continue;
                const ZuglGeometry *ga = a->GetGeometry(0);
                const ZuglGeometry *gb = b->GetGeometry(0);
                ASSERT_TRUE(ga && gb);
                EXPECT_TRUE(ga == gb || ga->Equals(gb)) << i << " " << j;
            }
    }
}

TEST_F(KernelAppendShared, GeometryThatDiffersDeepInsideNeverMergesUnderOneChecksum)
{
    // The appended field of seed 1 differs from the loaded one in a single
    // height near the middle of its bytes; the other field is equal.
    const int middle = kSide * kSide / 2;
    const std::u16string loaded = Publish("deep-loaded.tkd", {1, 2}, Framing());
    const std::u16string appended = Publish("deep-appended.tkd", {1, 2}, Framing(), 1, middle);
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(loaded), nullptr), 0);
    ASSERT_EQ(kernel.AppendFile(LcUWideString(W(appended)), nullptr), 1);
    // The review's root, merged again below as a load would.
    LcOaPartition *root = const_cast<LcOaPartition *>(kernel.GetPartition());
    std::vector<LcOaFragment *> fragments = Fragments(root);
    ASSERT_EQ(fragments.size(), 4u);
    EXPECT_EQ(DistinctGeometries(fragments), 3);
    // The two that share are the equal fields; the other two the field of
    // seed 1 as loaded and as changed.
    std::vector<ZuglGeomRef *> apart;
    for (size_t i = 0; i < fragments.size(); ++i) {
        int shares = 0;
        for (size_t j = 0; j < fragments.size(); ++j)
            shares += j != i && fragments[i]->GetGeomRef()->IsSameGeometry(fragments[j]->GetGeomRef());
        if (!shares)
            apart.push_back(fragments[i]->GetGeomRef());
    }
    ASSERT_EQ(apart.size(), 2u);
    ZuglGeomRef *mine = apart[0];
    ZuglGeomRef *changed = apart[1];

    // One checksum for both, as a collision would give: compared in full,
    // they stay apart.
    changed->SetUserChecksum(mine->GetUserChecksum());
    root->SetMergedDuplicateGeometry(0);
    root->MergeDuplicateGeometry(nullptr);
    EXPECT_TRUE(root->HasMergedDuplicateGeometry());
    EXPECT_EQ(DistinctGeometries(fragments), 3);
    EXPECT_FALSE(mine->IsSameGeometry(changed));
    const ZuglGeometry *a = mine->GetGeometry(0);
    const ZuglGeometry *b = changed->GetGeometry(0);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->Equals(b));
}
