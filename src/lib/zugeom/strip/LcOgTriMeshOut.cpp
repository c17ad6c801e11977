// Triangle strips: link triangles across shareable, consistently oriented
// edges, keep the unemitted triangles in buckets by their number of links,
// and grow strips from cheap starts with a capped look-ahead.
//
// Nothing is allocated per triangle and nothing is called per vertex: one
// small record per triangle holds its links, the buckets are stacks, and
// strips are written to arrays that the callback forms replay.
//
// The neighbour across an edge P->Q is a triangle that runs Q->P. A table
// of the triangles at each point, laid out point by point, finds the
// triangles running Q->P by scanning a few adjacent entries. When there is
// one, it is the only candidate, so the order in which the mesh's point
// list would offer candidates cannot matter; only edges that several
// triangles run the same way walk the point list, so every mesh gets
// exactly the links of the first-candidate rule.
#include "strip/LcOgTriMeshOut.h"

#include <cstdint>
#include <memory>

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
// The table of point uses names a triangle corner as 3 * triangle + corner
// in 32 bits; meshes with more triangles than this link every edge through
// the point lists instead.
const int kMaxTableTris = 0x55555555;

inline int Next3(int i)
{
    return i == 2 ? 0 : i + 1;
}
inline int Prev3(int i)
{
    return i == 0 ? 2 : i - 1;
}

class Stripper
{
public:
    Stripper(LcOgTriMesh* mesh, std::vector<int>& vertices, std::vector<int>& lengths)
        : m_mesh(mesh), m_vertices(vertices), m_lengths(lengths)
    {
    }

    // Strips the active triangles. In place, the bucket lists use the mesh's
    // entity links (which must be writable) and the emitted triangles go
    // back on its active list, in the reverse of the emission order;
    // otherwise the mesh is only read.
    void Run(bool inPlace);

private:
    // Per triangle: the neighbour across each edge (-1 for none), that
    // neighbour's edge back, and the number of links (-1 once emitted).
    struct Links
    {
        int m_link[3];
        signed char m_edge[3];
        signed char m_degree;
    };
    // One triangle at a point: its corner there (3 * triangle + corner) and
    // the point at the corner before. A triangle running the edge Q->P
    // shows up at P with `prev` Q.
    struct Use
    {
        uint32_t m_corner;
        int m_prev;
    };

    bool Gather();
    bool IsLinkable(int t) const { return t >= 0 && t < m_capacity && TestBit(m_linkable, t); }
    static bool TestBit(const std::vector<uint64_t>& bits, int t)
    {
        return (bits[static_cast<size_t>(t) >> 6] >> (t & 63)) & 1;
    }
    static void SetBit(std::vector<uint64_t>& bits, int t) { bits[static_cast<size_t>(t) >> 6] |= uint64_t(1) << (t & 63); }
    int Point(int t, int c) const { return m_vindex[m_corners[t][c]]; }
    int Class(int t, int c) const { return m_veq[m_corners[t][c]]; }
    void LinkAll();
    void BuildUses();
    void Link(int a, int e, const int* pt, const int* cls);
    void LinkByListWalk(int a, int e);
    void Connect(int a, int e, int b, int f);
    void FillBuckets();
    void EmitStrips();
    int WalkLength(int s, int exit) const;
    int ChooseStart(int* exit);
    void Bucket(int t) { m_bucket[m_links[t].m_degree].push_back(t); }
    void Remove(int t);

    LcOgTriMesh* m_mesh;
    std::vector<int>& m_vertices;
    std::vector<int>& m_lengths;

    const LcOgTriMesh::TCorners* m_corners = nullptr;
    const int* m_vindex = nullptr;
    const int* m_veq = nullptr;
    const LcOgTriMesh::TPList* m_tplist = nullptr;
    const LcOgTriMesh::PTList* m_ptlist = nullptr;
    int m_capacity = 0;
    // The head and length of the active list as gathered; later walks of the
    // list stop after as many steps.
    int m_first_tri = -1;
    size_t m_count = 0;
    // One bit per triangle: on the active list; and also with every vertex
    // and point in range and in the point lists' range. Only linkable
    // triangles are linked; the others come out as strips of their own.
    std::vector<uint64_t> m_gathered;
    std::vector<uint64_t> m_linkable;
    std::unique_ptr<Links[]> m_links;
    // Uses of point p are m_uses[m_first[p]] .. m_uses[m_first[p + 1] - 1];
    // the table is made only while links are found.
    size_t m_num_points = 0;
    std::unique_ptr<uint32_t[]> m_first;
    std::unique_ptr<Use[]> m_uses;
    // The buckets of degree 0 to 3 as stacks, head at the back. A triangle
    // that leaves a bucket stays in its stack until a scan meets it; since
    // degrees only fall, a triangle enters each bucket once, so an entry
    // is current exactly when the triangle's degree is the bucket's. The
    // current entries, read from the back, are the bucket in list order.
    std::vector<int> m_bucket[4];
    // In place: the mesh's entity links, on which the emitted triangles are
    // pushed to form its new active list.
    LcOgEntityMesh::EAList* m_lists = nullptr;
    int m_active_head = -1;
};

// Reads the active list, marks its triangles and clears their links. False
// when the mesh has nothing to strip.
bool Stripper::Gather()
{
    m_corners = m_mesh->GetTCorners();
    m_vindex = m_mesh->GetVIndex();
    m_veq = m_mesh->GetVEqualId();
    m_tplist = m_mesh->GetTPList();
    m_ptlist = m_mesh->GetPTList();
    m_capacity = m_mesh->GetTriCapacity();
    const LcOgEntityMesh::EAList* lists = m_mesh->GetEAList();
    if (!m_corners || !m_vindex || !m_veq || !m_tplist || !m_ptlist || !lists || m_capacity <= 0 ||
        m_mesh->GetEAListArray()->GetSize() < m_capacity)
        return false;

    int numVertices = m_mesh->GetVertexCapacity();
    // The uses of each point are counted here for the table of uses.
    if (m_capacity <= kMaxTableTris) {
        while (m_mesh->IsPointInRange(static_cast<int>(m_num_points)))
            ++m_num_points;
        m_first.reset(new uint32_t[m_num_points + 1]());
    }
    uint32_t* count = m_first ? m_first.get() + 1 : nullptr;
    size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    m_gathered.assign(words, 0);
    m_linkable.assign(words, 0);
    m_links.reset(new Links[static_cast<size_t>(m_capacity)]);
    m_first_tri = m_mesh->GetFirstTriIndex();
    // A damaged list that comes back to a triangle ends there.
    for (int t = m_first_tri; t >= 0 && t < m_capacity && !TestBit(m_gathered, t); t = lists[t].next) {
        SetBit(m_gathered, t);
        ++m_count;
        Links& l = m_links[t];
        l.m_link[0] = l.m_link[1] = l.m_link[2] = -1;
        l.m_degree = 0;
        const LcOgTriMesh::TCorners& c = m_corners[t];
        bool ok = m_mesh->IsTriInRange(t);
        for (int k = 0; k < 3 && ok; ++k)
            ok = c[k] >= 0 && c[k] < numVertices && m_mesh->IsPointInRange(m_vindex[c[k]]);
        if (!ok)
            continue;
        SetBit(m_linkable, t);
        if (count) {
            ++count[m_vindex[c[0]]];
            ++count[m_vindex[c[1]]];
            ++count[m_vindex[c[2]]];
        }
    }
    return m_count > 0;
}

void Stripper::Connect(int a, int e, int b, int f)
{
    m_links[a].m_link[e] = b;
    m_links[a].m_edge[e] = static_cast<signed char>(f);
    m_links[b].m_link[f] = a;
    m_links[b].m_edge[f] = static_cast<signed char>(e);
}

// Lists the uses of every point, point by point: a counting sort over the
// linkable triangles in index order, on the counts made by Gather.
void Stripper::BuildUses()
{
    size_t numPoints = m_num_points;
    uint32_t* fill = m_first.get() + 1;
    uint32_t sum = 0;
    for (size_t p = 0; p < numPoints; ++p) {
        uint32_t n = fill[p];
        fill[p] = sum;
        sum += n;
    }
    // fill[p] runs as the next free place of p; it ends as the end of p's
    // uses, which is where p + 1's begin.
    m_uses.reset(new Use[sum > 0 ? sum : 1]);
    for (int t = 0; t < m_capacity; ++t) {
        if (!TestBit(m_linkable, t))
            continue;
        const LcOgTriMesh::TCorners& c = m_corners[t];
        int p0 = m_vindex[c[0]], p1 = m_vindex[c[1]], p2 = m_vindex[c[2]];
        uint32_t corner = 3 * static_cast<uint32_t>(t);
        m_uses[fill[p0]++] = Use{corner, p2};
        m_uses[fill[p1]++] = Use{corner + 1, p0};
        m_uses[fill[p2]++] = Use{corner + 2, p1};
    }
}

// Links every edge, for each active triangle in list order and each of its
// edges 0, 1, 2 not linked yet.
void Stripper::LinkAll()
{
    bool table = m_first != nullptr;
    if (table)
        BuildUses();
    const LcOgEntityMesh::EAList* lists = m_mesh->GetEAList();
    size_t steps = 0;
    for (int a = m_first_tri; steps < m_count; a = lists[a].next, ++steps) {
        if (!TestBit(m_linkable, a))
            continue;
        const LcOgTriMesh::TCorners& c = m_corners[a];
        int pt[3] = {m_vindex[c[0]], m_vindex[c[1]], m_vindex[c[2]]};
        int cls[3] = {m_veq[c[0]], m_veq[c[1]], m_veq[c[2]]};
        Links& l = m_links[a];
        for (int e = 0; e < 3; ++e) {
            if (l.m_link[e] >= 0)
                continue;
            if (table)
                Link(a, e, pt, cls);
            else
                LinkByListWalk(a, e);
        }
    }
    m_uses.reset();
    m_first.reset();
}

// Links edge e of a (points pt, classes cls) to the first triangle in the
// list of the edge's start point P that runs the edge the other way, with
// vertices of the same classes and a free edge there. When a single
// triangle runs the edge that way it is the only candidate, found from the
// table of uses, whose order does not matter then; only a choice between
// several walks the list.
void Stripper::Link(int a, int e, const int* pt, const int* cls)
{
    int e1 = Next3(e);
    int q = pt[e1];
    const Use* use = &m_uses[m_first[pt[e]]];
    const Use* end = &m_uses[m_first[pt[e] + 1]];
    uint32_t corner = 0;
    int hits = 0;
    for (; use != end; ++use) {
        bool hit = use->m_prev == q;
        corner = hit ? use->m_corner : corner;
        hits += hit;
    }
    if (hits == 0)
        return;
    if (hits > 1) {
        LinkByListWalk(a, e);
        return;
    }
    int b = static_cast<int>(corner / 3);
    int cp = static_cast<int>(corner % 3);
    int cq = Prev3(cp);
    if (Class(b, cp) == cls[e] && Class(b, cq) == cls[e1] && m_links[b].m_link[cq] < 0)
        Connect(a, e, b, cq);
}

// The same rule by walking the start point's list in the mesh, for edges
// that several triangles run the other way.
void Stripper::LinkByListWalk(int a, int e)
{
    int e1 = Next3(e);
    int p = Point(a, e);
    int q = Point(a, e1);
    int g = Class(a, e);
    int h = Class(a, e1);
    size_t steps = 0;
    for (int b = m_ptlist[p]; IsLinkable(b) && steps < m_count; ++steps) {
        int cp = Point(b, 0) == p ? 0 : (Point(b, 1) == p ? 1 : (Point(b, 2) == p ? 2 : -1));
        if (cp < 0)
            return;
        int cq = Prev3(cp);
        if (b != a && Point(b, cq) == q && Class(b, cp) == g && Class(b, cq) == h && m_links[b].m_link[cq] < 0) {
            Connect(a, e, b, cq);
            return;
        }
        b = m_tplist[b][cp];
    }
}

// Sets every triangle's degree and pushes it on the bucket of that degree,
// in active-list order.
void Stripper::FillBuckets()
{
    const LcOgEntityMesh::EAList* active = m_mesh->GetEAList();
    size_t steps = 0;
    for (int t = m_first_tri; steps < m_count; ++steps) {
        int next = active[t].next;
        Links& l = m_links[t];
        int d = 0;
        for (int e = 0; e < 3; ++e)
            d += l.m_link[e] >= 0;
        l.m_degree = static_cast<signed char>(d);
        Bucket(t);
        t = next;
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
        const Links& l = m_links[a];
        int b = l.m_link[x];
        if (b < 0)
            break;
        int n = l.m_edge[x];
        ++count;
        x = (k % 2 == 0) ? Prev3(n) : Next3(n);
        a = b;
    }
    return count;
}

// Takes an emitted triangle out of the buckets (in place, onto the active
// list) and cuts its links, moving each neighbour to the bucket one degree
// lower.
void Stripper::Remove(int t)
{
    if (m_lists) {
        m_lists[t].next = m_active_head;
        m_lists[t].prev = -1;
        if (m_active_head >= 0)
            m_lists[m_active_head].prev = t;
        m_active_head = t;
    }
    Links& lt = m_links[t];
    for (int e = 0; e < 3; ++e) {
        int u = lt.m_link[e];
        if (u < 0)
            continue;
        Links& lu = m_links[u];
        lu.m_link[lt.m_edge[e]] = -1;
        --lu.m_degree;
        Bucket(u);
        lt.m_link[e] = -1;
    }
    lt.m_degree = -1;
}

// The start of the next strip and its exit edge (-1 for none), or -1 when
// every triangle has been emitted. A degree-0 triangle is taken first;
// otherwise the walks from the linked edges of the triangles of the buckets
// of degree 1, 2 and 3, in bucket order, are measured, taking the first
// that reaches kGoodWalk triangles, else the longest of kMaxTries.
// Entries that are no longer current are dropped from the stacks as the
// scan passes them.
int Stripper::ChooseStart(int* exit)
{
    *exit = -1;
    std::vector<int>& zero = m_bucket[0];
    while (!zero.empty() && m_links[zero.back()].m_degree != 0)
        zero.pop_back();
    if (!zero.empty())
        return zero.back();

    int start = -1;
    int bestLength = 0;
    int tries = 0;
    for (int d = 1; d <= 3 && tries < kMaxTries && bestLength < kGoodWalk; ++d) {
        std::vector<int>& bucket = m_bucket[d];
        // The current entries scanned, head first; the stale ones passed
        // between them are dropped when the stack is rewritten below. Each
        // current entry has a link, so it costs at least one try.
        int kept[kMaxTries];
        int numKept = 0;
        size_t i = bucket.size();
        while (i > 0 && tries < kMaxTries && bestLength < kGoodWalk && numKept < kMaxTries) {
            int t = bucket[--i];
            if (m_links[t].m_degree != d)
                continue;
            kept[numKept++] = t;
            for (int e = 2; e >= 0 && tries < kMaxTries && bestLength < kGoodWalk; --e) {
                if (m_links[t].m_link[e] < 0)
                    continue;
                int length = WalkLength(t, e);
                ++tries;
                if (length > bestLength) {
                    bestLength = length;
                    start = t;
                    *exit = e;
                }
            }
        }
        bucket.resize(i);
        while (numKept > 0)
            bucket.push_back(kept[--numKept]);
    }
    return start;
}

void Stripper::EmitStrips()
{
    m_vertices.reserve(m_count + 2);
    for (;;) {
        int exit = -1;
        int start = ChooseStart(&exit);
        if (start < 0)
            break;
        size_t first = m_vertices.size();
        const LcOgTriMesh::TCorners& c = m_corners[start];
        if (exit == 0)
            m_vertices.insert(m_vertices.end(), {c[2], c[0], c[1]});
        else if (exit == 1)
            m_vertices.insert(m_vertices.end(), {c[0], c[1], c[2]});
        else
            m_vertices.insert(m_vertices.end(), {c[1], c[2], c[0]});
        int a = start;
        int x = exit;
        for (int k = 0; x >= 0; ++k) {
            const Links& la = m_links[a];
            int b = la.m_link[x];
            if (b < 0)
                break;
            int n = la.m_edge[x];
            m_vertices.push_back(m_corners[b][Prev3(n)]);
            int next = (k % 2 == 0) ? Prev3(n) : Next3(n);
            Remove(a);
            a = b;
            x = next;
        }
        Remove(a);
        m_lengths.push_back(static_cast<int>(m_vertices.size() - first));
    }
}

void Stripper::Run(bool inPlace)
{
    if (!Gather())
        return;
    LinkAll();

    FillBuckets();
    if (inPlace) {
        m_lists = static_cast<LcOgEntityMesh::EAList*>(m_mesh->GetEAListArray()->BeginWrite());
        if (!m_lists)
            return;
    }
    EmitStrips();
    if (inPlace)
        m_mesh->SetActiveList(m_active_head);
}

// Makes the vertex classes the strips need when the mesh has none (or has
// fewer than its vertices), runs `strip`, and puts the mesh's own back.
template <class F>
void WithClasses(LcOgTriMesh* mesh, F strip)
{
    bool ownClasses = !mesh->GetVEqualId() ||
                      mesh->GetArray(LcOgEntityMesh::eVEQUALID)->GetSize() < mesh->GetVertexCapacity();
    int numClasses = mesh->GetNumVEqualId();
    LcOgEntityMeshArray stale;
    if (ownClasses && mesh->GetVEqualId())
        stale = *mesh->GetArray(LcOgEntityMesh::eVEQUALID);
    if (ownClasses) {
        LcOgTriMeshAlg alg(mesh);
        alg.GenerateVEqualId();
    }
    strip();
    if (ownClasses) {
        if (stale.IsValid())
            *mesh->GetArray(LcOgEntityMesh::eVEQUALID) = stale;
        else
            mesh->GetArray(LcOgEntityMesh::eVEQUALID)->Release();
        mesh->SetNumVEqualId(numClasses);
    }
}

// Hands strips kept in arrays to the callbacks.
void Replay(const std::vector<int>& vertices, const std::vector<int>& lengths, LcOgTriMeshOut::VertexCB vertexCB,
            LcOgTriMeshOut::EndStripCB endCB, void* data)
{
    size_t i = 0;
    for (int n : lengths) {
        for (size_t end = i + static_cast<size_t>(n); i < end; ++i)
            vertexCB(vertices[i], data);
        if (endCB)
            endCB(data);
    }
}

} // namespace

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh* mesh, std::vector<int>& vertices, std::vector<int>& lengths)
{
    vertices.clear();
    lengths.clear();
    // The active list is rebuilt at the end, so its links must be writable.
    if (!mesh || !mesh->GetECornersArray()->IsValid() || !mesh->GetEAListArray()->BeginWrite())
        return;
    WithClasses(mesh, [&] { Stripper(mesh, vertices, lengths).Run(true); });
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh& mesh, std::vector<int>& vertices, std::vector<int>& lengths)
{
    vertices.clear();
    lengths.clear();
    if (!mesh.GetECornersArray()->IsValid())
        return;
    // The copy shares every array; it is only read, unless it has to make
    // its own vertex classes.
    LcOgTriMesh copy(mesh);
    WithClasses(&copy, [&] { Stripper(&copy, vertices, lengths).Run(false); });
}

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh* mesh, VertexCB vertexCB, EndStripCB endCB, void* data)
{
    if (!vertexCB)
        return;
    std::vector<int> vertices;
    std::vector<int> lengths;
    GenerateTriStrips(mesh, vertices, lengths);
    Replay(vertices, lengths, vertexCB, endCB, data);
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh& mesh, VertexCB vertexCB, EndStripCB endCB, void* data)
{
    if (!vertexCB)
        return;
    std::vector<int> vertices;
    std::vector<int> lengths;
    GenerateTriStrips(mesh, vertices, lengths);
    Replay(vertices, lengths, vertexCB, endCB, data);
}
