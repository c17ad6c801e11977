// Appending a model that holds meshes equal to ones of the loaded model:
// after the append every appended item whose mesh equals a loaded one
// shares that item's geometry, items with meshes of their own keep their
// own, and the shared geometry still pages in from the documents.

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

    // A published document of one height field per seed, side by side.
    std::u16string Publish(const std::string &name, const std::vector<unsigned> &seeds)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (size_t m = 0; m < seeds.size(); ++m) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(new LcOaExTransform(
                LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(10.0 * (double)m, 0, 0)), 0));
            group->AddChild(TkdStoredMesh(seeds[m], kSide));
            root->AddChild(group);
        }
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path(name);
        const std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(wide), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return wide;
    }
};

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
