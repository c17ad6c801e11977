// Triangle strips: link triangles across shareable, consistently oriented
// edges, keep the unemitted triangles in buckets by their number of links,
// and grow strips from cheap starts with a capped look-ahead.
//
// Nothing is allocated per triangle and nothing is called per vertex: one
// small record per triangle holds its links, the buckets are stacks, and
// strips are written to arrays that the callback forms replay. The working
// arrays stay with the calling thread for its next call, so a run of calls
// does not fault in fresh pages each time.
//
// The neighbour across an edge P->Q is a triangle that runs Q->P. The edges
// are listed at their smaller points by a counting sort, so the two
// triangles that run an edge opposite ways meet in a few adjacent entries.
// When one triangle runs each way, each is the other's only candidate and
// the order in which the mesh's point lists would offer candidates cannot
// matter; only edges that several triangles run one way walk the point
// lists, in list order, so every mesh gets exactly the links of the
// first-candidate rule.
#include "strip/LcOgTriMeshOut.h"

#include <algorithm>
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

namespace
{

// The look-ahead of the start choice: a walk this long is taken at once, and
// no more than kMaxTries walks are measured per strip.
const int kGoodWalk = 4;
const int kMaxTries = 3;
// The table of edges names a triangle edge as 3 * triangle + edge
// in 32 bits; meshes with more triangles than this link every edge through
// the point lists instead.
const int kMaxTableTris = 0x55555555;
// An edge that triangles run both ways, more than one of them the same way:
// it is linked by walking its start point's list once every other edge is
// linked. It counts as unlinked everywhere.
const int kCrowded = -2;
// Working arrays larger than this (in bytes) are freed after the call;
// smaller ones are kept for the thread's next call, which then finds them
// mapped instead of faulting in fresh pages.
const size_t kKeptScratch = size_t(96) << 20;

inline int Next3(int i)
{
    return i == 2 ? 0 : i + 1;
}
inline int Prev3(int i)
{
    return i == 0 ? 2 : i - 1;
}

// Per triangle: the neighbour across each edge (-1 or kCrowded for none)
// and that neighbour's edge back. A link to an emitted triangle is left in
// place and counts as none.
struct Links
{
    int m_link[3];
    signed char m_edge[3];
};
// An edge of a triangle, listed at the smaller of its two points: the edge
// (3 * triangle + edge) and the larger point.
struct EdgeUse
{
    uint32_t m_edge;
    int m_other;
};

// An array that keeps its storage between calls and does not initialise it.
template <class T>
class ScratchArray
{
public:
    T *Get(size_t n)
    {
        if (n > m_size) {
            Release();
            m_data.reset(new T[n]);
            m_size = n;
        }
        return m_data.get();
    }
    size_t Bytes() const { return m_size * sizeof(T); }
    void Release()
    {
        m_data.reset();
        m_size = 0;
    }

private:
    std::unique_ptr<T[]> m_data;
    size_t m_size = 0;
};

// The working arrays of one thread's calls.
struct Scratch
{
    ScratchArray<uint64_t> m_bits;
    ScratchArray<Links> m_links;
    ScratchArray<signed char> m_degree;
    ScratchArray<int> m_classes;
    ScratchArray<int> m_order;
    ScratchArray<uint32_t> m_first;
    ScratchArray<EdgeUse> m_uses;
    ScratchArray<int> m_buckets;

    void Trim()
    {
        size_t bytes = m_bits.Bytes() + m_links.Bytes() + m_degree.Bytes() + m_classes.Bytes() +
                       m_order.Bytes() + m_first.Bytes() + m_uses.Bytes() + m_buckets.Bytes();
        if (bytes <= kKeptScratch)
            return;
        m_bits.Release();
        m_links.Release();
        m_degree.Release();
        m_classes.Release();
        m_order.Release();
        m_first.Release();
        m_uses.Release();
        m_buckets.Release();
    }
};

class Stripper
{
public:
    Stripper(LcOgTriMesh *mesh, Scratch &scratch, std::vector<int> &vertices, std::vector<int> &lengths)
        : m_mesh(mesh), m_scratch(scratch), m_vertices(vertices), m_lengths(lengths)
    {}

    // Strips the active triangles. In place, the emitted triangles go back
    // on the mesh's active list, in the reverse of the emission order, and
    // the mesh's entity links must be writable; otherwise the mesh is only
    // read.
    void Run(bool inPlace);

private:
    bool Gather();
    bool IsLinkable(int t) const { return t >= 0 && t < m_capacity && TestBit(m_linkable, t); }
    static bool TestBit(const uint64_t *bits, int t)
    {
        return (bits[static_cast<size_t>(t) >> 6] >> (t & 63)) & 1;
    }
    static void SetBit(uint64_t *bits, int t)
    {
        bits[static_cast<size_t>(t) >> 6] |= uint64_t(1) << (t & 63);
    }
    // The vertex at a corner; without a look-up when every triangle has its
    // own three vertices in order, as the mesh builder makes them, so a
    // strip step reads nothing but the next triangle's links.
    int Vertex(int t, int c) const { return m_own_vertices ? 3 * t + c : m_corners[t][c]; }
    int Point(int t, int c) const { return m_vindex[m_corners[t][c]]; }
    int Class(int t, int c) const { return m_veq[m_corners[t][c]]; }
    void LinkAll();
    void BuildUses();
    // The list of an edge from one point to another: at the smaller point,
    // the first half for edges running away from it, the second for edges
    // running towards it.
    static size_t ListOf(int from, int to)
    {
        return from < to ? 2 * static_cast<size_t>(from) : 2 * static_cast<size_t>(to) + 1;
    }
    void AddEdge(uint32_t *fill, uint32_t edge, int from, int to)
    {
        m_uses[fill[ListOf(from, to)]++] = EdgeUse{edge, from < to ? to : from};
    }
    void LinkAtPoints();
    void LinkByListWalk(int a, int e);
    void Connect(int a, int e, int b, int f);
    void FillBuckets();
    void EmitStrips();
    int WalkLength(int s, int exit) const;
    int ChooseStart(int *exit);
    // A link to a triangle not emitted yet.
    bool IsLive(int b) const { return b >= 0 && m_degree[b] >= 0; }
    void Remove(int t);

    LcOgTriMesh *m_mesh;
    Scratch &m_scratch;
    std::vector<int> &m_vertices;
    std::vector<int> &m_lengths;

    const LcOgTriMesh::TCorners *m_corners = nullptr;
    const int *m_vindex = nullptr;
    const int *m_veq = nullptr;
    const LcOgTriMesh::TPList *m_tplist = nullptr;
    const LcOgTriMesh::PTList *m_ptlist = nullptr;
    int m_capacity = 0;
    // Every gathered triangle t has the vertices 3t, 3t + 1, 3t + 2.
    bool m_own_vertices = true;
    // The active list as gathered: m_order[0 .. m_count - 1].
    int *m_order = nullptr;
    size_t m_count = 0;
    // One bit per triangle: on the active list; and also with every vertex
    // and point in range and in the point lists' range. Only linkable
    // triangles are linked; the others come out as strips of their own.
    uint64_t *m_gathered = nullptr;
    uint64_t *m_linkable = nullptr;
    // Set for triangles with a crowded edge.
    uint64_t *m_crowded = nullptr;
    bool m_any_crowded = false;
    Links *m_links = nullptr;
    // Per triangle: the number of links to triangles not emitted yet, -1
    // once emitted. Kept apart from the links, it stays in the cache while
    // the buckets are scanned and strips are walked.
    signed char *m_degree = nullptr;
    // The vertex classes of the linkable triangles' corners, at
    // 3 * triangle + corner.
    const int *m_classes = nullptr;
    // The edges listed at point p, running away from p, are m_uses[m_first[2p]]
    // up to m_uses[m_first[2p + 1]]; those running towards p follow, up to
    // m_uses[m_first[2p + 2]].
    // there is no table for meshes too large for its corner numbers.
    size_t m_num_points = 0;
    uint32_t *m_first = nullptr;
    EdgeUse *m_uses = nullptr;
    // The buckets of degree 0 to 3 as stacks, head at the back. A triangle
    // that leaves a bucket stays in its stack until a scan meets it; since
    // degrees only fall, a triangle enters each bucket once, so an entry
    // is current exactly when the triangle's degree is the bucket's. The
    // current entries, read from the back, are the bucket in list order.
    int *m_bucket[4] = {};
    size_t m_bucket_size[4] = {};
    // In place: the mesh's entity links, on which the emitted triangles are
    // pushed to form its new active list.
    LcOgEntityMesh::EAList *m_lists = nullptr;
    int m_active_head = -1;
};

// Reads the active list, marks its triangles, clears their links and counts
// the uses of every point. False when the mesh has nothing to strip.
bool Stripper::Gather()
{
    m_corners = m_mesh->GetTCorners();
    m_vindex = m_mesh->GetVIndex();
    m_veq = m_mesh->GetVEqualId();
    m_tplist = m_mesh->GetTPList();
    m_ptlist = m_mesh->GetPTList();
    m_capacity = m_mesh->GetTriCapacity();
    const LcOgEntityMesh::EAList *lists = m_mesh->GetEAList();
    if (!m_corners || !m_vindex || !m_veq || !m_tplist || !m_ptlist || !lists || m_capacity <= 0 ||
        m_mesh->GetEAListArray()->GetSize() < m_capacity)
        return false;

    int numVertices = m_mesh->GetVertexCapacity();
    // The size of the point lists' range, found by halving.
    int numPoints = 0;
    for (int step = 1 << 30; step > 0; step >>= 1)
        if (m_mesh->IsPointInRange(numPoints + step - 1))
            numPoints += step;
    uint32_t *count = nullptr;
    if (m_capacity <= kMaxTableTris) {
        m_num_points = static_cast<size_t>(numPoints > 0 ? numPoints : 0);
        m_first = m_scratch.m_first.Get(2 * m_num_points + 1);
        std::fill(m_first, m_first + 2 * m_num_points + 1, 0u);
        count = m_first + 1;
    }
    size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    m_gathered = m_scratch.m_bits.Get(3 * words);
    m_linkable = m_gathered + words;
    m_crowded = m_linkable + words;
    std::fill(m_gathered, m_gathered + 3 * words, uint64_t(0));
    m_links = m_scratch.m_links.Get(static_cast<size_t>(m_capacity));
    m_degree = m_scratch.m_degree.Get(static_cast<size_t>(m_capacity));
    m_order = m_scratch.m_order.Get(static_cast<size_t>(m_capacity));
    // A damaged list that comes back to a triangle ends there.
    for (int u = m_mesh->GetFirstTriIndex(); u >= 0 && u < m_capacity && !TestBit(m_gathered, u);) {
        // The list usually runs down by one (as the mesh builds it). Taking
        // that guess and checking it lets the processor go on to the next
        // triangle without waiting for the link to be read.
        int next = lists[u].next;
        int guess = u - 1;
        if (next == guess)
            asm("" : "+r"(guess));
        else
            guess = next;
        SetBit(m_gathered, u);
        m_order[m_count++] = u;
        Links &l = m_links[u];
        l.m_link[0] = l.m_link[1] = l.m_link[2] = -1;
        m_degree[u] = 0;
        const LcOgTriMesh::TCorners &c = m_corners[u];
        int64_t v = 3 * static_cast<int64_t>(u);
        m_own_vertices = m_own_vertices && c[0] == v && c[1] == v + 1 && c[2] == v + 2;
        if (c[0] < 0 || c[0] >= numVertices || c[1] < 0 || c[1] >= numVertices || c[2] < 0 ||
            c[2] >= numVertices || !m_mesh->IsTriInRange(u)) {
            u = guess;
            continue;
        }
        int p0 = m_vindex[c[0]], p1 = m_vindex[c[1]], p2 = m_vindex[c[2]];
        if (static_cast<unsigned>(p0) >= static_cast<unsigned>(numPoints) ||
            static_cast<unsigned>(p1) >= static_cast<unsigned>(numPoints) ||
            static_cast<unsigned>(p2) >= static_cast<unsigned>(numPoints)) {
            u = guess;
            continue;
        }
        SetBit(m_linkable, u);
        if (count) {
            ++count[ListOf(p0, p1)];
            ++count[ListOf(p1, p2)];
            ++count[ListOf(p2, p0)];
        }
        u = guess;
    }
    return m_count > 0;
}
void Stripper::Connect(int a, int e, int b, int f)
{
    m_links[a].m_link[e] = b;
    m_links[a].m_edge[e] = static_cast<signed char>(f);
    m_links[b].m_link[f] = a;
    m_links[b].m_edge[f] = static_cast<signed char>(e);
    ++m_degree[a];
    ++m_degree[b];
}

// Lists the uses of every point, point by point: a counting sort over the
// linkable triangles in index order, on the counts made by Gather.
void Stripper::BuildUses()
{
    size_t numLists = 2 * m_num_points;
    uint32_t *fill = m_first + 1;
    uint32_t sum = 0;
    for (size_t p = 0; p < numLists; ++p) {
        uint32_t n = fill[p];
        fill[p] = sum;
        sum += n;
    }
    // fill[p] runs as the next free place of p; it ends as the end of p's
    // uses, which is where p + 1's begin.
    m_uses = m_scratch.m_uses.Get(sum > 0 ? sum : 1);
    size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    if (m_own_vertices) {
        // Vertex 3t + c is corner c of t: the classes are the mesh's own.
        m_classes = m_veq;
        for (size_t w = 0; w < words; ++w) {
            for (uint64_t bits = m_linkable[w]; bits; bits &= bits - 1) {
                int t = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
                uint32_t edge = 3 * static_cast<uint32_t>(t);
                const int *pt = m_vindex + edge;
                AddEdge(fill, edge, pt[0], pt[1]);
                AddEdge(fill, edge + 1, pt[1], pt[2]);
                AddEdge(fill, edge + 2, pt[2], pt[0]);
            }
        }
        return;
    }
    int *classes = m_scratch.m_classes.Get(3 * static_cast<size_t>(m_capacity));
    m_classes = classes;
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = m_linkable[w]; bits; bits &= bits - 1) {
            int t = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
            const LcOgTriMesh::TCorners &c = m_corners[t];
            int p0 = m_vindex[c[0]], p1 = m_vindex[c[1]], p2 = m_vindex[c[2]];
            uint32_t edge = 3 * static_cast<uint32_t>(t);
            classes[edge] = m_veq[c[0]];
            classes[edge + 1] = m_veq[c[1]];
            classes[edge + 2] = m_veq[c[2]];
            AddEdge(fill, edge, p0, p1);
            AddEdge(fill, edge + 1, p1, p2);
            AddEdge(fill, edge + 2, p2, p0);
        }
    }
}

// Links the edges that exactly one triangle runs each way and marks the
// others that triangles run both ways as crowded.
//
// An edge P->Q of a whose reverse Q->P only b runs, and that no triangle but
// a runs P->Q, has b as its only candidate and is b's only candidate back:
// the link is made exactly when the classes agree, whatever the order in
// which the triangles are visited. Each edge is settled at its smaller
// point P from the edges running away from P; an edge that no triangle
// runs that way has no link to make.
void Stripper::LinkAtPoints()
{
    for (size_t p = 0; p < m_num_points; ++p) {
        const EdgeUse *away = m_uses + m_first[2 * p];
        const EdgeUse *towards = m_uses + m_first[2 * p + 1];
        int numAway = static_cast<int>(towards - away);
        int numTowards = static_cast<int>(m_first[2 * p + 2] - m_first[2 * p + 1]);
        for (int i = 0; i < numAway; ++i) {
            int q = away[i].m_other;
            int opposite = 0, twin = 0;
            for (int j = 0; j < numTowards; ++j) {
                bool hit = towards[j].m_other == q;
                opposite += hit;
                twin = hit ? j : twin;
            }
            if (opposite == 0)
                continue;
            int same = 0;
            for (int j = 0; j < numAway; ++j)
                same += away[j].m_other == q;
            uint32_t ea = away[i].m_edge;
            uint32_t eb = towards[twin].m_edge;
            int a = static_cast<int>(ea / 3), e = static_cast<int>(ea % 3);
            int b = static_cast<int>(eb / 3), f = static_cast<int>(eb % 3);
            // A triangle that runs an edge both ways repeats a point: the
            // list walk passes it over as the rule has it.
            if (same == 1 && opposite == 1 && a != b) {
                const int *ka = m_classes + 3 * static_cast<size_t>(a);
                const int *kb = m_classes + 3 * static_cast<size_t>(b);
                if (ka[e] == kb[Next3(f)] && ka[Next3(e)] == kb[f])
                    Connect(a, e, b, f);
                continue;
            }
            // Crowded: every triangle on the edge waits for the list walk.
            m_any_crowded = true;
            for (const EdgeUse *u = away; u != m_uses + m_first[2 * p + 2]; ++u) {
                if (u->m_other != q)
                    continue;
                int t = static_cast<int>(u->m_edge / 3);
                m_links[t].m_link[u->m_edge % 3] = kCrowded;
                SetBit(m_crowded, t);
            }
        }
    }
}

// Links every edge by the first-candidate rule: for each active triangle in
// list order and each of its edges 0, 1, 2 not linked yet, the first
// triangle in the list of the edge's start point that qualifies. Edges that
// exactly one triangle runs each way do not depend on that order and are
// linked from the table of uses; only crowded edges walk the point lists,
// in list order.
void Stripper::LinkAll()
{
    if (m_first) {
        BuildUses();
        LinkAtPoints();
        if (!m_any_crowded)
            return;
    }
    for (size_t i = 0; i < m_count; ++i) {
        int a = m_order[i];
        if (!TestBit(m_linkable, a) || (m_first && !TestBit(m_crowded, a)))
            continue;
        Links &l = m_links[a];
        for (int e = 0; e < 3; ++e) {
            if (l.m_link[e] == kCrowded || (!m_first && l.m_link[e] < 0))
                LinkByListWalk(a, e);
        }
    }
}

// Edge e of a linked to the first triangle in the list of the edge's start
// point P that runs the edge the other way, with vertices of the same
// classes and a free edge there.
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
        if (b != a && Point(b, cq) == q && Class(b, cp) == g && Class(b, cq) == h &&
            m_links[b].m_link[cq] < 0) {
            Connect(a, e, b, cq);
            return;
        }
        b = m_tplist[b][cp];
    }
}

// Pushes every triangle on the bucket of its degree (counted as the links
// were made), in active-list order.
void Stripper::FillBuckets()
{
    for (int d = 0; d < 4; ++d) {
        m_bucket[d] = m_scratch.m_buckets.Get(4 * m_count) + d * m_count;
        m_bucket_size[d] = 0;
    }
    for (size_t i = 0; i < m_count; ++i) {
        int t = m_order[i];
        int d = m_degree[t];
        m_bucket[d][m_bucket_size[d]++] = t;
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
        const Links &l = m_links[a];
        int b = l.m_link[x];
        if (!IsLive(b))
            break;
        int n = l.m_edge[x];
        ++count;
        x = (k % 2 == 0) ? Prev3(n) : Next3(n);
        a = b;
    }
    return count;
}

// Takes an emitted triangle out of the buckets (in place, onto the active
// list) and moves each neighbour not emitted yet to the bucket one degree
// lower. The neighbours' links back stay; its degree of -1 cuts them.
void Stripper::Remove(int t)
{
    if (m_lists) {
        m_lists[t].next = m_active_head;
        m_lists[t].prev = -1;
        if (m_active_head >= 0)
            m_lists[m_active_head].prev = t;
        m_active_head = t;
    }
    const Links &lt = m_links[t];
    m_degree[t] = -1;
    for (int e = 0; e < 3; ++e) {
        int u = lt.m_link[e];
        if (!IsLive(u))
            continue;
        int d = --m_degree[u];
        m_bucket[d][m_bucket_size[d]++] = u;
    }
}

// The start of the next strip and its exit edge (-1 for none), or -1 when
// every triangle has been emitted. A degree-0 triangle is taken first;
// otherwise the walks from the linked edges of the triangles of the buckets
// of degree 1, 2 and 3, in bucket order, are measured, taking the first
// that reaches kGoodWalk triangles, else the longest of kMaxTries.
// Entries that are no longer current are dropped from the stacks as the
// scan passes them.
int Stripper::ChooseStart(int *exit)
{
    *exit = -1;
    const int *zero = m_bucket[0];
    size_t &numZero = m_bucket_size[0];
    while (numZero > 0 && m_degree[zero[numZero - 1]] != 0)
        --numZero;
    if (numZero > 0)
        return zero[numZero - 1];

    int start = -1;
    int bestLength = 0;
    int tries = 0;
    for (int d = 1; d <= 3 && tries < kMaxTries && bestLength < kGoodWalk; ++d) {
        int *bucket = m_bucket[d];
        // The current entries scanned, head first; the stale ones passed
        // between them are dropped when the stack is rewritten below. Each
        // current entry has a link, so it costs at least one try.
        int kept[kMaxTries];
        int numKept = 0;
        size_t i = m_bucket_size[d];
        while (i > 0 && tries < kMaxTries && bestLength < kGoodWalk && numKept < kMaxTries) {
            int t = bucket[--i];
            if (m_degree[t] != d)
                continue;
            kept[numKept++] = t;
            for (int e = 2; e >= 0 && tries < kMaxTries && bestLength < kGoodWalk; --e) {
                if (!IsLive(m_links[t].m_link[e]))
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
        while (numKept > 0)
            bucket[i++] = kept[--numKept];
        m_bucket_size[d] = i;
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
        int c[3] = {Vertex(start, 0), Vertex(start, 1), Vertex(start, 2)};
        if (exit == 0)
            m_vertices.insert(m_vertices.end(), {c[2], c[0], c[1]});
        else if (exit == 1)
            m_vertices.insert(m_vertices.end(), {c[0], c[1], c[2]});
        else
            m_vertices.insert(m_vertices.end(), {c[1], c[2], c[0]});
        int a = start;
        int x = exit;
        int before = start;
        for (int k = 0; x >= 0; ++k) {
            const Links &la = m_links[a];
            int b = la.m_link[x];
            if (!IsLive(b))
                break;
            // Strips over regular meshes advance by the same number of
            // triangles every two steps: fetch the links a dozen steps on at
            // that stride, so that they are in the cache when the walk
            // comes to them (a wrong guess costs only the fetch).
            int64_t ahead = b + 6 * (static_cast<int64_t>(b) - before);
            if (ahead >= 0 && ahead < m_capacity)
                __builtin_prefetch(&m_links[ahead]);
            before = a;
            int n = la.m_edge[x];
            m_vertices.push_back(Vertex(b, Prev3(n)));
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
        m_lists = static_cast<LcOgEntityMesh::EAList *>(m_mesh->GetEAListArray()->BeginWrite());
        if (!m_lists)
            return;
    }
    EmitStrips();
    if (inPlace)
        m_mesh->SetActiveList(m_active_head);
}

// Strips with the calling thread's working arrays, keeping them for its next
// call unless they have grown large.
void Strip(LcOgTriMesh *mesh, std::vector<int> &vertices, std::vector<int> &lengths, bool inPlace)
{
    thread_local Scratch scratch;
    Stripper(mesh, scratch, vertices, lengths).Run(inPlace);
    scratch.Trim();
}

// Makes the vertex classes the strips need when the mesh has none (or has
// fewer than its vertices), runs `strip`, and puts the mesh's own back.
template <class F>
void WithClasses(LcOgTriMesh *mesh, F strip)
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
void Replay(const std::vector<int> &vertices, const std::vector<int> &lengths,
            LcOgTriMeshOut::VertexCB vertexCB, LcOgTriMeshOut::EndStripCB endCB, void *data)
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

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh *mesh, std::vector<int> &vertices,
                                       std::vector<int> &lengths)
{
    vertices.clear();
    lengths.clear();
    // The active list is rebuilt at the end, so its links must be writable.
    if (!mesh || !mesh->GetECornersArray()->IsValid() || !mesh->GetEAListArray()->BeginWrite())
        return;
    WithClasses(mesh, [&] { Strip(mesh, vertices, lengths, true); });
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh &mesh, std::vector<int> &vertices,
                                       std::vector<int> &lengths)
{
    vertices.clear();
    lengths.clear();
    if (!mesh.GetECornersArray()->IsValid())
        return;
    // The copy shares every array; it is only read, unless it has to make
    // its own vertex classes.
    LcOgTriMesh copy(mesh);
    WithClasses(&copy, [&] { Strip(&copy, vertices, lengths, false); });
}

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh *mesh, VertexCB vertexCB, EndStripCB endCB, void *data)
{
    if (!vertexCB)
        return;
    std::vector<int> vertices;
    std::vector<int> lengths;
    GenerateTriStrips(mesh, vertices, lengths);
    Replay(vertices, lengths, vertexCB, endCB, data);
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh &mesh, VertexCB vertexCB, EndStripCB endCB,
                                       void *data)
{
    if (!vertexCB)
        return;
    std::vector<int> vertices;
    std::vector<int> lengths;
    GenerateTriStrips(mesh, vertices, lengths);
    Replay(vertices, lengths, vertexCB, endCB, data);
}
