// Entity lists of copies: editing a copy's lists never changes the mesh it
// was copied from, and lists that cannot be written stay as they are.

#include <gtest/gtest.h>

#include <vector>

#include "../linemesh/LineMeshTestSupport.h"
#include "mesh/LcOgEntityMesh.h"

using geomtest::LineMeshTest;
using geomtest::P;

namespace
{

// A point-like mesh kind (one corner per entity) that opens the protected
// list set-up and deletion to the test.
class ListMesh : public LcOgEntityMesh
{
public:
    // Entity i has the single corner i. SetData copies the corners, as the vector ends with the
    // constructor, and must come before Init, which sets up the lists from them.
    explicit ListMesh(int entities) : LcOgEntityMesh(1)
    {
        std::vector<int> corners(entities);
        for (int i = 0; i < entities; ++i)
            corners[i] = i;
        GetECornersArray()->SetData(entities, corners.data(), 0, 0);
        Init(1);
    }
    ListMesh(const ListMesh &other) = default;
    using LcOgEntityMesh::DeleteEntity;
};

// The active list from its head, then the deleted list, with both links.
struct Lists
{
    std::vector<int> active;
    std::vector<int> deleted;
    std::vector<int> links;
    // The mesh's own count, kept beside the walked list so that a count out of step with the links
    // shows up too.
    int count;
    // Compares all four members, so a change in order, links or count makes two snapshots differ.
    bool operator==(const Lists &) const = default;
};

// Records by value what the lists hold, so a later edit in place cannot alter a snapshot.
Lists Snapshot(const LcOgEntityMesh &mesh)
{
    Lists s{{}, {}, {}, mesh.GetNumEntities()};
    const LcOgEntityMesh::EAList *l = mesh.GetEAList();
    int n = mesh.GetEAListArray()->GetSize();
    // The bound on k ends the walk after n + 1 steps, so links that form a cycle give a wrong list
    // instead of an endless loop.
    for (int e = mesh.GetFirstEntityIndex(), k = 0; e >= 0 && k <= n; e = l[e].next, ++k)
        s.active.push_back(e);
    for (int e = mesh.GetFirstDeletedIndex(), k = 0; e >= 0 && k <= n; e = l[e].next, ++k)
        s.deleted.push_back(e);
    // Covers every entity by index, including those that are on neither list after a removal.
    for (int i = 0; i < n; ++i) {
        s.links.push_back(l[i].next);
        s.links.push_back(l[i].prev);
    }
    return s;
}

class EntityMeshCopyTest : public LineMeshTest
{
protected:
    void SetUp() override
    {
        LineMeshTest::SetUp();
        LcOgEntityMesh::Initialise();
    }
    // Undoes SetUp in reverse order.
    void TearDown() override
    {
        LcOgEntityMesh::Terminate();
        LineMeshTest::TearDown();
    }
};

TEST_F(EntityMeshCopyTest, EditingACopysListsLeavesTheOriginalUnchanged)
{
    ListMesh original(6);
    // Deleting one entity first gives the original a deleted list too, which the "return deleted"
    // edit needs.
    original.DeleteEntity(2);
    const Lists before = Snapshot(original);
    ASSERT_EQ(before.count, 5);

    // Each edit is made on a fresh copy that shares the original's links.
    struct Edit
    {
        const char *name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(ListMesh *copy);
    };
    const Edit edits[] = {
        {"delete", [](ListMesh *c) { c->DeleteEntity(4); }},
        {"delete the head", [](ListMesh *c) { c->DeleteEntity(c->GetFirstEntityIndex()); }},
        {"remove from active", [](ListMesh *c) { c->RemoveFromActiveList(0); }},
        {"return deleted",
         [](ListMesh *c) {
             // Entity 2 is the only deleted one, so it is the head. It is unlinked from the
             // deleted list before it returns to the active list, since both lists run through the
             // same next and prev links.
             int head = c->GetFirstDeletedIndex();
             c->RemoveList(head, &head);
             c->ReturnToActiveList(2);
         }},
        {"concatenate", [](ListMesh *c) { c->ConcatActiveList(5, -1); }},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        ListMesh copy(original);
        // The copy must still share the links at this point, or the edit would not exercise the
        // copy before a write.
        ASSERT_EQ(copy.GetEAList(), original.GetEAList());
        e.apply(&copy);
        // Shows that the edit had an effect; an edit that did nothing would leave the original
        // unchanged as well.
        EXPECT_NE(Snapshot(copy), before);
        EXPECT_EQ(Snapshot(original), before);
    }
}

TEST_F(EntityMeshCopyTest, ListsThatCannotBeWrittenStayUnchanged)
{
    ListMesh mesh(4);
    LcOgEntityMeshArray *links = mesh.GetEAListArray();
    // The links can no longer be opened for writing, so each edit below has to give up before it
    // changes a head or a count.
    links->SetFlags(links->GetFlags() | LcOgEntityMeshArray::eREADONLY);
    const Lists before = Snapshot(mesh);
    mesh.DeleteEntity(1);
    mesh.RemoveFromActiveList(0);
    // -1 stands for an empty list. It must stay so, or the caller would hold a head whose links
    // were never written.
    int head = -1;
    mesh.AddList(3, &head);
    mesh.ConcatActiveList(0, 2);
    EXPECT_EQ(Snapshot(mesh), before);
    EXPECT_EQ(head, -1);
}

TEST_F(EntityMeshCopyTest, DeletingLinesInALineMeshCopyLeavesTheOriginalUnchanged)
{
    ZugLineMesh original;
    Build(&original, {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(2, 0), P(3, 0)}, {P(1, 0), P(1, 1)}});
    const Lists before = Snapshot(original);
    // Copies the values, because comparing pointers later would not reveal a write into the shared
    // array.
    const std::vector<int> pl(original.GetPLList(), original.GetPLList() + original.GetPointCapacity());
    const LcLPos3f *points = original.GetPoint3f();

    ZugLineMesh copy(original);
    ASSERT_EQ(copy.DeleteLine(1), 1);
    ASSERT_EQ(copy.DeleteLine(0), 1);
    EXPECT_EQ(copy.GetNumLines(), 2);

    EXPECT_EQ(Snapshot(original), before);
    EXPECT_EQ(original.GetNumLines(), 4);
    EXPECT_EQ(std::vector<int>(original.GetPLList(), original.GetPLList() + original.GetPointCapacity()), pl);
    // Every line is still found at both of its points in the original.
    for (int line = 0; line < 4; ++line) {
        for (int end = 0; end < 2; ++end) {
            int p = original.GetVIndex()[original.GetECorners()[2 * line + end]];
            bool found = false;
            for (ZugLinePtIt it = original.GetFirstLineForPt(p); it.IsValid() && !found; it.Next())
                found = it.GetLineIndex() == line;
            EXPECT_TRUE(found) << "line " << line << " at " << points[p][0] << "," << points[p][1];
        }
    }
}

// The callbacks do nothing, as only the effect on the mesh's lists matters here.
void IgnoreVertex(int, void *) {}
void IgnoreEnd(void *) {}

TEST_F(EntityMeshCopyTest, StripsOfAConstLineMeshLeaveItsListsAlone)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(5, 0), P(6, 0)}, {P(2, 0), P(2, 1)}});
    const Lists before = Snapshot(mesh);
    // The const reference selects the overload that must not touch the mesh.
    const ZugLineMesh &view = mesh;
    ZugLineMeshOut::GenerateLineStrips(view, IgnoreVertex, IgnoreEnd, nullptr);
    EXPECT_EQ(Snapshot(mesh), before);
}

TEST_F(EntityMeshCopyTest, ConnectedFragmentsOfLinesWithReadOnlyLinksEndWithoutIds)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(5, 0), P(6, 0)}});
    LcOgEntityMeshArray *links = mesh.GetEAListArray();
    links->SetFlags(links->GetFlags() | LcOgEntityMeshArray::eREADONLY);
    const Lists before = Snapshot(mesh);
    ZugLineMeshAlg alg(&mesh);
    alg.GenerateConnectedEFragId();
    EXPECT_EQ(mesh.GetNumEFragId(), 0);
    EXPECT_EQ(Snapshot(mesh), before);
}

} // namespace
