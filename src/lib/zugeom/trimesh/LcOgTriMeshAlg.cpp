// Triangle mesh algorithms: vertex classes, normals, duplicate removal,
// manifold fragments with outward orientation, and the split by a plane.
#include "trimesh/LcOgTriMeshAlg.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "vector/LcLVec.h"

LcUComponent LcOgTriMeshAlg::m_component;

int LcOgTriMeshAlg::Initialise()
{
    if (!m_component.Initialise("LcOgTriMeshAlg", "zugeom trimesh/LcOgTriMeshAlg.cpp"))
        return 0;
    LcOgTriMesh::Initialise();
    return 1;
}

int LcOgTriMeshAlg::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOgTriMesh::Terminate();
    return 1;
}

int LcOgTriMeshAlg::IsInitialised()
{
    return m_component.IsInitialised();
}

LcOgTriMeshAlg::LcOgTriMeshAlg(LcOgTriMesh *mesh) : LcOgEntityMeshAlg(mesh) {}

LcOgTriMeshAlg::LcOgTriMeshAlg(const LcOgTriMeshAlg &other) : LcOgEntityMeshAlg(other) {}

LcOgTriMeshAlg &LcOgTriMeshAlg::operator=(const LcOgTriMeshAlg &other)
{
    LcOgEntityMeshAlg::operator=(other);
    return *this;
}

LcOgTriMeshAlg::~LcOgTriMeshAlg() {}

namespace
{

// Next triangle of an entity list (the active list or a fragment list).
inline int NextInList(const LcOgTriMesh *mesh, int t)
{
    return mesh->GetEAList()[t].next;
}

// Sizes a property array to n elements and gives its writable values.
template <class T>
T *SizeArray(LcOgTriMesh *mesh, int index, int n)
{
    LcOgEntityMeshArray *a = mesh->GetArray(index);
    if (n <= 0 || !a->Resize(n))
        return nullptr;
    return static_cast<T *>(a->BeginWrite());
}

// Calls f(u) for every triangle u holding both points (the edge search).
template <class F>
void ForEachOnEdge(const LcOgTriMesh *mesh, int p1, int p2, F f)
{
    mesh->ForEachTriOnEdge(p1, p2, f);
}

// The unit normal of triangle t (the zero vector for one of no area).
inline LcLUnitVec3f TriNormal(const LcOgTriMesh *mesh, const LcLPos3f *points, int t)
{
    const LcLPos3f &a = points[mesh->GetCornerPoint(t, 0)];
    const LcLPos3f &b = points[mesh->GetCornerPoint(t, 1)];
    const LcLPos3f &c = points[mesh->GetCornerPoint(t, 2)];
    return LcLUnitVec3f((b - a).Cross(c - a));
}

} // namespace

// The point lists are walked on the mesh's arrays directly (the corner that
// holds the point found by comparing the three corners' points), and the
// value comparison is skipped when there are no per-vertex values, since
// this runs for every mesh that is stripped.
void LcOgTriMeshAlg::GenerateVEqualId()
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh)
        return;
    SetupCallbacks();
    int numVertices = mesh->GetVertexCapacity();
    int *ids = SizeArray<int>(mesh, LcOgEntityMesh::eVEQUALID, numVertices);
    int n = 0;
    if (ids) {
        for (int v = 0; v < numVertices; ++v)
            ids[v] = -1;
        const LcOgTriMesh::TCorners *corners = mesh->GetTCorners();
        const LcOgTriMesh::TPList *tplist = mesh->GetTPList();
        const int *vindex = mesh->GetVIndex();
        const bool compare = GetEqualVertexCallback() != nullptr;
        auto pointOf = [&](int v) { return v >= 0 && v < numVertices ? vindex[v] : -1; };
        for (int t = mesh->GetFirstTriIndex(); t >= 0; t = NextInList(mesh, t)) {
            for (int c = 0; c < 3; ++c) {
                int v = corners[t][c];
                if (v < 0 || v >= numVertices || ids[v] != -1)
                    continue;
                ids[v] = n;
                int p = vindex[v];
                for (int u = mesh->FirstTriForPt(p); mesh->IsTriInRange(u);) {
                    const LcOgTriMesh::TCorners &cu = corners[u];
                    int k =
                        pointOf(cu[0]) == p ? 0 : (pointOf(cu[1]) == p ? 1 : (pointOf(cu[2]) == p ? 2 : -1));
                    if (k < 0)
                        break;
                    int w = cu[k];
                    // A corner on v itself (a vertex shared by the point's
                    // triangles) already has the class: it is not compared.
                    if (u != t && w != v && (!compare || EqualVertexValues(v, w)))
                        ids[w] = n;
                    u = tplist[u][k];
                }
                ++n;
            }
        }
    }
    mesh->SetNumVEqualId(n);
}

void LcOgTriMeshAlg::GenerateTNormal()
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh)
        return;
    LcLUnitVec3f *normals = SizeArray<LcLUnitVec3f>(mesh, LcOgEntityMesh::eTNORMAL, mesh->GetTriCapacity());
    if (!normals)
        return;
    const LcLPos3f *points = mesh->GetPoint3f();
    for (int t = mesh->GetFirstTriIndex(); t >= 0; t = NextInList(mesh, t))
        normals[t] = TriNormal(mesh, points, t);
}

namespace
{

// Walks the normal groups of a mesh: around every point, in the order of the
// point lists, the vertices of neighbouring triangles whose normals differ
// from their fan neighbour's by less than the crease angle. `visited(v)` and
// `visit(v)` keep the vertices already placed; `group(members, sum)` gets
// each group with the mean of its triangle normals, the sum taken in fan
// order, so that every caller sees the same groups and the same means.
//
// `normalOf(t)` gives triangle t's normal: read from the triangle normals,
// or computed again from the points as GenerateTNormal computes it.
//
// A point's list is read once into `around` (each triangle with the corner
// holding the point, that corner's vertex and the points of its three
// corners), and every fan step around the point searches that copy: a step
// across the edge from the centre to another point finds, in list order, the
// triangles of the list that hold the other point, as the fan iterator's edge
// search does on the mesh, and moves on when exactly one of them is not the
// current triangle. Nothing changes the lists or corners during the walk.
template <class NormalOf, class Visited, class Visit, class Group>
void ForEachNormalGroup(LcOgTriMesh *mesh, NormalOf normalOf, double cosCrease, Visited visited, Visit visit,
                        Group group)
{
    struct Around
    {
        int m_tri;
        int m_corner;
        int m_vertex;
        int m_points[3];
    };
    std::vector<int> members;
    std::vector<Around> around;
    const LcOgTriMesh::TCorners *corners = mesh->GetTCorners();
    const int *vindex = mesh->GetVIndex();
    const unsigned numVertices = static_cast<unsigned>(mesh->GetVertexCapacity());
    int numPoints = mesh->GetPointCapacity();
    // The entry of the only triangle other than the current one across the
    // edge from the centre to the corner at `offset` from the centre's
    // corner, or -1 when there is none or several.
    auto step = [&around](int at, int offset) {
        const Around &from = around[static_cast<size_t>(at)];
        const int other = from.m_points[(from.m_corner + offset) % 3];
        int found = -1;
        int count = 0;
        for (size_t j = 0; j < around.size(); ++j) {
            const Around &a = around[j];
            if ((a.m_points[0] == other || a.m_points[1] == other || a.m_points[2] == other) &&
                a.m_tri != from.m_tri) {
                found = static_cast<int>(j);
                ++count;
            }
        }
        return count == 1 ? found : -1;
    };
    for (int p = 0; p < numPoints; ++p) {
        around.clear();
        for (int t = mesh->FirstTriForPt(p); t >= 0; t = mesh->NextTriForPt(t, p)) {
            const int c = mesh->FindWhichVertex(t, p);
            if (c < 0)
                break;
            Around a;
            a.m_tri = t;
            a.m_corner = c;
            a.m_vertex = corners[t][c];
            for (int k = 0; k < 3; ++k) {
                const unsigned v = static_cast<unsigned>(corners[t][k]);
                a.m_points[k] = v < numVertices ? vindex[v] : INT_MIN;
            }
            around.push_back(a);
        }
        for (int i = 0; i < static_cast<int>(around.size()); ++i) {
            const int t = around[static_cast<size_t>(i)].m_tri;
            const int v = around[static_cast<size_t>(i)].m_vertex;
            if (visited(v))
                continue;
            visit(v);
            members.assign(1, v);
            const LcLUnitVec3f start = normalOf(t);
            LcLVec3f sum = start.Vec();
            for (int dir = 0; dir < 2; ++dir) {
                // Forward crosses the edge to the corner before the centre's,
                // backward the edge to the corner after it.
                const int offset = dir == 0 ? 2 : 1;
                int at = i;
                LcLUnitVec3f before = start;
                for (;;) {
                    at = step(at, offset);
                    if (at < 0)
                        break;
                    const Around &a = around[static_cast<size_t>(at)];
                    const LcLUnitVec3f normal = normalOf(a.m_tri);
                    if (normal.Dot(before.Vec()) <= cosCrease)
                        break;
                    const int w = a.m_vertex;
                    if (visited(w))
                        break;
                    visit(w);
                    members.push_back(w);
                    sum += normal.Vec();
                    before = normal;
                }
            }
            sum /= static_cast<double>(members.size());
            group(members, sum);
        }
    }
}

} // namespace

// Smoothed vertex normals: every vertex of a group gets the group's mean.
void LcOgTriMeshAlg::GenerateNormal3f(double creaseAngle)
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh || mesh->GetNumTris() == 0)
        return;
    bool ownNormals = !mesh->GetTNormal();
    // Normals left from before the triangle array grew would be read past
    // their end: they are computed again (and kept, as they were the mesh's).
    if (ownNormals || mesh->GetArray(LcOgEntityMesh::eTNORMAL)->GetSize() < mesh->GetTriCapacity())
        GenerateTNormal();
    const LcLUnitVec3f *tnormal = mesh->GetTNormal();
    int numVertices = mesh->GetVertexCapacity();
    LcLUnitVec3f *normals = SizeArray<LcLUnitVec3f>(mesh, LcOgEntityMesh::eNORMAL3F, numVertices);
    if (tnormal && normals) {
        std::vector<char> visited(static_cast<size_t>(numVertices), 0);
        ForEachNormalGroup(
            mesh, [tnormal](int t) { return tnormal[t]; }, std::cos(creaseAngle),
            [&](int v) { return visited[v] != 0; }, [&](int v) { visited[v] = 1; },
            [&](const std::vector<int> &members, const LcLVec3f &mean) {
                for (int w : members)
                    normals[w].SetUnitValue(mean);
            });
    }
    if (ownNormals)
        mesh->GetArray(LcOgEntityMesh::eTNORMAL)->Release();
}

namespace
{

// The per-vertex arrays of a mesh other than the one given, when each holds
// an element for every vertex and may be written; false otherwise.
bool OtherVertexArrays(LcOgTriMesh *mesh, int except, std::vector<LcOgEntityMeshArray *> *out)
{
    for (int i = 0; i < LcOgEntityMesh::eNUM_ARRAYS; ++i) {
        LcOgEntityMeshArray *a = mesh->GetArray(i);
        if (i == except || !a->IsValid() || !(a->GetFlags() & LcOgEntityMeshArray::ePER_VERTEX))
            continue;
        if (a->GetSize() < mesh->GetVertexCapacity() || a->IsReadOnly())
            return false;
        out->push_back(a);
    }
    return true;
}

// Replaces an array by the elements of the given old indices, in order.
// False when memory runs out (the array is then left as it was).
bool GatherArray(LcOgEntityMeshArray *a, const std::vector<int> &from)
{
    LcOgEntityMeshArray gathered;
    gathered.Init(a->GetFlags() & ~(LcOgEntityMeshArray::eREADONLY | LcOgEntityMeshArray::eEXTERNAL |
                                    LcOgEntityMeshArray::eWRITABLE_SHARED),
                  a->GetStride(), a->GetEqualFunc());
    const int n = static_cast<int>(from.size());
    if (!gathered.SetData(n, nullptr, 0, 0))
        return false;
    char *to = static_cast<char *>(gathered.BeginWrite());
    const char *values = static_cast<const char *>(a->GetValues());
    const size_t stride = static_cast<size_t>(a->GetStride());
    if (n > 0 && !to)
        return false;
    for (int j = 0; j < n; ++j)
        std::memcpy(to + static_cast<size_t>(j) * stride, values + static_cast<size_t>(from[j]) * stride,
                    stride);
    gathered.SetFlags(a->GetFlags() &
                      ~(LcOgEntityMeshArray::eEXTERNAL | LcOgEntityMeshArray::eWRITABLE_SHARED));
    *a = gathered;
    return true;
}

} // namespace

// The groups of GenerateNormal3f, each made one vertex where its members
// also agree on every other per-vertex value. A vertex whose normal is not a
// number stays on its own, since it equals no other vertex (not even one of
// the same values) when vertices are compared. Members are compared with the
// last few vertices of their group only, so a crowded point costs linear time;
// a member left unshared is still a vertex of the same values.
void LcOgTriMeshAlg::GenerateSharedNormal3f(double creaseAngle)
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh || mesh->GetNumTris() == 0)
        return;
    std::vector<LcOgEntityMeshArray *> others;
    int numVertices = mesh->GetVertexCapacity();
    int numTris = mesh->GetTriCapacity();
    if (!OtherVertexArrays(mesh, LcOgEntityMesh::eNORMAL3F, &others) || !mesh->BeginWriteTCorners() ||
        mesh->GetVIndexArray()->GetSize() < numVertices || mesh->GetVIndexArray()->IsReadOnly()) {
        GenerateNormal3f(creaseAngle);
        return;
    }
    // Triangle normals the mesh holds for every triangle are read; otherwise
    // each is computed again where the walk needs it, instead of holding 24
    // bytes a triangle for the walk.
    const LcLUnitVec3f *tnormal = mesh->GetTNormal();
    if (mesh->GetArray(LcOgEntityMesh::eTNORMAL)->GetSize() < numTris)
        tnormal = nullptr;
    const LcLPos3f *points = mesh->GetPoint3f();
    LcOgEntityMeshArray *normalArray = mesh->GetArray(LcOgEntityMesh::eNORMAL3F);
    normalArray->Release();
    // Room for about one vertex a point to begin with, as a smooth surface
    // needs, grown by half when a point has several groups.
    int capacity = mesh->GetPointCapacity() > 0 ? mesh->GetPointCapacity() : 1;
    LcLUnitVec3f *normals = SizeArray<LcLUnitVec3f>(mesh, LcOgEntityMesh::eNORMAL3F, capacity);
    if (!normals || !points)
        return;
    // Each old vertex's new one; -2 while its group is being walked.
    std::vector<int> shared(static_cast<size_t>(numVertices), -1);
    // Each new vertex's first old one, whose values it takes.
    std::vector<int> from;
    from.reserve(static_cast<size_t>(capacity));
    bool ok = true;
    const int kCompared = 8;
    auto sameValues = [&](int v, int w) {
        for (const LcOgEntityMeshArray *a : others)
            if (std::memcmp(a->Get(v), a->Get(w), static_cast<size_t>(a->GetStride())) != 0 ||
                (a->GetEqualFunc() && !a->GetEqualFunc()(a->Get(v), a->Get(w))))
                return false;
        return true;
    };
    auto add = [&](int v, const LcLUnitVec3f &n) {
        int id = static_cast<int>(from.size());
        if (id == capacity) {
            capacity += capacity / 2 + 1;
            normals = static_cast<LcLUnitVec3f *>(normalArray->Resize(capacity) ? normalArray->BeginWrite()
                                                                                : nullptr);
            if (!normals) {
                ok = false;
                return id;
            }
        }
        normals[id] = n;
        from.push_back(v);
        return id;
    };
    ForEachNormalGroup(
        mesh, [&](int t) { return tnormal ? tnormal[t] : TriNormal(mesh, points, t); }, std::cos(creaseAngle),
        [&](int v) { return shared[v] != -1; }, [&](int v) { shared[v] = -2; },
        [&](const std::vector<int> &members, const LcLVec3f &mean) {
            if (!ok)
                return;
            LcLUnitVec3f n;
            n.SetUnitValue(mean);
            const bool number = n[0] == n[0] && n[1] == n[1] && n[2] == n[2];
            const int first = static_cast<int>(from.size());
            for (int w : members) {
                int id = -1;
                const int last = static_cast<int>(from.size());
                for (int j = last - 1; number && j >= first && j >= last - kCompared && id < 0; --j)
                    if (sameValues(from[j], w))
                        id = j;
                shared[w] = id >= 0 ? id : add(w, n);
            }
        });
    // Vertices of triangles off the point lists (freed ones) keep their own
    // vertex, with a zero normal as nothing was computed for them.
    LcOgTriMesh::TCorners *corners = mesh->BeginWriteTCorners();
    for (int t = 0; ok && t < numTris; ++t)
        for (int c = 0; c < 3 && ok; ++c) {
            int v = corners[t][c];
            if (v >= 0 && v < numVertices && shared[v] < 0)
                shared[v] = add(v, LcLUnitVec3f(0.0, 0.0, 0.0));
        }
    if (!ok || !normalArray->Resize(static_cast<int>(from.size()))) {
        normalArray->Release();
        return;
    }
    // The vertex arrays are gathered apart and only then put in place, so a
    // shortage of memory leaves the vertices as they were (without normals).
    others.push_back(mesh->GetVIndexArray());
    std::vector<LcOgEntityMeshArray> gathered(others.size());
    for (size_t i = 0; i < others.size(); ++i) {
        gathered[i] = *others[i];
        if (!GatherArray(&gathered[i], from)) {
            normalArray->Release();
            return;
        }
    }
    for (size_t i = 0; i < others.size(); ++i)
        *others[i] = gathered[i];
    for (int t = 0; t < numTris; ++t)
        for (int c = 0; c < 3; ++c) {
            int v = corners[t][c];
            if (v >= 0 && v < numVertices)
                corners[t][c] = shared[v];
        }
}

void LcOgTriMeshAlg::EliminateDuplicates(int sameOrientation)
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh || !mesh->BeginWriteLists())
        return;
    SetupCallbacks();
    for (int t = mesh->GetFirstTriIndex(); t >= 0; t = NextInList(mesh, t)) {
        const LcOgTriMesh::TCorners &tc = mesh->GetTCorners(t);
        int a = mesh->GetCornerPoint(t, 0);
        int b = mesh->GetCornerPoint(t, 1);
        int c = mesh->GetCornerPoint(t, 2);
        // Deleting a triangle changes neither corners nor vertices.
        const int *corners = mesh->GetECorners();
        const int *vindex = mesh->GetVIndex();
        const int numCorners = mesh->GetEntityCapacity();
        const unsigned numVertices = static_cast<unsigned>(mesh->GetVertexCapacity());
        for (int u = mesh->FirstTriForPt(a); u >= 0;) {
            int cur = u;
            // The first corners of cur holding a, b and c (FindWhichVertex
            // for each), read in one pass over its corners; the next
            // triangle of a's list follows the corner holding a.
            int ca = -1, cb = -1, cc = -1;
            if (cur < numCorners) {
                for (int k = 0; k < 3; ++k) {
                    const unsigned v = static_cast<unsigned>(corners[3 * cur + k]);
                    if (v >= numVertices)
                        continue;
                    const int p = vindex[v];
                    ca = ca < 0 && p == a ? k : ca;
                    cb = cb < 0 && p == b ? k : cb;
                    cc = cc < 0 && p == c ? k : cc;
                }
            }
            u = mesh->IsTriInRange(cur) && ca >= 0 ? mesh->GetTPList()[cur][ca] : -1;
            if (cur == t || !EqualEntityValues(t, cur))
                continue;
            if (cb < 0 || cc < 0)
                continue;
            if (sameOrientation && (cb != (ca + 1) % 3 || cc != (ca + 2) % 3))
                continue;
            const LcOgTriMesh::TCorners &uc = mesh->GetTCorners(cur);
            if (GetEqualVertexCallback() &&
                (!EqualVertexValues(tc[0], uc[ca]) || !EqualVertexValues(tc[1], uc[cb]) ||
                 !EqualVertexValues(tc[2], uc[cc])))
                continue;
            mesh->DeleteTri(cur);
        }
    }
}

// Grows the manifold fragment of the seed through edges with exactly one
// unassigned neighbour, moving its triangles from the active list to *list
// and numbering them frag. With orient, neighbours that run a shared edge the
// same way as the triangle they are reached from are reversed.
//
// Each edge's triangles are walked once: the same walk counts the neighbours
// already in the fragment and finds the unassigned ones, as between the two
// uses only the triangle itself changes its number (and it is never its own
// neighbour), and reversing a neighbour keeps it on its points' lists in the
// same place.
int LcOgTriMeshAlg::FindManifoldFragment(int seed, int *fragIds, int frag, int orient, int matchValues,
                                         int *list)
{
    LcOgTriMesh *mesh = GetMesh();
    std::vector<int> stack;
    stack.reserve(1024);
    stack.push_back(seed);
    while (!stack.empty()) {
        int t = stack.back();
        stack.pop_back();
        if (fragIds[t] == frag)
            continue;
        int count[3] = {0, 0, 0};
        int candidate[3] = {-1, -1, -1};
        int candidates[3] = {0, 0, 0};
        int pt[3];
        for (int k = 0; k < 3; ++k)
            pt[k] = mesh->GetCornerPoint(t, k);
        // Neighbour u across edge e (from corner e to corner e + 1).
        auto across = [&](int e, int u) {
            if (fragIds[u] == frag) {
                ++count[e];
                return;
            }
            if (u == t || fragIds[u] >= 0)
                return;
            if (matchValues) {
                const LcOgTriMesh::TCorners &tc = mesh->GetTCorners(t);
                const LcOgTriMesh::TCorners &uc = mesh->GetTCorners(u);
                if (!EqualVertexValues(tc[e], uc[mesh->FindWhichVertex(u, pt[e])]) ||
                    !EqualVertexValues(tc[LcOgTriMesh::NextVertex(e)],
                                       uc[mesh->FindWhichVertex(u, pt[LcOgTriMesh::NextVertex(e)])]))
                    return;
            }
            candidate[e] = u;
            ++candidates[e];
        };
        // The triangles on an edge are those of either end's list that hold
        // the other end, each once, so corner 0's list gives edges 0 and 2
        // and corner 1's list edge 1: two walks instead of three. The counts
        // do not depend on the order the neighbours come in, and a candidate
        // is only taken when it is the only one.
        mesh->ForEachTriOnEdges(pt[0], pt[1], pt[2], [&](int u, bool holds1, bool holds2) {
            if (holds1)
                across(0, u);
            if (holds2)
                across(2, u);
        });
        if (count[0] >= 2 || count[2] >= 2)
            continue;
        ForEachOnEdge(mesh, pt[1], pt[2], [&](int u) { across(1, u); });
        if (count[1] >= 2)
            continue;
        mesh->RemoveFromActiveList(t);
        mesh->LcOgEntityMesh::AddList(t, list);
        fragIds[t] = frag;
        for (int e = 0; e < 3; ++e) {
            if (count[e] != 0 || candidates[e] != 1)
                continue;
            if (orient) {
                int start = mesh->FindWhichVertex(candidate[e], pt[e]);
                int end = mesh->FindWhichVertex(candidate[e], pt[LcOgTriMesh::NextVertex(e)]);
                if (end == (start + 1) % 3)
                    mesh->ReverseTri(candidate[e]);
            }
            stack.push_back(candidate[e]);
        }
    }
    return 1;
}

int LcOgTriMeshAlg::IsManifoldFragmentSolid(int list, int frag, const int *fragIds) const
{
    const LcOgTriMesh *mesh = GetMesh();
    for (int t = list; t >= 0; t = NextInList(mesh, t)) {
        for (int e = 0; e < 3; ++e) {
            int p1 = mesh->GetCornerPoint(t, e);
            int p2 = mesh->GetCornerPoint(t, LcOgTriMesh::NextVertex(e));
            bool found = false;
            ForEachOnEdge(mesh, p1, p2, [&](int u) { found = found || (u != t && fragIds[u] == frag); });
            if (!found)
                return 0;
        }
    }
    return 1;
}

LcLPos3f LcOgTriMeshAlg::CalcAverage(int list) const
{
    const LcOgTriMesh *mesh = GetMesh();
    const LcLPos3f *points = mesh->GetPoint3f();
    LcLVec3f sum(0.0, 0.0, 0.0);
    int n = 0;
    for (int t = list; t >= 0; t = NextInList(mesh, t)) {
        for (int c = 0; c < 3; ++c)
            sum += points[mesh->GetCornerPoint(t, c)].Vec();
        n += 3;
    }
    if (n)
        sum /= static_cast<double>(n);
    return sum.Pos();
}

double LcOgTriMeshAlg::CalcOrientationVolume(const LcLPos3f &centre, int list) const
{
    const LcOgTriMesh *mesh = GetMesh();
    const LcLPos3f *points = mesh->GetPoint3f();
    double volume = 0.0;
    for (int t = list; t >= 0; t = NextInList(mesh, t)) {
        LcLVec3f a = points[mesh->GetCornerPoint(t, 0)] - centre;
        LcLVec3f b = points[mesh->GetCornerPoint(t, 1)] - centre;
        LcLVec3f c = points[mesh->GetCornerPoint(t, 2)] - centre;
        volume += a.Cross(b).Dot(c);
    }
    return volume;
}

// Turns a fragment outward when it encloses a negative volume about its
// centre.
void LcOgTriMeshAlg::OrientFragment(int list)
{
    LcLPos3f centre = CalcAverage(list);
    if (CalcOrientationVolume(centre, list) < -LcLVec::GetResop()) {
        for (int t = list; t >= 0; t = NextInList(GetMesh(), t))
            GetMesh()->ReverseTri(t);
    }
}

int LcOgTriMeshAlg::GenerateManifoldEFragId(int orient)
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh || !mesh->BeginWriteLists())
        return 0;
    SetupCallbacks();
    int numTris = mesh->GetTriCapacity();
    int *ids = SizeArray<int>(mesh, LcOgEntityMesh::eEFRAGID, numTris);
    if (!ids) {
        mesh->SetNumEFragId(0);
        return 0;
    }
    for (int t = 0; t < numTris; ++t)
        ids[t] = -1;

    int frag = 0;
    int result = -1;
    // Lays a finished fragment (whose seed is its last triangle) in front of
    // the result chain.
    auto chain = [&](int list, int seed) {
        mesh->ConcatActiveList(seed, result);
        result = list;
    };
    bool first = true;
    bool foundClosed = false;
    int closed = -1;
    while (mesh->GetFirstTriIndex() >= 0 && (first || foundClosed)) {
        first = false;
        foundClosed = false;
        int side = -1;
        while (mesh->GetFirstTriIndex() >= 0) {
            int seed = mesh->GetFirstTriIndex();
            int list = -1;
            FindManifoldFragment(seed, ids, frag, orient, 0, &list);
            if (IsManifoldFragmentSolid(list, frag, ids)) {
                foundClosed = true;
                ++frag;
                if (orient)
                    OrientFragment(list);
                chain(list, seed);
            } else if (side < 0 && mesh->GetFirstTriIndex() < 0) {
                // The only open fragment of this round holds every triangle
                // left. Each later growth (a further round, then the last
                // loop) would start again from this seed, with the same
                // number and every other triangle numbered as now, and so
                // repeat each step: which triangles are counted and taken
                // does not depend on windings, the seed is never turned, and
                // a neighbour's winding after it is pushed depends only on
                // the pusher's, so every triangle is walked with the winding
                // it had here and ends with the one it has now. The fragment
                // is finished here as the last loop would finish it.
                closed = frag;
                ++frag;
                if (orient)
                    OrientFragment(list);
                chain(list, seed);
            } else {
                for (int t = list; t >= 0;) {
                    int next = NextInList(mesh, t);
                    ids[t] = INT_MAX;
                    mesh->LcOgEntityMesh::AddList(t, &side);
                    t = next;
                }
            }
        }
        for (int t = side; t >= 0; t = NextInList(mesh, t))
            ids[t] = -1;
        mesh->SetActiveList(side);
    }
    if (closed < 0)
        closed = frag;
    while (mesh->GetFirstTriIndex() >= 0) {
        int seed = mesh->GetFirstTriIndex();
        int list = -1;
        FindManifoldFragment(seed, ids, frag, orient, 0, &list);
        ++frag;
        if (orient)
            OrientFragment(list);
        chain(list, seed);
    }
    mesh->SetActiveList(result);
    mesh->SetNumEFragId(frag);
    return closed;
}

namespace
{

// 0 when the triangle's larger part lies on the positive side of the plane
// (or on it), 1 otherwise; d holds the corners' distances from the plane.
int SideOfTriangle(const LcLPlane3f &plane, const LcLPos3f *const corner[3], const double d[3])
{
    int positive = 0;
    for (int k = 0; k < 3; ++k)
        positive += d[k] >= 0.0;
    if (positive == 3)
        return 0;
    if (positive == 0)
        return 1;
    // The corner alone on its side.
    int lone = 0;
    for (int k = 0; k < 3; ++k) {
        if ((d[k] >= 0.0) == (positive == 1))
            lone = k;
    }
    const LcLPos3f &l = *corner[lone];
    const LcLPos3f &before = *corner[(lone + 2) % 3];
    const LcLPos3f &after = *corner[(lone + 1) % 3];
    // Where the line from the lone corner does not cross the plane, the other
    // corner itself stands in for the crossing.
    auto crossing = [&](const LcLPos3f &other) {
        LcLPos3f x = other;
        double denom = d[lone] - plane.DistanceFromPlane(other);
        if (denom != 0.0)
            x = l + (other - l) * (d[lone] / denom);
        return x;
    };
    LcLPos3f q = crossing(before);
    LcLPos3f r = crossing(after);
    double whole = (l - before).Cross(l - after).Length();
    double part = (l - q).Cross(l - r).Length();
    int loneSide = d[lone] >= 0.0 ? 0 : 1;
    return part <= whole - part ? 1 - loneSide : loneSide;
}

} // namespace

int LcOgTriMeshAlg::GenerateSpatialEFragId(const LcLPlane3f &plane)
{
    LcOgTriMesh *mesh = GetMesh();
    if (!mesh)
        return 0;
    int *ids = SizeArray<int>(mesh, LcOgEntityMesh::eEFRAGID, mesh->GetTriCapacity());
    int count = 0;
    if (ids) {
        // The arrays are read once for the whole walk: only the ids are
        // written in it.
        const LcLPos3f *points = mesh->GetPoint3f();
        const LcOgTriMesh::TCorners *corners = mesh->GetTCorners();
        const int *vindex = mesh->GetVIndex();
        const LcOgEntityMesh::EAList *links = mesh->GetEAList();
        // Each point's distance from the plane, computed once for all the
        // triangles that share the point: the same value each would compute.
        // Every element is written before it is read: it is not cleared.
        const int numPoints = mesh->GetPointCapacity();
        std::unique_ptr<double[]> distance(new double[static_cast<size_t>(numPoints > 0 ? numPoints : 0)]);
        for (int p = 0; p < numPoints; ++p)
            distance[static_cast<size_t>(p)] = plane.DistanceFromPlane(points[p]);
        for (int t = mesh->GetFirstTriIndex(); t >= 0; t = links[t].next) {
            const LcLPos3f *corner[3];
            double d[3];
            for (int c = 0; c < 3; ++c) {
                const int p = vindex[corners[t][c]];
                corner[c] = &points[p];
                d[c] = distance[static_cast<size_t>(p)];
            }
            ids[t] = SideOfTriangle(plane, corner, d);
            count += ids[t] == 0;
        }
    }
    mesh->SetNumEFragId(2);
    return count;
}
