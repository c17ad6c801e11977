// Appending a model that holds meshes equal to ones of the loaded model:
// after the append every appended item whose mesh equals a loaded one
// shares that item's geometry, items with meshes of their own keep their
// own, and the shared geometry still pages in from the documents. Equal
// geometry kept in pages of its own is found equal from the stored bytes,
// however the documents compressed them, without paging either in; geometry
// that differs deep inside never merges, even under one checksum. Forms
// put together from segments decoded ahead are those read one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../document/TkdTestBoxes.h"
#include "KernelDocumentTest.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExTransform.h"
#include "compress/ZuglCompress.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "kernel/LcOpKernel.h"
#include "node/LcOcVisitor.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "platform/LcUSanitizers.h"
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
        std::vector<LcOaExGeometry *> meshes;
        for (unsigned seed : seeds)
            meshes.push_back(TkdStoredMesh(seed, kSide, seed == raise_seed ? raised : -1));
        return Publish(name, meshes, framing);
    }
    // Twelve fields of 40 by 40 heights, whose geometry spans 14 segments
    // of 48 pages.
    std::u16string PublishSegmented(const std::string &name)
    {
        std::vector<LcOaExGeometry *> meshes;
        for (unsigned seed = 1; seed <= 12; ++seed)
            meshes.push_back(TkdStoredMesh(seed, 40));
        return Publish(name, meshes, Framing());
    }
    // The same of meshes made by the caller, one to a group.
    std::u16string Publish(const std::string &name, const std::vector<LcOaExGeometry *> &meshes,
                           const Framing &framing)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (size_t m = 0; m < meshes.size(); ++m) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(new LcOaExTransform(
                LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(10.0 * (double)m, 0, 0)), 0));
            group->AddChild(meshes[m]);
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

namespace
{

// The field of TkdStoredMesh(seed, side) with its triangles listed last to
// first: the same vertices in another order.
LcOaExGeometry *ReorderedMesh(unsigned seed, int side)
{
    std::vector<float> heights((size_t)(side * side));
    unsigned state = seed * 2654435761u + 1u;
    for (float &h : heights) {
        state = state * 1664525u + 1013904223u;
        h = (float)(state >> 8) / (float)(1u << 24);
    }
    auto at = [&](int i, int j) { return LcLPos3f(i, j, heights[(size_t)(i * side + j)]); };
    std::vector<LcLPos3f> corners;
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j)
            for (const LcLPos3f &p :
                 {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                corners.push_back(p);
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, side * side);
    for (size_t t = corners.size() / 3; t-- > 0;)
        for (size_t k = 0; k < 3; ++k)
            store.TriangleVertex(corners[3 * t + k]);
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

LcOaExGeometry *MeshWithMaterial(unsigned seed, int side)
{
    LcOaExGeometry *node = TkdStoredMesh(seed, side);
    LcOaExMaterial *material = new LcOaExMaterial;
    material->SetDiffuseColor(LcLVec3f(0.9, 0.2, 0.1));
    node->AddAttribute(material);
    return node;
}

LcOpTkdGeomPageFile *PageFileOf(const LcOaFragment *fragment)
{
    return dynamic_cast<LcOpTkdGeomPageFile *>(fragment->GetGeomRef()->GetPageFile());
}

LcOpTkdGeometryReadChunk *GeometryChunkOf(LcOpTkdGeomPageFile *pages)
{
    LcOpTkdReadStream *stream = pages->GetDocument()->GetStream();
    for (int i = 0; i < stream->GetNumChunks(); ++i) {
        LcUReadChunk *chunk = stream->GetChunk(i);
        if (chunk && chunk->IsMultiChunk() && chunk->GetName().Equal(LcOpTkdFormat::kGeometry))
            return static_cast<LcOpTkdGeometryReadChunk *>(chunk);
    }
    return nullptr;
}

} // namespace

TEST_F(KernelAppendShared, NearDuplicatesUnderOneChecksumStayApartAndEqualOnesShare)
{
    // The loaded model holds the fields of seeds 1 and 2; the appended one
    // a variant of field 1 and the field of seed 3. After the append the
    // variant is given field 1's checksum and field 3 field 2's, as
    // collisions would give, and the review is merged again: once paged out, so that stored forms decide where they can,
    // and once in a second review of the same files paged in, so that every
    // pair is compared in full. Both reviews end alike and save documents
    // that read back alike.
    const int middle = kSide * kSide / 2;
    struct Case
    {
        const char *what;
        LcOaExGeometry *(*make)(int middle);
        int shares;      // whether the variant ends sharing field 1's geometry
        int same_length; // whether their stored forms are as long
        unsigned variant_triangles;
        unsigned compared; // pairs of forms compared while merged again paged out
    };
    constexpr unsigned kField = 2u * (kSide - 1) * (kSide - 1);
    const Case cases[] = {
        {"equal", [](int) { return TkdStoredMesh(1, kSide); }, 1, 1, kField, 0},
        {"one height lifted", [](int m) { return TkdStoredMesh(1, kSide, m); }, 0, 0, kField, 0},
        {"the same vertices in another order", [](int) { return ReorderedMesh(1, kSide); }, 0, 1, kField, 1},
        // Materials are the item's, not its geometry's.
        {"a material of its own", [](int) { return MeshWithMaterial(1, kSide); }, 1, 1, kField, 0},
        {"a larger field", [](int) { return TkdStoredMesh(1, kSide + 1); }, 0, 0, 2u * kSide * kSide, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        const std::u16string loaded = Publish("near-loaded" + tag + ".tkd", {1, 2});
        const std::u16string appended =
            Publish("near-appended" + tag + ".tkd",
                    std::vector<LcOaExGeometry *>{c.make(middle), TkdStoredMesh(3, kSide)}, Framing());
        std::u16string saved[2];
        for (int paged_in = 0; paged_in < 2; ++paged_in) {
            SCOPED_TRACE(paged_in ? "compared in full" : "paged out");
            LcOpKernel kernel;
            ASSERT_EQ(kernel.LoadFile(W(loaded), nullptr), 0);
            ASSERT_EQ(kernel.AppendFile(LcUWideString(W(appended)), nullptr), 1);
            LcOaPartition *root = const_cast<LcOaPartition *>(kernel.GetPartition());
            std::vector<LcOaFragment *> fragments = Fragments(root);
            ASSERT_EQ(fragments.size(), 4u);
            EXPECT_EQ(root->GetNumTris(), 3u * kField + c.variant_triangles);
            // Fragments go by place: field 1 and the variant, then fields 2
            // and 3.
            ZuglGeomRef *field1 = fragments[0]->GetGeomRef();
            ZuglGeomRef *variant = fragments[1]->GetGeomRef();
            EXPECT_EQ(Loaded(fragments), 0);
            EXPECT_EQ(variant->IsSameGeometry(field1) != 0, c.shares != 0);
            EXPECT_EQ(DistinctGeometries(fragments), c.shares ? 3 : 4);
            if (paged_in) {
                // The lengths known from the tables are those of the forms.
                for (LcOaFragment *fragment : fragments) {
                    ZuglGeomRef *ref = fragment->GetGeomRef();
                    std::vector<unsigned char> form;
                    ASSERT_EQ(ref->GetPageFile()->ReadStoredForm(ref->GetPageId(), &form), 1);
                    EXPECT_EQ(ref->GetPageFile()->GetStoredFormLength(ref->GetPageId()), form.size());
                }
                EXPECT_EQ(field1->GetPageFile()->GetStoredFormLength(field1->GetPageId()) ==
                              variant->GetPageFile()->GetStoredFormLength(variant->GetPageId()),
                          c.same_length != 0);
                for (LcOaFragment *fragment : fragments)
                    ASSERT_NE(fragment->GetGeomRef()->GetGeometry(0), nullptr);
            }

            LcOpTkdGeomPageFile *loaded_pages = PageFileOf(fragments[2]);
            LcOpTkdGeomPageFile *appended_pages = PageFileOf(fragments[3]);
            ASSERT_TRUE(loaded_pages && appended_pages);
            ASSERT_NE(loaded_pages, appended_pages);
            const unsigned reads_before =
                loaded_pages->GetStoredFormReads() + appended_pages->GetStoredFormReads();
            const unsigned compared_before = appended_pages->GetStoredFormsComparedAhead();
            variant->SetUserChecksum(field1->GetUserChecksum());
            fragments[3]->GetGeomRef()->SetUserChecksum(fragments[2]->GetGeomRef()->GetUserChecksum());
            root->SetMergedDuplicateGeometry(0);
            root->MergeDuplicateGeometry(nullptr);
            // Paged out, forms are compared only where the lengths agree and
            // the pair does not share yet, from the segments decoded ahead.
            EXPECT_EQ(loaded_pages->GetStoredFormReads() + appended_pages->GetStoredFormReads(),
                      reads_before);
            EXPECT_EQ(appended_pages->GetStoredFormsComparedAhead() - compared_before,
                      paged_in ? 0u : c.compared);
            EXPECT_TRUE(root->HasMergedDuplicateGeometry());
            EXPECT_EQ(DistinctGeometries(fragments), c.shares ? 3 : 4);
            EXPECT_EQ(variant->IsSameGeometry(field1) != 0, c.shares != 0);
            EXPECT_EQ(root->GetNumTris(), 3u * kField + c.variant_triangles);

            // Saved alike: with every geometry paged in.
            for (LcOaFragment *fragment : fragments)
                ASSERT_NE(fragment->GetGeomRef()->GetGeometry(0), nullptr);
            const std::string path = Path("near-saved" + tag + "-" + std::to_string(paged_in) + ".tkd");
            const std::u16string wide(path.begin(), path.end());
            ASSERT_EQ(kernel.SaveFile(W(wide), nullptr), 1);
            saved[paged_in] = wide;
        }
        // Read back, both saved reviews hold the same items sharing alike.
        LcOpKernel first, second;
        ASSERT_EQ(first.LoadFile(W(saved[0]), nullptr), 0);
        ASSERT_EQ(second.LoadFile(W(saved[1]), nullptr), 0);
        std::vector<LcOaFragment *> a = Fragments(first.GetPartition());
        std::vector<LcOaFragment *> b = Fragments(second.GetPartition());
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(b.size(), 4u);
        EXPECT_EQ(first.GetPartition()->GetNumTris(), 3u * kField + c.variant_triangles);
        EXPECT_EQ(second.GetPartition()->GetNumTris(), 3u * kField + c.variant_triangles);
        EXPECT_EQ(DistinctGeometries(a), c.shares ? 3 : 4);
        EXPECT_EQ(DistinctGeometries(b), c.shares ? 3 : 4);
        for (size_t i = 0; i < a.size(); ++i) {
            const ZuglGeometry *ga = a[i]->GetGeomRef()->GetGeometry(0);
            const ZuglGeometry *gb = b[i]->GetGeomRef()->GetGeometry(0);
            ASSERT_TRUE(ga && gb) << i;
            EXPECT_TRUE(ga->Equals(gb)) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_EQ(a[i]->GetGeomRef()->IsSameGeometry(a[j]->GetGeomRef()) != 0,
                          b[i]->GetGeomRef()->IsSameGeometry(b[j]->GetGeomRef()) != 0)
                    << i << " " << j;
        }
    }
}

TEST_F(KernelAppendShared, EachStoredFormIsDecodedOncePerMerge)
{
    // The appended model holds fields 1 and 2 twice each, in turns, and a
    // field of its own: every copy is compared with the loaded field of its
    // seed, whose segments decode once however many copies come between;
    // the pairs are compared from them, no form read.
    const std::u16string loaded = Publish("once-loaded.tkd", {1, 2});
    const std::u16string appended = Publish("once-appended.tkd", {1, 2, 1, 2, 4});
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(loaded), nullptr), 0);
    LcOpTkdGeomPageFile *loaded_pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
    ASSERT_NE(loaded_pages, nullptr);
    const unsigned loaded_reads = loaded_pages->GetStoredFormReads();
    ASSERT_EQ(kernel.AppendFile(LcUWideString(W(appended)), nullptr), 1);
    std::vector<LcOaFragment *> fragments = Fragments(kernel.GetPartition());
    ASSERT_EQ(fragments.size(), 7u);
    EXPECT_EQ(DistinctGeometries(fragments), 3);
    EXPECT_EQ(Loaded(fragments), 0);
    LcOpTkdGeomPageFile *appended_pages = nullptr;
    for (LcOaFragment *fragment : fragments)
        if (PageFileOf(fragment) != loaded_pages)
            appended_pages = PageFileOf(fragment);
    ASSERT_NE(appended_pages, nullptr);
    EXPECT_EQ(loaded_pages->GetStoredFormReads(), loaded_reads);
    EXPECT_EQ(appended_pages->GetStoredFormReads(), 0u);
    EXPECT_EQ(appended_pages->GetStoredFormsComparedAhead(), 4u);
    EXPECT_EQ(loaded_pages->GetSegmentDecodesStarted(),
              (unsigned)GeometryChunkOf(loaded_pages)->GetNumSegments());
    EXPECT_EQ(appended_pages->GetSegmentDecodesStarted(),
              (unsigned)GeometryChunkOf(appended_pages)->GetNumSegments());
}

namespace
{

std::vector<unsigned char> FileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        unsigned char piece[4096];
        for (size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;)
            bytes.insert(bytes.end(), piece, piece + n);
        std::fclose(file);
    }
    return bytes;
}

bool WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

// Appends without merging; the merge runs when the test asks for it.
class MergeHeldBack
{
public:
    MergeHeldBack() { LcOaPartition::SetDisableMergeDuplicateGeometry(1); }
    ~MergeHeldBack() { LcOaPartition::SetDisableMergeDuplicateGeometry(0); }
};

// Loads loaded into kernel and appends appended without merging; the
// root then, null when either failed.
LcOaPartition *LoadAndAppendUnmerged(LcOpKernel *kernel, const std::u16string &loaded,
                                     const std::u16string &appended)
{
    if (kernel->LoadFile(W(loaded), nullptr) != 0)
        return nullptr;
    MergeHeldBack held;
    if (kernel->AppendFile(LcUWideString(W(appended)), nullptr) != 1)
        return nullptr;
    return const_cast<LcOaPartition *>(kernel->GetPartition());
}

// The loaded model's and the appended model's page files.
struct TwoPageFiles
{
    LcOpTkdGeomPageFile *loaded = nullptr;
    LcOpTkdGeomPageFile *appended = nullptr;
    unsigned Reads() const { return loaded->GetStoredFormReads() + appended->GetStoredFormReads(); }
    unsigned Compared() const
    {
        return loaded->GetStoredFormsComparedAhead() + appended->GetStoredFormsComparedAhead();
    }
};

TwoPageFiles PageFilesOf(const std::vector<LcOaFragment *> &fragments)
{
    TwoPageFiles files;
    files.loaded = PageFileOf(fragments.front());
    for (LcOaFragment *fragment : fragments)
        if (PageFileOf(fragment) != files.loaded)
            files.appended = PageFileOf(fragment);
    return files;
}

} // namespace

TEST_F(KernelAppendShared, PagesDecodedAlikeFromEqualBytesShareWithoutDecodingEither)
{
    // The appended model is a copy of the loaded one's file, so that every
    // page lies at the same place in segments of equal bytes: such pages
    // share without a form being decoded, unless something their decoding
    // depends on differs. Then the forms decide as they did, compared from
    // the segments decoded ahead.
    struct Case
    {
        const char *what;
        void (*change)(LcOpTkdGeomPageFile *loaded, LcOpTkdGeomPageFile *appended);
        int copy;          // the appended file is a copy; else written Huffman-only
        int distinct;      // geometries after the merge
        unsigned compared; // pairs of forms compared by the merge
        int paged_in;      // fragments whose geometry the merge paged in
    };
    const Case cases[] = {
        {"equal bytes decoded alike", [](LcOpTkdGeomPageFile *, LcOpTkdGeomPageFile *) {}, 1, 3, 0, 0},
        // Other bytes of equal forms: the forms decide.
        {"written Huffman-only", [](LcOpTkdGeomPageFile *, LcOpTkdGeomPageFile *) {}, 0, 3, 3, 0},
        {"another compression record",
         [](LcOpTkdGeomPageFile *, LcOpTkdGeomPageFile *appended) {
             ZuglCompress &compress =
                 appended->GetDocument()->GetStream()->GetGeometryContext()->EditCompress();
             compress.SetColourPrecision((unsigned char)(compress.GetColourPrecision() + 1));
         },
         1, 3, 3, 6},
        {"enciphered under other keys",
         [](LcOpTkdGeomPageFile *loaded, LcOpTkdGeomPageFile *appended) {
             GeometryChunkOf(loaded)->AddFlags(LcUChunk::eENCRYPTED);
             GeometryChunkOf(loaded)->SetEncryptKey("bearing");
             GeometryChunkOf(appended)->AddFlags(LcUChunk::eENCRYPTED);
             GeometryChunkOf(appended)->SetEncryptKey("bearings");
         },
         1, 3, 3, 0},
        {"enciphered under one key",
         [](LcOpTkdGeomPageFile *loaded, LcOpTkdGeomPageFile *appended) {
             GeometryChunkOf(loaded)->AddFlags(LcUChunk::eENCRYPTED);
             GeometryChunkOf(loaded)->SetEncryptKey("bearing");
             GeometryChunkOf(appended)->AddFlags(LcUChunk::eENCRYPTED);
             GeometryChunkOf(appended)->SetEncryptKey("bearing");
         },
         1, 3, 0, 0},
        {"one enciphered",
         [](LcOpTkdGeomPageFile *, LcOpTkdGeomPageFile *appended) {
             GeometryChunkOf(appended)->AddFlags(LcUChunk::eENCRYPTED);
             GeometryChunkOf(appended)->SetEncryptKey("bearing");
         },
         1, 3, 3, 0},
        {"inflated under another limit",
         [](LcOpTkdGeomPageFile *, LcOpTkdGeomPageFile *appended) {
             appended->GetDocument()->GetStream()->GetZFilter()->SetReadLimit(1ll << 40);
         },
         1, 3, 3, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        const std::u16string loaded = Publish("raw-loaded" + tag + ".tkd", {1, 2, 3});
        std::u16string appended;
        if (c.copy) {
            const std::string path = Path("raw-appended" + tag + ".tkd");
            ASSERT_TRUE(WriteBytes(path, FileBytes(Narrow(loaded))));
            appended = std::u16string(path.begin(), path.end());
        } else {
            Framing huffman;
            huffman.huffman_only = 1;
            appended = Publish("raw-appended" + tag + ".tkd", {1, 2, 3}, huffman);
        }
        LcOpKernel kernel;
        LcOaPartition *root = LoadAndAppendUnmerged(&kernel, loaded, appended);
        ASSERT_NE(root, nullptr);
        std::vector<LcOaFragment *> fragments = Fragments(root);
        ASSERT_EQ(fragments.size(), 6u);
        ASSERT_EQ(DistinctGeometries(fragments), 6);
        const TwoPageFiles files = PageFilesOf(fragments);
        ASSERT_TRUE(files.loaded && files.appended);
        std::vector<std::pair<ZuglGeomRef *, ZuglGeomRef *>> copies;
        for (LcOaFragment *mine : fragments)
            for (LcOaFragment *copy : fragments)
                if (PageFileOf(mine) == files.loaded && PageFileOf(copy) == files.appended &&
                    mine->GetGeomRef()->GetPageId() == copy->GetGeomRef()->GetPageId())
                    copies.emplace_back(mine->GetGeomRef(), copy->GetGeomRef());
        ASSERT_EQ(copies.size(), 3u);
        c.change(files.loaded, files.appended);
        const unsigned reads_before = files.Reads();
        const unsigned compared_before = files.Compared();
        root->SetMergedDuplicateGeometry(0);
        root->MergeDuplicateGeometry(nullptr);
        EXPECT_TRUE(root->HasMergedDuplicateGeometry());
        // Forms are compared from the segments decoded ahead, none read.
        EXPECT_EQ(files.Reads(), reads_before);
        EXPECT_EQ(files.Compared() - compared_before, c.compared);
        EXPECT_EQ(DistinctGeometries(fragments), c.distinct);
        EXPECT_EQ(Loaded(fragments), c.paged_in);
        // Each loaded field shares with its copy, the page of its number.
        for (const auto &pair : copies)
            EXPECT_TRUE(pair.first->IsSameGeometry(pair.second));
    }
}

TEST_F(KernelAppendShared, ACopyDamagedInItsGeometryBytesIsNotTakenAsEqual)
{
    // The appended file is a copy of the loaded one with a byte of its
    // geometry segment damaged: the bytes differ, so the forms decide, as
    // they would for any other pair.
    const std::u16string loaded = Publish("damage-loaded.tkd", {1, 2, 3});
    const std::vector<unsigned char> bytes = FileBytes(Narrow(loaded));
    std::uint64_t start = 0, end = 0;
    {
        LcOpKernel probe;
        ASSERT_EQ(probe.LoadFile(W(loaded), nullptr), 0);
        LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(PageFileOf(Fragments(probe.GetPartition())[0]));
        ASSERT_NE(chunk, nullptr);
        ASSERT_EQ(chunk->GetNumSegments(), 1);
        ASSERT_EQ(chunk->GetSegmentExtent(0, &start, &end), 1);
        ASSERT_LT(end, (std::uint64_t)bytes.size());
        ASSERT_GT(end - start, 16u);
    }
    struct Case
    {
        const char *what;
        std::uint64_t at; // from the segment's start
        unsigned char flip;
    };
    const Case cases[] = {
        {"a byte in the middle", (end - start) / 2, 0x5a},
        {"the first byte", 0, 0x01},
        {"the last byte", end - start - 1, 0x80},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = bytes;
        damaged[(size_t)(start + c.at)] ^= c.flip;
        const std::string path = Path("damage-appended" + std::to_string(n++) + ".tkd");
        ASSERT_TRUE(WriteBytes(path, damaged));
        const std::u16string appended(path.begin(), path.end());
        LcOpKernel kernel;
        LcOaPartition *root = LoadAndAppendUnmerged(&kernel, loaded, appended);
        ASSERT_NE(root, nullptr);
        std::vector<LcOaFragment *> fragments = Fragments(root);
        ASSERT_EQ(fragments.size(), 6u);
        const TwoPageFiles files = PageFilesOf(fragments);
        const unsigned reads_before = files.Reads();
        root->SetMergedDuplicateGeometry(0);
        root->MergeDuplicateGeometry(nullptr);
        // As before: every form is read, the damaged copy's fail, nothing
        // shares, and the merge is left to be tried again.
        EXPECT_EQ(files.Reads() - reads_before, 6u);
        EXPECT_EQ(DistinctGeometries(fragments), 6);
        EXPECT_FALSE(root->HasMergedDuplicateGeometry());
        // The loaded model's fields were paged in to be compared in full.
        EXPECT_EQ(Loaded(fragments), 3);
    }
}

TEST_F(KernelAppendShared, RawComparisonsFollowAPageFileToItsNewDocument)
{
    // Three documents of the same fields: the loaded one, a copy of its
    // file and a copy with a byte of its geometry damaged. A page file's
    // answers about another follow that file when it is bound to another
    // document: they are never those of the document it held before.
    const std::u16string loaded = Publish("follow-loaded.tkd", {1, 2, 3});
    std::vector<unsigned char> bytes = FileBytes(Narrow(loaded));
    const std::string copy = Path("follow-copy.tkd");
    ASSERT_TRUE(WriteBytes(copy, bytes));
    LcOpKernel first, second, third;
    ASSERT_EQ(first.LoadFile(W(loaded), nullptr), 0);
    ASSERT_EQ(second.LoadFile(W(std::u16string(copy.begin(), copy.end())), nullptr), 0);
    LcOpTkdGeomPageFile *mine = PageFileOf(Fragments(first.GetPartition())[0]);
    LcOpTkdGeomPageFile *theirs = PageFileOf(Fragments(second.GetPartition())[0]);
    ASSERT_TRUE(mine && theirs);
    std::uint64_t start = 0, end = 0;
    ASSERT_EQ(GeometryChunkOf(mine)->GetSegmentExtent(0, &start, &end), 1);
    bytes[(size_t)((start + end) / 2)] ^= 0x5a;
    const std::string damaged = Path("follow-damaged.tkd");
    ASSERT_TRUE(WriteBytes(damaged, bytes));
    ASSERT_EQ(third.LoadFile(W(std::u16string(damaged.begin(), damaged.end())), nullptr), 0);
    LcOpTkdGeomPageFile *other = PageFileOf(Fragments(third.GetPartition())[0]);
    ASSERT_NE(other, nullptr);
    // The geometry chunk's place in the documents, alike in all three.
    int index = -1;
    LcOpTkdReadStream *stream = theirs->GetDocument()->GetStream();
    for (int i = 0; i < stream->GetNumChunks(); ++i)
        if (stream->GetChunk(i) == GeometryChunkOf(theirs))
            index = i;
    ASSERT_GE(index, 0);

    LcOpTkdFileRef *copied = theirs->GetDocument();
    copied->Ref();
    for (unsigned id = 1; id <= 3; ++id) {
        EXPECT_EQ(mine->IsSameRawStoredForm(id, theirs, id), 1) << id;
        EXPECT_EQ(mine->IsSameRawStoredForm(id, other, id), 0) << id;
    }
    // Another page at another place is never equal.
    EXPECT_EQ(mine->IsSameRawStoredForm(1, theirs, 2), 0);
    EXPECT_EQ(mine->IsSameRawStoredForm(1, theirs, 0), 0);
    EXPECT_EQ(mine->IsSameRawStoredForm(1, theirs, 4), 0);

    theirs->SetDocument(other->GetDocument(), index);
    for (unsigned id = 1; id <= 3; ++id)
        EXPECT_EQ(mine->IsSameRawStoredForm(id, theirs, id), 0) << id;
    theirs->SetDocument(copied, index);
    for (unsigned id = 1; id <= 3; ++id)
        EXPECT_EQ(mine->IsSameRawStoredForm(id, theirs, id), 1) << id;
    copied->Unref();
}

namespace
{

// Writes to path the bytes of a published document of 14 segments with a
// byte in the middle of one segment changed; where each of its pages lies
// in the segments.
void DamageSegment(const std::u16string &file, int segment, const std::string &path,
                   std::vector<LcUMultiReadChunk::RawPlace> *places)
{
    std::vector<unsigned char> bytes = FileBytes(Narrow(file));
    places->clear();
    LcOpKernel probe;
    ASSERT_EQ(probe.LoadFile(W(file), nullptr), 0);
    LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(PageFileOf(Fragments(probe.GetPartition())[0]));
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->GetNumSegments(), 14);
    std::uint64_t start = 0, end = 0;
    ASSERT_EQ(chunk->GetSegmentExtent(segment, &start, &end), 1);
    bytes[(size_t)((start + end) / 2)] ^= 0x5a;
    for (int i = 0; i < chunk->GetNumStreams(); ++i) {
        places->emplace_back();
        ASSERT_EQ(chunk->GetRawPlace(i, &places->back()), 1);
    }
    ASSERT_TRUE(WriteBytes(path, bytes));
}

// Three documents, each loaded in a kernel of its own, and their page
// files.
struct ThreeFiles
{
    LcOpKernel kernels[3];
    LcOpTkdGeomPageFile *pages[3] = {};
};

// A pair asked of the first of three files: its page id and page other_id
// of the file numbered other.
struct Asked
{
    unsigned id;
    int other;
    unsigned other_id;
};

void LoadThree(const std::u16string (&names)[3], ThreeFiles *three)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(three->kernels[i].LoadFile(W(names[i]), nullptr), 0);
        three->pages[i] = PageFileOf(Fragments(three->kernels[i].GetPartition())[0]);
        ASSERT_NE(three->pages[i], nullptr);
    }
}

int OpenDescriptors()
{
    int n = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}

} // namespace

TEST_F(KernelAppendShared, RawComparisonsAskedAllAtOnceAnswerAsEachAskedAlone)
{
    // A document whose geometry spans many segments, a copy of its file and
    // a copy with a byte of one segment damaged. Asked of every page pair
    // at once (with both copies in one list, and pairs that are never
    // equal), a page file answers as it answers each pair asked alone in
    // files that were asked nothing before: equal for the copy, unequal
    // for every page that lies in the damaged segment. Started and left
    // to run, the comparisons leave every pair with segments to compare
    // unanswered and answer the others at once; the next question waits
    // for them and gets the same answers, with every descriptor they read
    // through closed. Files let go while their comparisons run are let go
    // soundly.
    const std::u16string loaded = PublishSegmented("batch-loaded.tkd");
    const std::string copy = Path("batch-copy.tkd");
    ASSERT_TRUE(WriteBytes(copy, FileBytes(Narrow(loaded))));
    constexpr int kDamaged = 5;
    const std::string damaged = Path("batch-damaged.tkd");
    std::vector<LcUMultiReadChunk::RawPlace> places;
    DamageSegment(loaded, kDamaged, damaged, &places);
    if (HasFatalFailure())
        return;
    const unsigned count = (unsigned)places.size();
    unsigned in_damaged = 0;
    for (const auto &place : places)
        in_damaged += place.first <= kDamaged && kDamaged <= place.last ? 1 : 0;
    ASSERT_GT(in_damaged, 0u);
    ASSERT_LT(in_damaged, count);

    const std::u16string names[3] = {loaded, std::u16string(copy.begin(), copy.end()),
                                     std::u16string(damaged.begin(), damaged.end())};
    auto load = [&](ThreeFiles *three) { LoadThree(names, three); };
    ThreeFiles batch, alone, started;
    load(&batch);
    load(&alone);
    load(&started);
    if (HasFatalFailure())
        return;
    // Of the other files, 1 is the copy, 2 the damaged copy.
    std::vector<Asked> asked;
    std::vector<unsigned char> expected;
    for (unsigned id = 1; id <= count; ++id) {
        const auto &place = places[id - 1];
        asked.push_back({id, 2, id});
        expected.push_back(place.first <= kDamaged && kDamaged <= place.last ? 0 : 1);
        asked.push_back({id, 1, id});
        expected.push_back(1);
    }
    for (const Asked &never : {Asked{1, 1, 2}, Asked{1, 1, 0}, Asked{1, 1, count + 1}, Asked{0, 1, 1},
                               Asked{count, 2, count - 1}}) {
        asked.push_back(never);
        expected.push_back(0);
    }
    std::vector<ZuglGeomPageFile::PagePair> pairs;
    for (const Asked &a : asked)
        pairs.push_back({a.id, batch.pages[a.other], a.other_id});
    std::vector<unsigned char> same;
    batch.pages[0]->AreSameRawStoredForms(pairs, &same);
    ASSERT_EQ(same.size(), asked.size());
    std::vector<ZuglGeomPageFile::PagePair> started_pairs;
    for (const Asked &a : asked)
        started_pairs.push_back({a.id, started.pages[a.other], a.other_id});
    const int open = OpenDescriptors();
    std::vector<unsigned char> known;
    started.pages[0]->StartSameRawStoredForms(started_pairs, &known);
    ASSERT_EQ(known.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(known[i], i < 2 * count ? 2 : expected[i]) << i;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << asked[i].id << " of file " << asked[i].other << " page "
                                        << asked[i].other_id);
        EXPECT_EQ(same[i], expected[i]);
        EXPECT_EQ(
            alone.pages[0]->IsSameRawStoredForm(asked[i].id, alone.pages[asked[i].other], asked[i].other_id),
            expected[i]);
        // Asked again alone, from what the list left known.
        EXPECT_EQ(
            batch.pages[0]->IsSameRawStoredForm(asked[i].id, batch.pages[asked[i].other], asked[i].other_id),
            expected[i]);
        EXPECT_EQ(started.pages[0]->IsSameRawStoredForm(asked[i].id, started.pages[asked[i].other],
                                                        asked[i].other_id),
                  expected[i]);
    }
    EXPECT_EQ(OpenDescriptors(), open);
    // Nothing was decoded to tell.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(batch.pages[i]->GetStoredFormReads(), 0u);
        EXPECT_EQ(started.pages[i]->GetStoredFormReads(), 0u);
    }
    {
        ThreeFiles left;
        load(&left);
        std::vector<ZuglGeomPageFile::PagePair> left_pairs;
        for (const Asked &a : asked)
            left_pairs.push_back({a.id, left.pages[a.other], a.other_id});
        left.pages[0]->StartSameRawStoredForms(left_pairs, &known);
    }
}

namespace
{

// Every page's stored form and whether it was read.
struct Forms
{
    std::vector<int> read;
    std::vector<std::vector<unsigned char>> bytes;
};

Forms ReadForms(LcOpTkdGeomPageFile *pages, unsigned count)
{
    Forms forms;
    for (unsigned id = 1; id <= count; ++id) {
        std::vector<unsigned char> form;
        forms.read.push_back(pages->ReadStoredForm(id, &form));
        forms.bytes.push_back(form);
    }
    return forms;
}

} // namespace

TEST_F(KernelAppendShared, FormsDecodedAheadAreTheFormsReadAsAlways)
{
    // A document whose geometry spans several segments, read whole or with
    // one of them damaged: the forms of expected pages, put together from
    // segments decoded ahead, equal those read through the segment file,
    // read or not alike, and pages of a segment that does not decode
    // soundly are read as always. A window of two segments decodes ahead
    // in turns; of one, a page that spans two segments is read as always.
    const std::u16string sound = PublishSegmented("ahead.tkd");
    const std::vector<unsigned char> bytes = FileBytes(Narrow(sound));
    // The segments, and where each page lies in them.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;
    std::vector<LcUMultiReadChunk::RawPlace> places;
    {
        LcOpKernel probe;
        ASSERT_EQ(probe.LoadFile(W(sound), nullptr), 0);
        LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(PageFileOf(Fragments(probe.GetPartition())[0]));
        ASSERT_NE(chunk, nullptr);
        ASSERT_EQ(chunk->GetNumStreams(), 48);
        ASSERT_EQ(chunk->GetNumSegments(), 14);
        for (int k = 0; k < chunk->GetNumSegments(); ++k) {
            std::uint64_t start = 0, end = 0;
            ASSERT_EQ(chunk->GetSegmentExtent(k, &start, &end), 1);
            extents.emplace_back(start, end);
        }
        for (int i = 0; i < chunk->GetNumStreams(); ++i) {
            places.emplace_back();
            ASSERT_EQ(chunk->GetRawPlace(i, &places.back()), 1);
        }
    }
    const unsigned count = (unsigned)places.size();
    int spanning = 0;
    for (const auto &place : places)
        spanning += place.last > place.first ? 1 : 0;
    ASSERT_EQ(spanning, 13);

    using Damage = void (*)(std::vector<unsigned char> * bytes, std::uint64_t start, std::uint64_t end);
    struct Case
    {
        const char *what;
        int segment; // damaged, -1 for none
        Damage damage;
        unsigned unread; // forms not read, as always
    };
    const Case cases[] = {
        {"sound", -1, [](std::vector<unsigned char> *, std::uint64_t, std::uint64_t) {}, 0},
        {"a byte in the middle of a segment", 2,
         [](std::vector<unsigned char> *b, std::uint64_t s, std::uint64_t e) {
             (*b)[(size_t)((s + e) / 2)] ^= 0x5a;
         },
         4},
        {"a segment's check damaged", 1,
         [](std::vector<unsigned char> *b, std::uint64_t, std::uint64_t e) { (*b)[(size_t)e - 1] ^= 0x01; },
         5},
        // Its bytes decode past the bytes taken without error; only the
        // checksum at their end tells the damage.
        {"the second half of a segment zeroed", 3,
         [](std::vector<unsigned char> *b, std::uint64_t s, std::uint64_t e) {
             std::fill(b->begin() + (long)((s + e) / 2), b->begin() + (long)e, 0);
         },
         5},
        {"a segment of padding only", 0,
         [](std::vector<unsigned char> *b, std::uint64_t s, std::uint64_t e) {
             std::fill(b->begin() + (long)s, b->begin() + (long)e, 0);
         },
         4},
        {"the last segment cut short", 13,
         [](std::vector<unsigned char> *b, std::uint64_t s, std::uint64_t e) {
             std::fill(b->begin() + (long)(s + 8), b->begin() + (long)e, 0);
         },
         1},
    };
    constexpr std::size_t kSegment = 65536;
    Forms whole;
    {
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(sound), nullptr), 0);
        whole = ReadForms(PageFileOf(Fragments(kernel.GetPartition())[0]), count);
    }
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = bytes;
        if (c.segment >= 0)
            c.damage(&damaged, extents[(size_t)c.segment].first, extents[(size_t)c.segment].second);
        const std::string path = Path("ahead-damaged" + std::to_string(n++) + ".tkd");
        ASSERT_TRUE(WriteBytes(path, damaged));
        const std::u16string file(path.begin(), path.end());
        LcOpKernel always;
        ASSERT_EQ(always.LoadFile(W(file), nullptr), 0);
        const Forms expected = ReadForms(PageFileOf(Fragments(always.GetPartition())[0]), count);
        unsigned unread = 0;
        for (int read : expected.read)
            unread += read ? 0 : 1;
        EXPECT_EQ(unread, c.unread);
        // Whatever is read of a damaged file is what the sound one holds.
        for (unsigned id = 1; id <= count; ++id) {
            if (expected.read[id - 1]) {
                EXPECT_EQ(expected.bytes[id - 1], whole.bytes[id - 1]) << id;
            }
        }
        // The segments of pages that lie in the damaged one.
        std::vector<int> touched(extents.size(), 0);
        for (const auto &place : places)
            if (place.first <= c.segment && c.segment <= place.last)
                for (int k = place.first; k <= place.last; ++k)
                    touched[(size_t)k] = 1;
        for (std::size_t window : {std::size_t(8) << 20, 2 * kSegment, kSegment}) {
            SCOPED_TRACE(testing::Message() << "window " << window);
            LcOpKernel kernel;
            ASSERT_EQ(kernel.LoadFile(W(file), nullptr), 0);
            LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
            LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(pages);
            pages->SetDecodeWindowBytes(window);
            std::vector<unsigned> ids;
            for (unsigned id = 1; id <= count; ++id)
                ids.push_back(id);
            pages->ExpectStoredFormReads(ids);
            const Forms forms = ReadForms(pages, count);
            EXPECT_EQ(forms.read, expected.read);
            for (unsigned id = 1; id <= count; ++id)
                EXPECT_EQ(forms.bytes[id - 1], expected.bytes[id - 1]) << id;
            EXPECT_EQ(pages->GetStoredFormReads(), count);
            // Pages of the damaged segment, and with a window of one
            // segment those that span two, are read as always.
            unsigned ahead = 0;
            for (const auto &place : places)
                ahead += !(place.first <= c.segment && c.segment <= place.last) &&
                                 !(window == kSegment && place.last > place.first)
                             ? 1
                             : 0;
            EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), ahead);
            // Only their segments went through the segment file.
            for (int k = 0; window != kSegment && k < chunk->GetNumSegments(); ++k)
                EXPECT_TRUE(touched[(size_t)k] || !chunk->IsSegmentConverted(k)) << k;
            pages->ExpectStoredFormReads({});
            // Read again without the list: as always.
            const Forms again = ReadForms(pages, count);
            EXPECT_EQ(again.read, expected.read);
            EXPECT_EQ(again.bytes, expected.bytes);
            EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), ahead);
        }
    }
}

TEST_F(KernelAppendShared, FormsComparedOnTheDecodingThreadsAnswerAsTheFormsRead)
{
    // Three documents of the same twelve fields over many segments: one
    // written as always, one Huffman-only with the last field first (equal
    // forms in other bytes, lying at other places in their segments) and a
    // copy of the first with a byte of one segment damaged. Told to expect
    // every page, the first file compares its pages' forms with the
    // others' on the decoding threads:
    // each answer is what the forms read alone give, -1 where one of them
    // does not decode, and for pairs it was never asked to start, or whose
    // pages it does not expect. Files let go while their comparisons run
    // are let go soundly.
    const std::u16string loaded = PublishSegmented("compare-loaded.tkd");
    std::vector<LcOaExGeometry *> meshes{TkdStoredMesh(12, 40)};
    for (unsigned seed = 1; seed <= 11; ++seed)
        meshes.push_back(TkdStoredMesh(seed, 40));
    Framing huffman;
    huffman.huffman_only = 1;
    const std::u16string other = Publish("compare-huffman.tkd", meshes, huffman);
    constexpr int kDamaged = 5;
    const std::string damaged = Path("compare-damaged.tkd");
    std::vector<LcUMultiReadChunk::RawPlace> places;
    DamageSegment(loaded, kDamaged, damaged, &places);
    if (HasFatalFailure())
        return;
    const unsigned count = (unsigned)places.size();
    const std::u16string names[3] = {loaded, other, std::u16string(damaged.begin(), damaged.end())};
    auto load = [&](ThreeFiles *three) { LoadThree(names, three); };
    ThreeFiles alone, ahead;
    load(&alone);
    load(&ahead);
    if (HasFatalFailure())
        return;
    Forms forms[3];
    for (int i = 0; i < 3; ++i)
        forms[i] = ReadForms(alone.pages[i], count);
    // Of the other files, 1 is Huffman-only, 2 damaged.
    std::vector<Asked> asked;
    std::vector<int> expected;
    // Every page with every page of the Huffman-only document, and with
    // itself in the damaged one.
    for (unsigned id = 1; id <= count; ++id) {
        for (unsigned other_id = 1; other_id <= count; ++other_id)
            asked.push_back({id, 1, other_id});
        asked.push_back({id, 2, id});
    }
    // Equal forms at other pages, which lie elsewhere in their segments.
    unsigned moved = 0;
    for (const Asked &a : asked) {
        const unsigned i = a.id - 1, j = a.other_id - 1;
        expected.push_back(!forms[0].read[i] || !forms[a.other].read[j]
                               ? -1
                               : (int)(forms[0].bytes[i] == forms[a.other].bytes[j]));
        moved += expected.back() == 1 && a.other == 1 && i != j ? 1 : 0;
    }
    ASSERT_GT(moved, count / 2);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 1), 0);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 0);
    ASSERT_NE(std::count(expected.begin(), expected.end(), -1), 0);
    std::vector<unsigned> ids;
    for (unsigned id = 1; id <= count; ++id)
        ids.push_back(id);
    auto expect_all = [&](ThreeFiles *three) {
        for (int i = 0; i < 3; ++i)
            three->pages[i]->ExpectStoredFormReads(ids);
    };
    expect_all(&ahead);
    std::vector<ZuglGeomPageFile::PagePair> pairs;
    for (const Asked &a : asked)
        pairs.push_back({a.id, ahead.pages[a.other], a.other_id});
    // Never started: pages that are not there.
    pairs.push_back({count + 1, ahead.pages[1], 1});
    pairs.push_back({1, ahead.pages[1], count + 1});
    ahead.pages[0]->StartStoredFormCompares(pairs);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << asked[i].id << " of file " << asked[i].other << " page "
                                        << asked[i].other_id);
        EXPECT_EQ(
            ahead.pages[0]->ComparedStoredForms(asked[i].id, ahead.pages[asked[i].other], asked[i].other_id),
            expected[i]);
    }
    EXPECT_EQ(ahead.pages[0]->ComparedStoredForms(count + 1, ahead.pages[1], 1), -1);
    EXPECT_EQ(ahead.pages[0]->ComparedStoredForms(1, ahead.pages[1], count + 1), -1);
    EXPECT_EQ(ahead.pages[0]->ComparedStoredForms(1, ahead.pages[2], 2), -1);
    EXPECT_EQ(ahead.pages[0]->ComparedStoredForms(1, ahead.pages[0], 1), -1);
    EXPECT_EQ(ahead.pages[1]->ComparedStoredForms(1, ahead.pages[0], 1), -1);
    // Every answer of a comparison counts once.
    EXPECT_EQ(ahead.pages[0]->GetStoredFormsComparedAhead(),
              (unsigned)(asked.size() - (std::size_t)std::count(expected.begin(), expected.end(), -1)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ahead.pages[i]->GetStoredFormReads(), 0u);
    // The expected reads ended, the answers go with them.
    ahead.pages[0]->ExpectStoredFormReads({});
    EXPECT_EQ(ahead.pages[0]->ComparedStoredForms(1, ahead.pages[1], 1), -1);
    // Without an expected page, nothing is started.
    ahead.pages[0]->StartStoredFormCompares(pairs);
    EXPECT_EQ(ahead.pages[0]->ComparedStoredForms(1, ahead.pages[1], 1), -1);
    {
        ThreeFiles left;
        load(&left);
        expect_all(&left);
        std::vector<ZuglGeomPageFile::PagePair> left_pairs;
        for (const Asked &a : asked)
            left_pairs.push_back({a.id, left.pages[a.other], a.other_id});
        left.pages[0]->StartStoredFormCompares(left_pairs);
    }
}

TEST_F(KernelAppendShared, AForkedChildDecodesAheadOnThreadsOfItsOwn)
{
    // The threads that decode ahead are kept for the process once started.
    // A child made by fork has none of its parent's threads: it starts its
    // own, and reads the forms as its parent did.
    const std::u16string file = PublishSegmented("ahead-fork.tkd");
    struct Read
    {
        Forms forms;
        unsigned ahead = 0;
    };
    auto readAhead = [&file](Read *read) {
        LcOpKernel kernel;
        if (kernel.LoadFile(W(file), nullptr) != 0)
            return 0;
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        if (!pages)
            return 0;
        const unsigned count = pages->GetNumEntries();
        std::vector<unsigned> ids;
        for (unsigned id = 1; id <= count; ++id)
            ids.push_back(id);
        pages->ExpectStoredFormReads(ids);
        read->forms = ReadForms(pages, count);
        read->ahead = pages->GetStoredFormsDecodedAhead();
        pages->ExpectStoredFormReads({});
        return 1;
    };
    Read parent;
    ASSERT_EQ(readAhead(&parent), 1);
    ASSERT_EQ(parent.ahead, 48u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Read read;
        const int same = readAhead(&read) && read.ahead == parent.ahead &&
                         read.forms.read == parent.forms.read && read.forms.bytes == parent.forms.bytes;
        _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(KernelAppendShared, DecodingLeftBeforeItsFormsAreReadChangesNothing)
{
    // Expecting the forms starts their segments decoding at once. Whatever
    // happens to the file before the forms are read leaves them as they
    // are read without the list: the list dropped, the file bound to
    // another document (a damaged one, or back), the kernel gone, a child
    // made by fork reading them, or asking for comparisons of them its
    // parent started (left to threads the child does not have, none is
    // answered there). Nothing hangs, nothing is left.
    const std::u16string sound = PublishSegmented("left.tkd");
    std::vector<unsigned char> bytes = FileBytes(Narrow(sound));
    {
        LcOpKernel probe;
        ASSERT_EQ(probe.LoadFile(W(sound), nullptr), 0);
        std::uint64_t start = 0, end = 0;
        ASSERT_EQ(GeometryChunkOf(PageFileOf(Fragments(probe.GetPartition())[0]))
                      ->GetSegmentExtent(2, &start, &end),
                  1);
        bytes[(size_t)((start + end) / 2)] ^= 0x5a;
    }
    const std::string path = Path("left-damaged.tkd");
    ASSERT_TRUE(WriteBytes(path, bytes));
    const std::u16string damaged(path.begin(), path.end());
    constexpr unsigned kPages = 48;
    std::vector<unsigned> ids;
    for (unsigned id = 1; id <= kPages; ++id)
        ids.push_back(id);
    Forms whole, broken;
    {
        LcOpKernel a, b;
        ASSERT_EQ(a.LoadFile(W(sound), nullptr), 0);
        ASSERT_EQ(b.LoadFile(W(damaged), nullptr), 0);
        whole = ReadForms(PageFileOf(Fragments(a.GetPartition())[0]), kPages);
        broken = ReadForms(PageFileOf(Fragments(b.GetPartition())[0]), kPages);
    }
    ASSERT_NE(whole.read, broken.read);

    {
        SCOPED_TRACE("the list dropped");
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(sound), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        pages->ExpectStoredFormReads(ids);
        pages->ExpectStoredFormReads({});
        const Forms forms = ReadForms(pages, kPages);
        EXPECT_EQ(forms.read, whole.read);
        EXPECT_EQ(forms.bytes, whole.bytes);
        EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), 0u);
    }
    {
        SCOPED_TRACE("bound to a damaged document and back");
        LcOpKernel kernel, other;
        ASSERT_EQ(kernel.LoadFile(W(sound), nullptr), 0);
        ASSERT_EQ(other.LoadFile(W(damaged), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        LcOpTkdGeomPageFile *theirs = PageFileOf(Fragments(other.GetPartition())[0]);
        int index = -1;
        LcOpTkdReadStream *stream = pages->GetDocument()->GetStream();
        for (int i = 0; i < stream->GetNumChunks(); ++i)
            if (stream->GetChunk(i) == GeometryChunkOf(pages))
                index = i;
        ASSERT_GE(index, 0);
        LcOpTkdFileRef *own = pages->GetDocument();
        own->Ref();
        pages->ExpectStoredFormReads(ids);
        pages->SetDocument(theirs->GetDocument(), index);
        Forms forms = ReadForms(pages, kPages);
        EXPECT_EQ(forms.read, broken.read);
        EXPECT_EQ(forms.bytes, broken.bytes);
        pages->ExpectStoredFormReads(ids);
        pages->SetDocument(own, index);
        own->Unref();
        forms = ReadForms(pages, kPages);
        EXPECT_EQ(forms.read, whole.read);
        EXPECT_EQ(forms.bytes, whole.bytes);
        // The damaged document's forms that read were put together ahead.
        const unsigned sound_in_broken = (unsigned)std::count(broken.read.begin(), broken.read.end(), 1);
        EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), sound_in_broken + kPages);
    }
    for (const std::u16string *file : {&sound, &damaged}) {
        SCOPED_TRACE("the kernel gone");
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(*file), nullptr), 0);
        PageFileOf(Fragments(kernel.GetPartition())[0])->ExpectStoredFormReads(ids);
    }
    {
        SCOPED_TRACE("read in a child made by fork");
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(sound), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        pages->ExpectStoredFormReads(ids);
#if !defined(TK_ASAN)
        // The address sanitizer's allocator does not take its locks across
        // fork: a child forked while a decoding thread allocates would wait
        // for ever on a lock no thread of its own holds. The C library's
        // allocator does, so the child is made only without the sanitizer.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const Forms forms = ReadForms(pages, kPages);
            _exit(forms.read == whole.read && forms.bytes == whole.bytes &&
                          pages->GetStoredFormsDecodedAhead() == kPages
                      ? 0
                      : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
        // The parent reads its own.
        const Forms forms = ReadForms(pages, kPages);
        EXPECT_EQ(forms.bytes, whole.bytes);
        EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), kPages);
    }
    {
        SCOPED_TRACE("compared in a child made by fork");
        LcOpKernel kernel, other;
        ASSERT_EQ(kernel.LoadFile(W(sound), nullptr), 0);
        ASSERT_EQ(other.LoadFile(W(sound), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        LcOpTkdGeomPageFile *theirs = PageFileOf(Fragments(other.GetPartition())[0]);
        pages->ExpectStoredFormReads(ids);
        theirs->ExpectStoredFormReads(ids);
        std::vector<ZuglGeomPageFile::PagePair> pairs;
        for (unsigned id : ids)
            pairs.push_back({id, theirs, id});
        pages->StartStoredFormCompares(pairs);
#if !defined(TK_ASAN)
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int unanswered = 1;
            for (unsigned id : ids)
                unanswered = unanswered && pages->ComparedStoredForms(id, theirs, id) == -1;
            const Forms forms = ReadForms(pages, kPages);
            _exit(unanswered && forms.bytes == whole.bytes ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
        // The parent has every pair compared, and equal.
        for (unsigned id : ids)
            EXPECT_EQ(pages->ComparedStoredForms(id, theirs, id), 1) << id;
    }
}

TEST_F(KernelAppendShared, SegmentsDecodedAheadAreReadByTheDecodingThreads)
{
    // The decoding threads read the segments of a local file themselves,
    // through a descriptor of their own that the last of them closes, so
    // that forms read afterwards are the forms read as always, however
    // the list is told, and nothing is left open.
    const std::u16string file = PublishSegmented("threads.tkd");
    constexpr unsigned kPages = 48;
    Forms whole;
    {
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(file), nullptr), 0);
        whole = ReadForms(PageFileOf(Fragments(kernel.GetPartition())[0]), kPages);
    }
    std::vector<unsigned> ids;
    for (unsigned id = 1; id <= kPages; ++id)
        ids.push_back(id);
    for (std::size_t window : {std::size_t(8) << 20, std::size_t(2) * 65536}) {
        SCOPED_TRACE(window);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(file), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        pages->SetDecodeWindowBytes(window);
        const int open = OpenDescriptors();
        pages->ExpectStoredFormReads(ids);
        const Forms forms = ReadForms(pages, kPages);
        EXPECT_EQ(forms.read, whole.read);
        EXPECT_EQ(forms.bytes, whole.bytes);
        EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), kPages);
        // Every segment handed out was taken, so each reader is closed.
        EXPECT_EQ(OpenDescriptors(), open);
        pages->ExpectStoredFormReads({});
    }
}

TEST_F(KernelAppendShared, TellingTheListAgainKeepsTheSegmentsDecodedForIt)
{
    // A reader may tell a file early and again when it reads: segments
    // decoding or decoded for the list told before are kept where the new
    // list's first window holds them, and only the others start decoding.
    // Dropping the list lets them go. The forms read are the forms read as
    // always, all of them put together ahead.
    const std::u16string file = PublishSegmented("again.tkd");
    constexpr unsigned kPages = 48;
    constexpr unsigned kSegments = 14;
    constexpr std::size_t kSegment = 65536;
    Forms whole;
    {
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(file), nullptr), 0);
        whole = ReadForms(PageFileOf(Fragments(kernel.GetPartition())[0]), kPages);
    }
    std::vector<unsigned> all, second_half;
    for (unsigned id = 1; id <= kPages; ++id) {
        all.push_back(id);
        if (id > kPages / 2)
            second_half.push_back(id);
    }
    struct Step
    {
        const std::vector<unsigned> *list;
        unsigned started; // segment decodes started since the file was opened
    };
    struct Case
    {
        const char *what;
        std::size_t window;
        std::vector<Step> steps;
    };
    const std::vector<unsigned> none;
    const Case cases[] = {
        {"the whole list told twice", std::size_t(8) << 20, {{&all, kSegments}, {&all, kSegments}}},
        {"then part of it", std::size_t(8) << 20, {{&all, kSegments}, {&second_half, kSegments}}},
        {"dropped between",
         std::size_t(8) << 20,
         {{&all, kSegments}, {&none, kSegments}, {&all, 2 * kSegments}}},
        {"a window of two segments", 2 * kSegment, {{&all, 2}, {&all, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(file), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
        pages->SetDecodeWindowBytes(c.window);
        for (const Step &step : c.steps) {
            pages->ExpectStoredFormReads(*step.list);
            EXPECT_EQ(pages->GetSegmentDecodesStarted(), step.started);
        }
        const Forms forms = ReadForms(pages, kPages);
        EXPECT_EQ(forms.read, whole.read);
        EXPECT_EQ(forms.bytes, whole.bytes);
        // Forms lying wholly in the segments of the last list's pages are
        // put together ahead, listed or not.
        LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(pages);
        std::vector<int> in_list(kSegments, 0);
        for (unsigned id : *c.steps.back().list) {
            LcUMultiReadChunk::RawPlace place;
            ASSERT_EQ(chunk->GetRawPlace((int)id - 1, &place), 1);
            for (int k = place.first; k <= place.last; ++k)
                in_list[(size_t)k] = 1;
        }
        unsigned covered = 0;
        for (unsigned id = 1; id <= kPages; ++id) {
            LcUMultiReadChunk::RawPlace place;
            ASSERT_EQ(chunk->GetRawPlace((int)id - 1, &place), 1);
            int all_in = 1;
            for (int k = place.first; k <= place.last; ++k)
                all_in &= in_list[(size_t)k];
            covered += all_in ? 1 : 0;
        }
        EXPECT_EQ(pages->GetStoredFormsDecodedAhead(), covered);
    }
}

TEST_F(KernelAppendShared, AnAppendDecodesTheFormsItComparesBeforeItsRootIsUpdated)
{
    // The appended model holds fields 1 and 2 of the loaded one, written
    // Huffman-only so that their forms must be decoded to be compared,
    // and a field of its own. Told from the two models' own partitions,
    // before any root holds both, the files start decoding the segments
    // of the forms a merge compares; when the object told goes, they stop
    // expecting them. An append tells them so before it updates its root:
    // its merge, telling them again, starts nothing anew, compares every
    // pair from segments decoded ahead and merges as always.
    const std::u16string loaded = Publish("early-loaded.tkd", {1, 2});
    Framing huffman;
    huffman.huffman_only = 1;
    const std::u16string appended = Publish("early-appended.tkd", {1, 2, 5}, huffman);
    unsigned loaded_started = 0, appended_started = 0;
    {
        LcOpKernel a, b;
        ASSERT_EQ(a.LoadFile(W(loaded), nullptr), 0);
        ASSERT_EQ(b.LoadFile(W(appended), nullptr), 0);
        LcOpTkdGeomPageFile *a_pages = PageFileOf(Fragments(a.GetPartition())[0]);
        LcOpTkdGeomPageFile *b_pages = PageFileOf(Fragments(b.GetPartition())[0]);
        {
            MergeHeldBack held;
            EXPECT_EQ(LcOaPartition::ExpectMergeDuplicateGeometry({a.GetPartition(), b.GetPartition()}),
                      nullptr);
        }
        EXPECT_EQ(LcOaPartition::ExpectMergeDuplicateGeometry({}), nullptr);
        std::unique_ptr<LcOaPartition::MergeReadAhead> ahead =
            LcOaPartition::ExpectMergeDuplicateGeometry({a.GetPartition(), b.GetPartition()});
        ASSERT_NE(ahead, nullptr);
        loaded_started = a_pages->GetSegmentDecodesStarted();
        appended_started = b_pages->GetSegmentDecodesStarted();
        EXPECT_GT(loaded_started, 0u);
        EXPECT_GT(appended_started, 0u);
        // Only the field of its own is not compared.
        std::vector<unsigned char> form;
        ASSERT_EQ(b_pages->ReadStoredForm(1, &form), 1);
        EXPECT_EQ(b_pages->GetStoredFormsDecodedAhead(), 1u);
        ahead.reset();
        ASSERT_EQ(b_pages->ReadStoredForm(2, &form), 1);
        EXPECT_EQ(b_pages->GetStoredFormsDecodedAhead(), 1u);
    }
    // Notes how many of the loaded file's segments were handed to decoding
    // as each step of the append began; the root's update is the step of
    // half the rest, begun without a message.
    struct Steps : LcOpDummyProgress
    {
        LcOpTkdGeomPageFile *pages = nullptr;
        std::vector<std::pair<double, unsigned>> begun;
        int BeginSubOp(double fraction, const unsigned short *message) override
        {
            if (!message)
                begun.emplace_back(fraction, pages->GetSegmentDecodesStarted());
            return 1;
        }
    } steps;
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(loaded), nullptr), 0);
    steps.pages = PageFileOf(Fragments(kernel.GetPartition())[0]);
    ASSERT_EQ(steps.pages->GetSegmentDecodesStarted(), 0u);
    ASSERT_EQ(kernel.AppendFile(LcUWideString(W(appended)), &steps), 1);
    // Loading the file decodes nothing ahead; the root's update begins
    // with the loaded file's segments decoding.
    const auto root = std::find_if(steps.begun.begin(), steps.begun.end(),
                                   [](const std::pair<double, unsigned> &step) { return step.first == 0.5; });
    ASSERT_NE(root, steps.begun.end());
    EXPECT_EQ(steps.begun.front().second, 0u);
    EXPECT_EQ(root->second, loaded_started);
    std::vector<LcOaFragment *> fragments = Fragments(kernel.GetPartition());
    ASSERT_EQ(fragments.size(), 5u);
    EXPECT_EQ(DistinctGeometries(fragments), 3);
    EXPECT_EQ(Loaded(fragments), 0);
    const TwoPageFiles files = PageFilesOf(fragments);
    ASSERT_TRUE(files.loaded && files.appended);
    EXPECT_EQ(files.loaded->GetSegmentDecodesStarted(), loaded_started);
    EXPECT_EQ(files.appended->GetSegmentDecodesStarted(), appended_started);
    EXPECT_EQ(files.Reads(), 0u);
    EXPECT_EQ(files.appended->GetStoredFormsComparedAhead(), 2u);
}

TEST_F(KernelAppendShared, PairsTheirBytesTellApartDecodeAheadOfTheMerge)
{
    // A copy of the loaded file with a byte of one segment damaged is
    // appended. Every page pair lies alike in segments of equal sizes, so
    // which pairs differ is known only once their bytes are compared, on
    // other threads while the root is updated. The merge then has the
    // files decode the pages of the damaged segment ahead before it reads
    // them (the damaged file's fail as always, and those pairs stay apart);
    // every other pair shares unread.
    const std::u16string loaded = PublishSegmented("apart-loaded.tkd");
    constexpr int kDamaged = 5;
    const std::string damaged = Path("apart-damaged.tkd");
    std::vector<LcUMultiReadChunk::RawPlace> places;
    DamageSegment(loaded, kDamaged, damaged, &places);
    if (HasFatalFailure())
        return;
    const unsigned count = (unsigned)places.size();
    // The pages of the damaged segment, and the segments they lie in.
    std::vector<int> segments;
    unsigned in_damaged = 0;
    for (const LcUMultiReadChunk::RawPlace &place : places) {
        if (place.first > kDamaged || kDamaged > place.last)
            continue;
        ++in_damaged;
        for (int k = place.first; k <= place.last; ++k)
            if (std::find(segments.begin(), segments.end(), k) == segments.end())
                segments.push_back(k);
    }
    ASSERT_GT(in_damaged, 0u);
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(loaded), nullptr), 0);
    ASSERT_EQ(kernel.AppendFile(LcUWideString(W(std::u16string(damaged.begin(), damaged.end()))), nullptr),
              1);
    const std::vector<LcOaFragment *> fragments = Fragments(kernel.GetPartition());
    ASSERT_EQ(fragments.size(), 2u * count);
    EXPECT_EQ(DistinctGeometries(fragments), (int)(count + in_damaged));
    const TwoPageFiles files = PageFilesOf(fragments);
    ASSERT_TRUE(files.loaded && files.appended);
    EXPECT_EQ(files.loaded->GetSegmentDecodesStarted(), segments.size());
    // A segment that does not decode is handed out again for the next page
    // that wants it.
    EXPECT_GE(files.appended->GetSegmentDecodesStarted(), segments.size());
    EXPECT_EQ(files.loaded->GetStoredFormReads(), in_damaged);
    EXPECT_EQ(files.loaded->GetStoredFormsDecodedAhead(), in_damaged);
    EXPECT_EQ(files.appended->GetStoredFormsDecodedAhead(), 0u);
}

TEST_F(KernelAppendShared, AMergeHandedItsReadAheadGoesOnFromIt)
{
    // A merge handed the read-ahead goes on from what it told and learnt:
    // it tells the files nothing anew, compares every pair from segments
    // decoded ahead, and merges as a merge without it. A
    // read-ahead already taken, or none, leaves the merge to tell the
    // files itself.
    const std::u16string loaded = Publish("handed-loaded.tkd", {1, 2});
    Framing huffman;
    huffman.huffman_only = 1;
    const std::u16string appended = Publish("handed-appended.tkd", {1, 2, 5}, huffman);
    struct Case
    {
        const char *what;
        int ahead; // a read-ahead is made
        int taken; // and a merge took it before
    };
    const Case cases[] = {
        {"none", 0, 0},
        {"handed", 1, 0},
        {"taken before", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcOpKernel kernel;
        LcOaPartition *root = LoadAndAppendUnmerged(&kernel, loaded, appended);
        ASSERT_NE(root, nullptr);
        std::vector<LcOaFragment *> fragments = Fragments(root);
        ASSERT_EQ(fragments.size(), 5u);
        const TwoPageFiles files = PageFilesOf(fragments);
        ASSERT_TRUE(files.loaded && files.appended);
        std::unique_ptr<LcOaPartition::MergeReadAhead> ahead;
        if (c.ahead) {
            ahead = LcOaPartition::ExpectMergeDuplicateGeometry({root});
            ASSERT_NE(ahead, nullptr);
        }
        // Another model's merge that took the read-ahead first: nothing of
        // it may reach this merge.
        LcOpKernel other;
        std::vector<LcOaFragment *> others;
        if (c.taken) {
            ASSERT_EQ(other.LoadFile(W(loaded), nullptr), 0);
            LcOaPartition *theirs = const_cast<LcOaPartition *>(other.GetPartition());
            theirs->SetMergedDuplicateGeometry(0);
            theirs->MergeDuplicateGeometry(nullptr, ahead.get());
            EXPECT_TRUE(theirs->HasMergedDuplicateGeometry());
            others = Fragments(theirs);
            ASSERT_EQ(others.size(), 2u);
        }
        const unsigned started =
            files.loaded->GetSegmentDecodesStarted() + files.appended->GetSegmentDecodesStarted();
        EXPECT_EQ(started == 0, c.ahead == 0);
        root->SetMergedDuplicateGeometry(0);
        root->MergeDuplicateGeometry(nullptr, ahead.get());
        EXPECT_TRUE(root->HasMergedDuplicateGeometry());
        EXPECT_EQ(DistinctGeometries(fragments), 3);
        EXPECT_EQ(Loaded(fragments), 0);
        EXPECT_EQ(files.Reads(), 0u);
        EXPECT_EQ(files.Compared(), 2u);
        for (LcOaFragment *mine : fragments)
            for (LcOaFragment *theirs : others)
                EXPECT_FALSE(mine->GetGeomRef()->IsSameGeometry(theirs->GetGeomRef()));
        // Handed a read-ahead it may go on from, the merge started no
        // decode of its own.
        if (c.ahead && !c.taken) {
            EXPECT_EQ(files.loaded->GetSegmentDecodesStarted() + files.appended->GetSegmentDecodesStarted(),
                      started);
        }
    }
}
