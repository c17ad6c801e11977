// Line mesh cleaning: vertex equality ids, duplicates, fragments.

#include "linemesh/ZugLineMeshAlg.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "plane/LcLLine3f.h"

namespace
{

// Groups and cleans the lines of a mesh by walking the active entity list and, from each line end,
// the list of lines that meet at that point, so Init must have built the point lists first. Vertex
// ids and duplicate removal compare attributes through the base class's callbacks where these are
// set. Both fragment passes fill the same fragment id array, so a later pass replaces the ids of
// an earlier one, and SplitMesh can then cut the mesh by them.
constinit LcUComponent s_component;

// The lines at `point`, starting with `first`: the next one follows the
// current line's list entry for its end at the point.
int NextAtPoint(const ZugLineMesh *mesh, int line, int point)
{
    int w = mesh->FindWhichVertex(line, point);
    return w >= 0 ? mesh->GetLPList()[line].next[w] : -1;
}

} // namespace

int ZugLineMeshAlg::Initialise()
{
    if (s_component.Initialise("ZugLineMeshAlg", "ZugLineMeshAlg.cpp")) {
        LcUError::Initialise();
        LcOgEntityMeshAlg::Initialise();
        ZugLineMesh::Initialise();
    }
    return 1;
}

int ZugLineMeshAlg::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    ZugLineMesh::Terminate();
    LcOgEntityMeshAlg::Terminate();
    LcUError::Terminate();
    return 1;
}

int ZugLineMeshAlg::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZugLineMeshAlg::GetComponent()
{
    return &s_component;
}

void ZugLineMeshAlg::GenerateVEqualId()
{
    ZugLineMesh *mesh = GetMesh();
    SetupCallbacks();
    int numVertices = mesh->GetVIndexArray()->GetSize();
    LcOgEntityMeshArray *a = mesh->GetArray(LcOgEntityMesh::eVEQUALID);
    if (!a->SetData(numVertices, nullptr, 0, 0))
        return;
    int *veq = mesh->BeginWriteVEqualId();
    if (!veq)
        return;
    // -1 marks a vertex without an id; it stays on vertices that no active line uses.
    for (int v = 0; v < numVertices; ++v)
        veq[v] = -1;
    const int *corners = mesh->GetECorners();
    const int *vindex = mesh->GetVIndex();
    const LcOgEntityMesh::EAList *l = mesh->GetEAList();
    int id = 0;
    for (int j = mesh->GetFirstEntityIndex(); l && j >= 0; j = l[j].next) {
        for (int end = 0; end < 2; ++end) {
            int v = corners[2 * j + end];
            if (veq[v] != -1)
                continue;
            // Without a callback the shared point alone decides. For lines (0,1) and (2,3) with
            // vertices 1 and 2 at one point, and the second line first in the active list,
            // vertices 2 and 1 get id 0, vertex 3 gets 1 and vertex 0 gets 2, so the count is 3.
            veq[v] = id;
            int p = vindex[v];
            for (int c = mesh->GetPLList()[p]; c >= 0; c = NextAtPoint(mesh, c, p)) {
                if (c == j)
                    continue;
                int w = corners[2 * c + mesh->FindWhichVertex(c, p)];
                if (!GetEqualVertexCallback() || EqualVertexValues(v, w))
                    veq[w] = id;
            }
            ++id;
        }
    }
    mesh->SetNumVEqualId(id);
}

void ZugLineMeshAlg::EliminateDuplicates()
{
    ZugLineMesh *mesh = GetMesh();
    SetupCallbacks();
    const int *corners = mesh->GetECorners();
    const int *vindex = mesh->GetVIndex();
    // Deleting lines edits the entity links: they are made private to this
    // mesh before the walk so that the walk follows the links being edited.
    const LcOgEntityMesh::EAList *l =
        static_cast<const LcOgEntityMesh::EAList *>(mesh->GetEAListArray()->BeginWrite());
    for (int a = mesh->GetFirstEntityIndex(); l && a >= 0; a = l[a].next) {
        int b = vindex[corners[2 * a]];
        int c = vindex[corners[2 * a + 1]];
        for (int line = mesh->GetPLList()[b]; line >= 0;) {
            int cur = line;
            // The successor is read before cur can be deleted, because DeleteLine takes cur out of
            // the point list being walked.
            line = NextAtPoint(mesh, cur, b);
            if (cur == a)
                continue;
            if (GetEqualEntityCallback() && !EqualEntityValues(a, cur))
                continue;
            // Ends are matched by point, so direction does not matter: with a running from point 5
            // to 9 and cur from 9 to 5, atC is 0 and atB is 1, and the first vertex of a is
            // compared with the second of cur.
            int atC = mesh->FindWhichVertex(cur, c);
            if (atC < 0)
                continue;
            if (GetEqualVertexCallback()) {
                int atB = mesh->FindWhichVertex(cur, b);
                if (!EqualVertexValues(corners[2 * a], corners[2 * cur + atB]) ||
                    !EqualVertexValues(corners[2 * a + 1], corners[2 * cur + atC]))
                    continue;
            }
            mesh->DeleteLine(cur);
        }
    }
}

void ZugLineMeshAlg::FindFragment(int start, int *ids, int id, int vertexCheck, int *head)
{
    ZugLineMesh *mesh = GetMesh();
    const int *corners = mesh->GetECorners();
    const int *vindex = mesh->GetVIndex();
    LcUInt32Vector stack;
    stack.Reserve(1024);
    // A line is marked when it is pushed, not when it is popped, so one reachable through several
    // neighbours goes on the stack once.
    ids[start] = id;
    stack.PushBack(start);
    while (!stack.Empty()) {
        int a = stack.Back();
        stack.PopBack();
        // The move changes entity lists only, so the point lists stay whole for the walk below.
        // AddList pushes at the front, which leaves the start line, popped first, at the tail.
        mesh->RemoveFromActiveList(a);
        mesh->LcOgEntityMesh::AddList(a, head);
        for (int end = 0; end < 2; ++end) {
            int va = corners[2 * a + end];
            int p = vindex[va];
            for (int c = mesh->GetPLList()[p]; c >= 0; c = NextAtPoint(mesh, c, p)) {
                if (c == a || ids[c] >= 0)
                    continue;
                if (vertexCheck && GetEqualVertexCallback() &&
                    !EqualVertexValues(va, corners[2 * c + mesh->FindWhichVertex(c, p)]))
                    continue;
                ids[c] = id;
                // When the stack cannot grow, the lines still on it are also still active, so
                // GenerateConnectedEFragId starts further fragments from them.
                if (!stack.PushBack(c))
                    return;
            }
        }
    }
}

void ZugLineMeshAlg::GenerateConnectedEFragId()
{
    ZugLineMesh *mesh = GetMesh();
    SetupCallbacks();
    // The fragments are gathered by moving lines between entity lists, which
    // cannot progress when the links cannot be written.
    if (!mesh->GetEAListArray()->BeginWrite())
        return;
    int numLines = mesh->GetEntityCapacity();
    LcOgEntityMeshArray *a = mesh->GetArray(LcOgEntityMesh::eEFRAGID);
    if (!a->SetData(numLines, nullptr, 0, 0))
        return;
    int *ids = mesh->BeginWriteEFragId();
    if (!ids)
        return;
    for (int j = 0; j < numLines; ++j)
        ids[j] = -1;
    int fragment = 0;
    int done = -1;
    while (mesh->GetFirstEntityIndex() >= 0) {
        int start = mesh->GetFirstEntityIndex();
        int list = -1;
        FindFragment(start, ids, fragment, 0, &list);
        // The fragment's list ends with its start line.
        mesh->ConcatActiveList(start, done);
        done = list;
        ++fragment;
    }
    mesh->SetActiveList(done);
    mesh->SetNumEFragId(fragment);
}

int ZugLineMeshAlg::GenerateSpatialEFragId(const LcLPlane3f &plane)
{
    ZugLineMesh *mesh = GetMesh();
    int numLines = mesh->GetEntityCapacity();
    LcOgEntityMeshArray *a = mesh->GetArray(LcOgEntityMesh::eEFRAGID);
    if (!a->SetData(numLines, nullptr, 0, 0))
        return 0;
    int *ids = mesh->BeginWriteEFragId();
    if (!ids)
        return 0;
    for (int j = 0; j < numLines; ++j)
        ids[j] = -1;
    const int *corners = mesh->GetECorners();
    const int *vindex = mesh->GetVIndex();
    const LcLPos3f *points = mesh->GetPoint3f();
    const LcOgEntityMesh::EAList *l = mesh->GetEAList();
    int front = 0;
    for (int j = mesh->GetFirstEntityIndex(); l && j >= 0; j = l[j].next) {
        const LcLPos3f &p0 = points[vindex[corners[2 * j]]];
        const LcLPos3f &p1 = points[vindex[corners[2 * j + 1]]];
        double d0 = plane.DistanceFromPlane(p0);
        double d1 = plane.DistanceFromPlane(p1);
        int f;
        // A distance of 0 counts as positive, so a line lying in the plane goes to fragment 0.
        if (d0 >= 0.0 && d1 >= 0.0) {
            f = 0;
        } else if (d0 < 0.0 && d1 < 0.0) {
            f = 1;
        } else {
            LcLPos3f x;
            LcLLine3f line(p0, p1);
            if (!line.Intersect(plane, &x)) {
                f = 0;
            } else {
                const LcLPos3f &neg = d0 < 0.0 ? p0 : p1;
                const LcLPos3f &pos = d0 < 0.0 ? p1 : p0;
                // The longer part decides, and squared lengths compare the same way as lengths. On
                // a line perpendicular to the plane, distances 3 and -1 give 1 < 9, so fragment 0;
                // 2 and -2 give 4 < 4, which fails, so a tie goes to fragment 1.
                f = (neg - x).Length2() < (pos - x).Length2() ? 0 : 1;
            }
        }
        ids[j] = f;
        if (f == 0)
            ++front;
    }
    // The count is 2 even when one side has no lines; SplitMesh skips an empty fragment.
    mesh->SetNumEFragId(2);
    return front;
}
