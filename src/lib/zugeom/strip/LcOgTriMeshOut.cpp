// Triangle strips: link triangles across shareable, consistently oriented
// edges, keep the unemitted triangles in buckets by their number of links,
// and grow strips from cheap starts with a capped look-ahead.
#include "strip/LcOgTriMeshOut.h"

#include <vector>

#include "error/LcUComponent.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"

LcUComponent LcOgTriMeshOut::m_component;

int LcOgTriMeshOut::Initialise()
{
    if (!m_component.Initialise("LcOgTriMeshOut", "zugeom strip/LcOgTriMeshOut.cpp"))
        return 0;
    LcOgTriMeshAlg::Initialise();
    return 1;
}

int LcOgTriMeshOut::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOgTriMeshAlg::Terminate();
    return 1;
}

int LcOgTriMeshOut::IsInitialised()
{
    return m_component.IsInitialised();
}

namespace {

// The look-ahead of the start choice: a walk this long is taken at once, and
// no more than kMaxTries walks are measured per strip.
const int kGoodWalk = 4;
const int kMaxTries = 3;

class Stripper
{
public:
    Stripper(LcOgTriMesh* mesh, LcOgTriMeshOut::VertexCB vertexCB, LcOgTriMeshOut::EndStripCB endCB, void* data)
        : m_mesh(mesh), m_vertex_cb(vertexCB), m_end_cb(endCB), m_data(data)
    {
    }

    void Run();

private:
    int Point(int t, int c) const { return m_points[3 * t + c]; }
    int Class(int t, int c) const { return m_veq[m_corners[t][c]]; }
    int CornerOf(int t, int p) const
    {
        return m_points[3 * t] == p ? 0 : (m_points[3 * t + 1] == p ? 1 : (m_points[3 * t + 2] == p ? 2 : -1));
    }
    int NextOnPoint(int t, int p) const
    {
        int c = CornerOf(t, p);
        return c < 0 ? -1 : m_tplist[t][c];
    }

    void Link(int a, int e);
    int WalkLength(int s, int exit) const;
    void Remove(int t);
    void Emit(int vertex) { m_vertex_cb(vertex, m_data); }

    LcOgTriMesh* m_mesh;
    LcOgTriMeshOut::VertexCB m_vertex_cb;
    LcOgTriMeshOut::EndStripCB m_end_cb;
    void* m_data;

    const LcOgTriMesh::TCorners* m_corners = nullptr;
    const LcOgTriMesh::TPList* m_tplist = nullptr;
    const LcOgTriMesh::PTList* m_ptlist = nullptr;
    const int* m_veq = nullptr;
    // Per triangle: its three points, the neighbour across each edge and
    // the neighbour's edge that it is linked through, and its degree.
    std::vector<int> m_points;
    std::vector<int> m_link;
    std::vector<signed char> m_link_edge;
    std::vector<signed char> m_degree;
    int m_bucket[4] = {-1, -1, -1, -1};
};

// Links edge e of a to the first triangle that runs the same two points the
// other way with vertices of the same classes and a free edge there.
void Stripper::Link(int a, int e)
{
    int e1 = (e + 1) % 3;
    int p = Point(a, e);
    int q = Point(a, e1);
    int g = Class(a, e);
    int h = Class(a, e1);
    for (int b = m_ptlist[p]; b >= 0; b = NextOnPoint(b, p)) {
        if (b == a)
            continue;
        int cq = CornerOf(b, q);
        if (cq < 0)
            continue;
        int cp = CornerOf(b, p);
        // b's edge starting at Q must end at P.
        if (cp != (cq + 1) % 3 || Class(b, cp) != g || Class(b, cq) != h)
            continue;
        int f = cq;
        if (m_link[3 * b + f] >= 0)
            continue;
        m_link[3 * a + e] = b;
        m_link_edge[3 * a + e] = static_cast<signed char>(f);
        m_link[3 * b + f] = a;
        m_link_edge[3 * b + f] = static_cast<signed char>(e);
        return;
    }
}

// The number of triangles a strip from s leaving through exit would have
// (capped at the good-walk length), without emitting anything.
int Stripper::WalkLength(int s, int exit) const
{
    int count = 1;
    int a = s;
    int x = exit;
    for (int k = 0; count < kGoodWalk; ++k) {
        int b = m_link[3 * a + x];
        if (b < 0)
            break;
        int n = m_link_edge[3 * a + x];
        ++count;
        x = (k % 2 == 0) ? (n + 2) % 3 : (n + 1) % 3;
        a = b;
    }
    return count;
}

// Takes an emitted triangle out of its bucket onto the mesh's active list
// and cuts its links, lowering its neighbours' degrees.
void Stripper::Remove(int t)
{
    m_mesh->RemoveList(t, &m_bucket[m_degree[t]]);
    m_mesh->ReturnToActiveList(t);
    for (int e = 0; e < 3; ++e) {
        int u = m_link[3 * t + e];
        if (u < 0)
            continue;
        int f = m_link_edge[3 * t + e];
        m_link[3 * u + f] = -1;
        m_mesh->RemoveList(u, &m_bucket[m_degree[u]]);
        --m_degree[u];
        m_mesh->AddList(u, &m_bucket[m_degree[u]]);
        m_link[3 * t + e] = -1;
    }
    m_degree[t] = 0;
}

void Stripper::Run()
{
    int capacity = m_mesh->GetTriCapacity();
    m_corners = m_mesh->GetTCorners();
    m_tplist = m_mesh->GetTPList();
    m_ptlist = m_mesh->GetPTList();
    m_veq = m_mesh->GetVEqualId();
    if (!m_corners || !m_tplist || !m_ptlist || !m_veq || capacity <= 0)
        return;
    m_points.assign(3 * static_cast<size_t>(capacity), -1);
    m_link.assign(3 * static_cast<size_t>(capacity), -1);
    m_link_edge.assign(3 * static_cast<size_t>(capacity), -1);
    m_degree.assign(static_cast<size_t>(capacity), 0);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(m_mesh->GetNumTris()));
    for (int t = m_mesh->GetFirstTriIndex(); t >= 0; t = m_mesh->GetEAList()[t].next) {
        order.push_back(t);
        for (int c = 0; c < 3; ++c)
            m_points[3 * t + c] = m_mesh->GetCornerPoint(t, c);
    }
    for (int a : order) {
        for (int e = 0; e < 3; ++e) {
            if (m_link[3 * a + e] < 0)
                Link(a, e);
        }
    }
    m_mesh->SetActiveList(-1);
    for (int t : order) {
        int d = (m_link[3 * t] >= 0) + (m_link[3 * t + 1] >= 0) + (m_link[3 * t + 2] >= 0);
        m_degree[t] = static_cast<signed char>(d);
        m_mesh->AddList(t, &m_bucket[d]);
    }

    const LcOgEntityMesh::EAList* links = m_mesh->GetEAList();
    for (;;) {
        int start = -1;
        int exit = -1;
        if (m_bucket[0] >= 0) {
            start = m_bucket[0];
        } else {
            int bestLength = 0;
            int tries = 0;
            for (int d = 1; d <= 3 && tries < kMaxTries && bestLength < kGoodWalk; ++d) {
                for (int t = m_bucket[d]; t >= 0 && tries < kMaxTries && bestLength < kGoodWalk;
                     t = links[t].next) {
                    for (int e = 2; e >= 0 && tries < kMaxTries && bestLength < kGoodWalk; --e) {
                        if (m_link[3 * t + e] < 0)
                            continue;
                        int length = WalkLength(t, e);
                        ++tries;
                        if (length > bestLength) {
                            bestLength = length;
                            start = t;
                            exit = e;
                        }
                    }
                }
            }
            if (start < 0)
                break;
        }

        const LcOgTriMesh::TCorners& c = m_corners[start];
        if (exit == 0) {
            Emit(c[2]), Emit(c[0]), Emit(c[1]);
        } else if (exit == 1) {
            Emit(c[0]), Emit(c[1]), Emit(c[2]);
        } else {
            Emit(c[1]), Emit(c[2]), Emit(c[0]);
        }
        int a = start;
        int x = exit;
        for (int k = 0; x >= 0; ++k) {
            int b = m_link[3 * a + x];
            if (b < 0)
                break;
            int n = m_link_edge[3 * a + x];
            Emit(m_corners[b][(n + 2) % 3]);
            int next = (k % 2 == 0) ? (n + 2) % 3 : (n + 1) % 3;
            Remove(a);
            a = b;
            x = next;
        }
        Remove(a);
        if (m_end_cb)
            m_end_cb(m_data);
    }
}

} // namespace

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh* mesh, VertexCB vertexCB, EndStripCB endCB, void* data)
{
    if (!mesh || !vertexCB || !mesh->GetECornersArray()->IsValid() || !mesh->BeginWriteLists())
        return;
    // Classes shorter than the vertex array (left from before the mesh grew)
    // cannot be read for every vertex: the call then makes its own.
    bool ownClasses = !mesh->GetVEqualId() ||
                      mesh->GetArray(LcOgEntityMesh::eVEQUALID)->GetSize() < mesh->GetVertexCapacity();
    int numClasses = mesh->GetNumVEqualId();
    // The caller's own (short) classes are put back afterwards.
    LcOgEntityMeshArray stale;
    if (ownClasses && mesh->GetVEqualId())
        stale = *mesh->GetArray(LcOgEntityMesh::eVEQUALID);
    if (ownClasses) {
        LcOgTriMeshAlg alg(mesh);
        alg.GenerateVEqualId();
    }
    Stripper(mesh, vertexCB, endCB, data).Run();
    if (ownClasses) {
        if (stale.IsValid())
            *mesh->GetArray(LcOgEntityMesh::eVEQUALID) = stale;
        else
            mesh->GetArray(LcOgEntityMesh::eVEQUALID)->Release();
        mesh->SetNumVEqualId(numClasses);
    }
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh& mesh, VertexCB vertexCB, EndStripCB endCB, void* data)
{
    LcOgTriMesh copy(mesh);
    GenerateTriStrips(&copy, vertexCB, endCB, data);
}
