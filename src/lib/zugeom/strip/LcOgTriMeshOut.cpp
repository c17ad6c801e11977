// Triangle strips: link triangles across shareable, consistently oriented
// edges, keep the unemitted triangles in buckets by their number of links,
// and grow strips from cheap starts with a capped look-ahead.
//
// Nothing is allocated per triangle: one small record per triangle holds its
// links, and the buckets are stacks. Strips are written to the caller's
// arrays, or, for the callback forms, each strip into a buffer kept with the
// working arrays and handed to the callbacks as soon as it ends, so those
// forms cost what the array forms do. Small working arrays stay with the
// calling thread for its next call, and large ones for the rest of a run of
// calls that the caller marks, so such calls do not fault in fresh pages
// each time.
//
// The neighbour across an edge P->Q is a triangle that runs Q->P. The edges
// are listed at their smaller points, by a counting sort or, one band of
// points at a time, in a few places that each point has, so the two
// triangles that run an edge opposite ways meet in a few adjacent entries.
// When one triangle runs each way, each is the other's only candidate and
// the order in which the mesh's point lists would offer candidates cannot
// matter; only edges that several triangles run one way walk the point
// lists, in list order, so every mesh gets exactly the links of the
// first-candidate rule.
#include "strip/LcOgTriMeshOut.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <barrier>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// A strip's walk fetches the links and the degree of the triangle this many
// pairs of steps ahead: far enough that they come from memory in time on a
// machine whose other work has pushed them out of the caches.
const int kWalkAhead = 20;
// Arrays read from one end to the other are fetched this many bytes ahead:
// the processor's own look-ahead keeps too few lines on their way from
// memory to read it at full speed on one thread.
const int kStreamAhead = 8192;
// The corners (or the points) of a word of 64 triangles take this many bytes.
const int kWordBytes = 3 * 64 * sizeof(int);
// A link is one word per triangle edge: the neighbour times four plus the
// neighbour's edge back. Meshes of up to kMaxNarrowTris triangles use 32-bit
// words (the largest word, for "no link" on a mesh of that size, still
// fits); larger ones use 64-bit words.
const int kMaxNarrowTris = (1 << 30) - 1;
// Point lists with more entries than this are sorted before their edges are
// paired, so a point shared by very many triangles (the tip of a fan) costs
// n log n instead of n squared.
const int kSortedPairing = 16;
// Large meshes are linked by several threads, each taking a range of
// points, when each has at least this many triangles to list: below that,
// starting a thread costs more than it saves.
const size_t kTrisPerThread = size_t(1) << 17;
const int kDefaultThreads = 4;
// One thread alone lists and pairs the edges of a large mesh a band of
// points at a time, each band's table of edges about this size and in the
// same place, so that the table is still in the cache when its edges are
// paired instead of going out to memory and being read back.
const size_t kBandBytes = size_t(1) << 20;
// In a band, each point has room for this many edges each way, at a place
// fixed by the point, so that no list needs counting first; the edges of a
// point with more wait beside the table.
const size_t kSlots = 4;

// The processors the machine offers, asked once: each ask reads the
// system's list of processors again, and strips are made mesh by mesh.
int HardwareThreads()
{
    static const int count = static_cast<int>(std::thread::hardware_concurrency());
    return count;
}
// No more threads than this share the work, whatever is asked.
const int kMaxParts = 8;
// Working arrays of more than this many bytes in all (about what a mesh of
// 64,000 triangles needs) are freed after the call unless the thread keeps
// them for a run of calls; smaller ones are kept for the thread's next call,
// which then finds them mapped instead of faulting in fresh pages.
const size_t kKeptScratch = size_t(4) << 20;

inline int Next3(int i)
{
    return i == 2 ? 0 : i + 1;
}
inline int Prev3(int i)
{
    return i == 0 ? 2 : i - 1;
}

// Sets n words to value, sixteen bytes at a time (the compiler does not
// vectorise a fill with a value other than a repeated byte).
template <class W>
void FillWords(W *words, size_t n, W value)
{
#if defined(__SSE2__)
    __m128i v = sizeof(W) == 4 ? _mm_set1_epi32(static_cast<int>(value))
                               : _mm_set1_epi64x(static_cast<long long>(value));
    const size_t perStore = 16 / sizeof(W);
    size_t i = 0;
    for (; i + perStore <= n; i += perStore)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(words + i), v);
    for (; i < n; ++i)
        words[i] = value;
#else
    std::fill(words, words + n, value);
#endif
}

// Arrays of at least this many bytes are aligned to it and, where the
// system gives huge pages only on request, asked for them: the strip maker
// reaches all over arrays of tens of megabytes, and with small pages most
// such reaches would also miss the processor's cache of address
// translations.
const size_t kHugePage = size_t(2) << 20;

// Storage that keeps its pages between calls and does not initialise them;
// aligned for any of the word types used here.
class ScratchArray
{
public:
    template <class T>
    T *Get(size_t n)
    {
        size_t words = (n * sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
        if (words > m_words) {
            Release();
            size_t bytes = words * sizeof(uint64_t);
            void *data;
            if (bytes >= kHugePage) {
                bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
                data = std::aligned_alloc(kHugePage, bytes);
#if defined(MADV_HUGEPAGE)
                if (data)
                    madvise(data, bytes, MADV_HUGEPAGE);
#endif
            } else {
                data = std::malloc(bytes);
            }
            if (!data)
                throw std::bad_alloc();
            m_data.reset(static_cast<uint64_t *>(data));
            m_words = bytes / sizeof(uint64_t);
        }
        return reinterpret_cast<T *>(m_data.get());
    }
    size_t Bytes() const
    {
        return m_words * sizeof(uint64_t);
    }
    void Release()
    {
        m_data.reset();
        m_words = 0;
    }

private:
    struct Free
    {
        void operator()(uint64_t *data) const { std::free(data); }
    };
    std::unique_ptr<uint64_t, Free> m_data;
    size_t m_words = 0;
};

// The working arrays of one thread's calls.
struct Scratch
{
    ScratchArray m_bits;
    ScratchArray m_links;
    ScratchArray m_degree;
    ScratchArray m_classes;
    ScratchArray m_order;
    ScratchArray m_masks;
    ScratchArray m_first;
    ScratchArray m_spans;
    // The table of edges while links are made, then the buckets.
    ScratchArray m_uses;
    // The strip being made, for the callback forms (only the pages of the
    // longest strip are ever touched).
    ScratchArray m_strip;

    size_t Bytes() const
    {
        return m_bits.Bytes() + m_links.Bytes() + m_degree.Bytes() + m_classes.Bytes() + m_order.Bytes() +
               m_masks.Bytes() + m_first.Bytes() + m_spans.Bytes() + m_uses.Bytes() + m_strip.Bytes();
    }
    void Trim()
    {
        if (Bytes() > kKeptScratch)
            Release();
    }
    void Release()
    {
        m_bits.Release();
        m_links.Release();
        m_degree.Release();
        m_classes.Release();
        m_order.Release();
        m_masks.Release();
        m_first.Release();
        m_spans.Release();
        m_uses.Release();
        m_strip.Release();
    }
};

// Where the strips go: into two arrays (the vertices of every strip one
// after the other, and each strip's length), or, when vertexCB is set, to
// the callbacks strip by strip.
struct StripOutput
{
    std::vector<int> *vertices = nullptr;
    std::vector<int> *lengths = nullptr;
    LcOgTriMeshOut::VertexCB vertexCB = nullptr;
    LcOgTriMeshOut::EndStripCB endCB = nullptr;
    void *data = nullptr;
};

std::atomic<bool> g_wide_links{false};
std::atomic<int> g_max_threads{0};

// W is the link word: uint32_t, or uint64_t for meshes too large for it.
template <class W>
class Stripper
{
public:
    Stripper(LcOgTriMesh *mesh, Scratch &scratch, const StripOutput &output)
        : m_mesh(mesh), m_scratch(scratch), m_output(output)
    {}

    // Strips the active triangles. In place, the emitted triangles go back
    // on the mesh's active list, in the reverse of the emission order, and
    // the mesh's entity links must be writable; otherwise the mesh is only
    // read.
    void Run(bool inPlace);

private:
    // An edge of a triangle, listed at the smaller of its two points: the
    // edge's link word (triangle times four plus edge) and the larger point.
    struct EdgeUse
    {
        W m_edge;
        int m_other;
    };
    // Writes an entry of the table of edges; with 32-bit words, as one
    // 64-bit store instead of two.
    static void Place(EdgeUse *at, W edge, int other)
    {
        if constexpr (sizeof(EdgeUse) == 8) {
            uint64_t both =
                static_cast<uint64_t>(edge) | (static_cast<uint64_t>(static_cast<uint32_t>(other)) << 32);
            std::memcpy(at, &both, sizeof both);
        } else {
            *at = EdgeUse{edge, other};
        }
    }
    // The share of the work one thread does: the triangles of the words
    // [m_word_begin, m_word_end) of the triangle bits, the points
    // [m_point_begin, m_point_end) and the entries [m_order_begin,
    // m_order_end) of the active list; and what it found there.
    struct Part
    {
        size_t m_word_begin = 0, m_word_end = 0;
        size_t m_point_begin = 0, m_point_end = 0;
        size_t m_order_begin = 0, m_order_end = 0;
        size_t m_num_linkable = 0;
        bool m_own_vertices = true;
        bool m_list_down = true;
        W m_total = 0;
        bool m_any_crowded = false;
        size_t m_bucket_count[4] = {};
    };

    bool Gather(bool mayAssume);
    std::vector<Part> PlanParts(int numParts) const;
    template <class F>
    bool RunParts(std::vector<Part> &parts, F work);
    void Check(Part &part, bool count);
    template <bool kMasks, bool kCount, bool kSpans>
    void CheckTriangles(Part &part);
    // Turns the counts of the lists [firstList, endList) into where each
    // starts, the first at 0, and returns their total.
    static W StartLists(W *count, size_t firstList, size_t endList)
    {
        W sum = 0;
        for (size_t list = firstList; list < endList; ++list) {
            W n = count[list];
            count[list] = sum;
            sum += n;
        }
        return sum;
    }
    void PlanBands();
    // The most points a band takes.
    size_t BandPoints() const { return (m_num_points + m_num_bands - 1) / m_num_bands; }
    void PairBand(Part &part, size_t numPoints, const unsigned char *count);
    [[gnu::noinline, gnu::cold]] void PutBeside(size_t list, W edge, int other)
    {
        m_overflow.push_back({static_cast<uint32_t>(list), EdgeUse{edge, other}});
    }
    // Places an edge in its list of a band, or beside the table once the
    // list's places are taken.
    __attribute__((always_inline)) void PlaceInBand(unsigned char *count, EdgeUse *slots, size_t list, W edge,
                                                    int other)
    {
        unsigned n = count[list];
        if (n < kSlots) {
            Place(slots + kSlots * list + n, edge, other);
            count[list] = static_cast<unsigned char>(n + 1);
        } else {
            count[list] = kSlots + 1;
            PutBeside(list, edge, other);
        }
    }
    void LinkInBands(Part &part);
    void LinkPart(Part *parts, int k, int numParts, std::barrier<> *sync);
    template <bool kAll, class F>
    void ForEachEdge(const Part &part, int k, F f) const;
    template <class F, class G>
    void ForEachEdgeBetween(size_t begin, size_t end, size_t firstWord, size_t endWord, F f, G whole) const;
    void PlaceWord(int t, const int *pt, size_t begin, unsigned char *count, EdgeUse *slots);
    void PairPoints(Part &part);
    void PairSorted(Part &part, EdgeUse *away, size_t numAway, EdgeUse *towards, size_t numTowards);
    // Links an edge that exactly one triangle runs each way when the
    // classes agree (Pair), on values held in the object.
    struct UniquePair
    {
        Stripper *m_stripper;
        Part *m_part;
        const int *m_classes;
        W *m_links;
        void operator()(W u, W v) const
        {
            if ((u >> 2) == (v >> 2)) {
                m_stripper->Pair(*m_part, u, v);
                return;
            }
            // Edge e of triangle t (the word 4t + e) has its link and its
            // first corner's class at 3t + e, and its second corner's at the
            // next place, or at 3t for edge 2.
            static const signed char kToNext[4] = {1, 1, -2, 0};
            size_t iu = static_cast<size_t>(u - (u >> 2)), iv = static_cast<size_t>(v - (v >> 2));
            size_t nu = iu + static_cast<size_t>(kToNext[u & 3]),
                   nv = iv + static_cast<size_t>(kToNext[v & 3]);
            if (m_classes[iu] == m_classes[nv] && m_classes[nu] == m_classes[iv]) {
                m_links[iu] = v;
                m_links[iv] = u;
            }
        }
        // The same for the pairs of 32-bit words in the lanes of u and v
        // that `lanes` names (bit i for lane i), the places of all four
        // pairs worked out at once; V holds four words.
        template <class V>
        __attribute__((always_inline)) inline void operator()(V u, V v, int lanes) const;
    };
    template <class F>
    __attribute__((always_inline)) static bool PairFew(const EdgeUse *away, int numAway,
                                                       const EdgeUse *towards, int numTowards, F pair);
    template <class F>
    void PairPoint(Part &part, EdgeUse *away, int numAway, EdgeUse *towards, int numTowards, F pair);
    template <bool kFew, class F>
    __attribute__((always_inline)) void PairLists(Part &part, EdgeUse *away, int numAway, EdgeUse *towards,
                                                  int numTowards, F pair);
    void Pair(Part &part, W away, W towards);
    void MarkCrowded(Part &part, W edge);
    void LinkCrowded();
    void LinkByListWalk(int a, int e);
    void Connect(int a, int e, int b, int f);
    void FillBuckets();
    void EmitStrips();
    template <bool kInPlace, bool kOwn>
    void EmitStripsAs();
    int WalkLength(int s, int exit) const;
    // Calls f(t) for the triangles of the active list's entries [begin,
    // end), in order.
    template <class F>
    void ForEachInOrder(size_t begin, size_t end, F f) const;
    int ChooseStart(int *exit);

    bool IsLinkable(int t) const { return t >= 0 && t < m_capacity && TestBit(m_linkable, t); }
    static bool TestBit(const uint64_t *bits, int t)
    {
        return (bits[static_cast<size_t>(t) >> 6] >> (t & 63)) & 1;
    }
    static void SetBit(uint64_t *bits, int t)
    {
        bits[static_cast<size_t>(t) >> 6] |= uint64_t(1) << (t & 63);
    }
    static W Word(int t, int e) { return (static_cast<W>(t) << 2) | static_cast<W>(e); }
    static int Tri(W w) { return static_cast<int>(w >> 2); }
    static int Edge(W w) { return static_cast<int>(w & 3); }
    W &LinkOf(int t, int e) { return m_links[3 * static_cast<size_t>(t) + static_cast<size_t>(e)]; }
    W LinkOf(int t, int e) const { return m_links[3 * static_cast<size_t>(t) + static_cast<size_t>(e)]; }
    // A link to a triangle not emitted yet ("no link" is a link to the
    // triangle past the last, which counts as emitted).
    bool IsLive(W w) const { return m_degree[Tri(w)] >= 0; }
    // The vertex at a corner; without a look-up when every triangle has its
    // own three vertices in order, as the mesh builder makes them, so a
    // strip step reads nothing but the next triangle's links.
    int Vertex(int t, int c) const { return m_own_vertices ? 3 * t + c : m_corners[t][c]; }
    int Point(int t, int c) const { return m_vindex[m_corners[t][c]]; }
    // The points at the corners of triangle t, read straight from the
    // points of its vertices when every triangle has its own.
    static std::array<int, 3> PointsOf(const int *vindex, const LcOgTriMesh::TCorners *corners, bool own,
                                       int t)
    {
        if (own) {
            const int *pt = vindex + 3 * static_cast<size_t>(t);
            return {pt[0], pt[1], pt[2]};
        }
        const LcOgTriMesh::TCorners &c = corners[t];
        return {vindex[c[0]], vindex[c[1]], vindex[c[2]]};
    }
    int Class(int t, int c) const { return m_veq[m_corners[t][c]]; }
    // The list of an edge from one point to another: at the smaller point,
    // the first half for edges running away from it, the second for edges
    // running towards it.
    static size_t ListOf(int from, int to)
    {
        return from < to ? 2 * static_cast<size_t>(from) : 2 * static_cast<size_t>(to) + 1;
    }

    LcOgTriMesh *m_mesh;
    Scratch &m_scratch;
    const StripOutput &m_output;

    const LcOgTriMesh::TCorners *m_corners = nullptr;
    const int *m_vindex = nullptr;
    const int *m_veq = nullptr;
    const LcOgTriMesh::TPList *m_tplist = nullptr;
    const LcOgTriMesh::PTList *m_ptlist = nullptr;
    int m_capacity = 0;
    // Triangles below this one are in the point lists' range.
    int m_tri_limit = 0;
    int m_num_vertices = 0;
    size_t m_num_points = 0;
    // Set when the point lists were counted as the triangles were checked.
    bool m_lists_counted = false;
    // With several parts: the first point of each part after the first
    // (the rest past every point), and per linkable triangle the parts that
    // own the smaller points of its edges, bit k for part k, so that each
    // thread lists its own edges without reading every triangle's points.
    size_t m_part_start[kMaxParts - 1] = {};
    unsigned char *m_masks = nullptr;
    // With one part on a large mesh: per word of the triangle bits, a span
    // that holds every point of its linkable triangles, at or just outside
    // the smallest and the largest (INT_MAX and -1 when it has none); the
    // number of bands of points the edges are listed and paired in (1: all
    // at once); and per band k, the words [m_band_words[2k],
    // m_band_words[2k + 1]) hold every triangle that reaches into it.
    int *m_spans = nullptr;
    size_t m_num_bands = 1;
    std::vector<size_t> m_band_words;
    // A band's edges past the kSlots a point has for each way, with the
    // list they belong to (twice the point's place in the band, plus one
    // for edges towards it).
    std::vector<std::pair<uint32_t, EdgeUse>> m_overflow;
    // Every gathered triangle t has the vertices 3t, 3t + 1, 3t + 2.
    bool m_own_vertices = true;
    // Set while the active list is taken to run down by one from the last
    // triangle, until Check has confirmed it.
    bool m_assumed_down = false;
    const LcOgEntityMesh::EAList *m_read_lists = nullptr;
    // The active list as gathered: m_order[0 .. m_count - 1], unless it runs
    // down by one from the last triangle, when entry i is m_capacity - 1 - i
    // and nothing is stored; and how many of them are linkable.
    int *m_order = nullptr;
    size_t m_count = 0;
    size_t m_num_linkable = 0;
    // One bit per triangle: on the active list; and also with every vertex
    // and point in range and in the point lists' range. Only linkable
    // triangles are linked; the others come out as strips of their own.
    uint64_t *m_gathered = nullptr;
    uint64_t *m_linkable = nullptr;
    // Set for triangles with a crowded edge.
    uint64_t *m_crowded = nullptr;
    bool m_any_crowded = false;
    // Three words per triangle: the link across each edge. A link to an
    // emitted triangle is left in place and counts as none. An edge without
    // a link holds m_none; a crowded edge, one that triangles run both ways
    // and more than one of them the same way, holds m_crowded_word until the
    // list walk links it, and counts as unlinked everywhere.
    W *m_links = nullptr;
    W m_none = 0;
    W m_crowded_word = 0;
    // Per triangle: the number of links to triangles not emitted yet, -1
    // once emitted; one more entry, always -1, stands for "no link". Kept
    // apart from the links, it stays in the cache while the buckets are
    // scanned and strips are walked. The three entries before the first
    // hold 1, 2 and 3 at -1, -2 and -3: the marks below the buckets.
    signed char *m_degree = nullptr;
    // The vertex classes of the linkable triangles' corners, at
    // 3 * triangle + corner: the mesh's own when the triangles own their
    // vertices, else gathered in m_own_classes.
    const int *m_classes = nullptr;
    int *m_own_classes = nullptr;
    // The edges listed at point p, running away from p, are m_uses[m_first[2p]]
    // up to m_uses[m_first[2p + 1]]; those running towards p follow, up to
    // m_uses[m_first[2p + 2]].
    W *m_first = nullptr;
    EdgeUse *m_uses = nullptr;
    // The buckets of degree 0 to 3 as stacks, head at the back, in the room
    // of the table of edges once the links are made. A triangle that leaves
    // a bucket stays in its stack until a scan meets it; since degrees only
    // fall, a triangle enters each bucket once, so an entry is current
    // exactly when the triangle's degree is the bucket's. The current
    // entries, read from the back, are the bucket in list order. Below the
    // bottom of bucket d (1 to 3), in the last of the two spare places of
    // the stack before, which no stack reaches, lies the mark -d, whose
    // degree is d: a scan for a current entry stops there without counting
    // the entries left. No stack holds more than every triangle, so the
    // place at a stack's top is always free to write.
    int *m_bucket[4] = {};
    size_t m_bucket_size[4] = {};
    // In place: the mesh's entity links, on which the emitted triangles are
    // pushed to form its new active list.
    LcOgEntityMesh::EAList *m_lists = nullptr;
    int m_active_head = -1;
};

// Reads the active list into m_order and marks its triangles. False when
// the mesh has nothing to strip. The list walk is the one step that cannot
// be shared out; everything per triangle is left to Check.
template <class W>
bool Stripper<W>::Gather(bool mayAssume)
{
    m_assumed_down = false;
    m_count = 0;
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

    m_num_vertices = m_mesh->GetVertexCapacity();
    // The size of the point lists' range, found by halving.
    int numPoints = 0;
    for (int step = 1 << 30; step > 0; step >>= 1)
        if (m_mesh->IsPointInRange(numPoints + step - 1))
            numPoints += step;
    m_num_points = static_cast<size_t>(numPoints > 0 ? numPoints : 0);
    int triLimit = 0;
    for (int step = 1 << 30; step > 0; step >>= 1)
        if (triLimit + step <= m_capacity && m_mesh->IsTriInRange(triLimit + step - 1))
            triLimit += step;
    m_tri_limit = triLimit;
    size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    m_gathered = m_scratch.m_bits.Get<uint64_t>(3 * words);
    m_linkable = m_gathered + words;
    m_crowded = m_linkable + words;
    std::fill(m_gathered, m_gathered + 3 * words, uint64_t(0));
    // The mesh builder links its triangles from the last down to the first:
    // such a list is taken as it looks, and Check confirms it link by link,
    // sharing the work out, before anything depends on it.
    m_read_lists = lists;
    if (mayAssume && m_mesh->GetFirstTriIndex() == m_capacity - 1 && lists[0].next < 0) {
        m_assumed_down = true;
        m_count = static_cast<size_t>(m_capacity);
        std::fill(m_gathered, m_gathered + words, ~uint64_t(0));
        if (m_count % 64)
            m_gathered[words - 1] = (uint64_t(1) << (m_count % 64)) - 1;
        return true;
    }
    m_order = m_scratch.m_order.Get<int>(static_cast<size_t>(m_capacity));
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
        u = guess;
    }
    return m_count > 0;
}

// Runs work(k, numParts, sync) for every part, part 0 on the calling thread
// and each other on a thread of its own, and waits for all of them. The
// helpers wait at a gate until all of them have started; when one cannot be
// started, the others are let go without working and false comes back, with
// nothing done, so the caller can do the work alone.
template <class W>
template <class F>
bool Stripper<W>::RunParts(std::vector<Part> &parts, F work)
{
    int numParts = static_cast<int>(parts.size());
    std::barrier<> sync(numParts);
    if (numParts == 1) {
        work(0, 1, &sync);
        return true;
    }
    // 0 while the helpers are started, 1 to go, -1 to give up.
    std::atomic<int> gate{0};
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(parts.size() - 1);
        for (int k = 1; k < numParts; ++k)
            helpers.emplace_back([&work, &gate, k, numParts, &sync] {
                gate.wait(0);
                if (gate.load() > 0)
                    work(k, numParts, &sync);
            });
    } catch (...) {
        gate.store(-1);
        gate.notify_all();
        for (std::thread &helper : helpers)
            helper.join();
        return false;
    }
    gate.store(1);
    gate.notify_all();
    work(0, numParts, &sync);
    for (std::thread &helper : helpers)
        helper.join();
    return true;
}

// Clears the links of the part's triangles and marks those whose vertices
// and points are all in range as linkable; with `count`, also counts the
// entries of every point list (when one part takes every point and lists
// them all at once).
template <class W>
void Stripper<W>::Check(Part &part, bool count)
{
    // The loop is made for each case, so that it tests neither per
    // triangle.
    if (m_masks)
        count ? CheckTriangles<true, true, false>(part) : CheckTriangles<true, false, false>(part);
    else if (m_spans)
        CheckTriangles<false, false, true>(part);
    else
        count ? CheckTriangles<false, true, false>(part) : CheckTriangles<false, false, false>(part);
}

template <class W>
template <bool kMasks, bool kCount, bool kSpans>
void Stripper<W>::CheckTriangles(Part &part)
{
    if (m_assumed_down) {
        const LcOgEntityMesh::EAList *lists = m_read_lists;
        int begin = static_cast<int>(std::max<size_t>(part.m_word_begin * 64, 1));
        int end = static_cast<int>(std::min<size_t>(part.m_word_end * 64, static_cast<size_t>(m_capacity)));
        // Nonzero once a link is met that does not run down by one.
        unsigned off = 0;
        // A line of links at a time, the line some pages on fetched first.
        const int ahead = kStreamAhead / static_cast<int>(sizeof(*lists));
        const int perLine = 64 / static_cast<int>(sizeof(*lists));
        int u = begin;
#if defined(__SSE2__)
        // Two links at a time: their next fields against u - 1 and u, the
        // prev fields masked out.
        static_assert(sizeof(*lists) == 2 * sizeof(int) && offsetof(LcOgEntityMesh::EAList, next) == 0);
        {
            const __m128i nextOnly = _mm_set_epi32(0, -1, 0, -1), two = _mm_set1_epi32(2);
            __m128i want = _mm_set_epi32(0, u, 0, u - 1), any = _mm_setzero_si128();
            for (; u + perLine <= end; u += perLine) {
                if (u + ahead < end)
                    __builtin_prefetch(lists + u + ahead);
                const __m128i *line = reinterpret_cast<const __m128i *>(lists + u);
                for (int i = 0; i < perLine / 2; ++i) {
                    any = _mm_or_si128(any, _mm_xor_si128(_mm_loadu_si128(line + i), want));
                    want = _mm_add_epi32(want, two);
                }
            }
            off |= static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, nextOnly), _mm_setzero_si128())) ^
                0xffff);
        }
#endif
        for (; u + perLine <= end; u += perLine) {
            if (u + ahead < end)
                __builtin_prefetch(lists + u + ahead);
            for (int i = 0; i < perLine; ++i)
                off |= static_cast<unsigned>(lists[u + i].next ^ (u + i - 1));
        }
        for (; u < end; ++u)
            off |= static_cast<unsigned>(lists[u].next ^ (u - 1));
        part.m_list_down = off == 0;
    }
    // Everything the loop reads is held in locals: its stores to the
    // masks (bytes, which may alias anything) would otherwise make the
    // compiler read each member again for every triangle.
    const unsigned numPoints = static_cast<unsigned>(m_num_points);
    const unsigned numVertices = static_cast<unsigned>(m_num_vertices);
    const int triLimit = m_tri_limit;
    const LcOgTriMesh::TCorners *const corners = m_corners;
    const int *const vindex = m_vindex;
    const uint64_t *const gathered = m_gathered;
    uint64_t *const linkableBits = m_linkable;
    W *const links = m_links;
    signed char *const degree = m_degree;
    unsigned char *const masks = m_masks;
    const W none = m_none;
    W *const lists = m_first + 1;
    int *const spans = m_spans;
    bool own = part.m_own_vertices;
    size_t numLinkable = part.m_num_linkable;
    // Every triangle of the part starts without links, in two runs of
    // stores instead of four stores per triangle.
    {
        size_t begin = std::min(part.m_word_begin * 64, static_cast<size_t>(m_capacity));
        size_t end = std::min(part.m_word_end * 64, static_cast<size_t>(m_capacity));
        if (!kSpans)
            FillWords(links + 3 * begin, 3 * (end - begin), none);
        std::fill(degree + begin, degree + end, static_cast<signed char>(0));
    }
    // Nonzero once a triangle is met that does not have the vertices 3t,
    // 3t + 1, 3t + 2.
    int64_t apart = 0;
    // Unsigned, a negative number is out of range too; the largest of three
    // is in range exactly when all are.
    auto largest = [](int a, int b, int c) {
        return std::max(std::max(static_cast<unsigned>(a), static_cast<unsigned>(b)),
                        static_cast<unsigned>(c));
    };
    // The triangles of a word taken at once: all 64 on the active list,
    // with the vertices 3t, 3t + 1, 3t + 2 and points in range; then only
    // the lists are counted one triangle at a time. A word that is not so
    // is checked triangle by triangle, and once a triangle without its own
    // vertices is met no word is tried again.
    static_assert(sizeof(LcOgTriMesh::TCorners) == 3 * sizeof(int));
    const int *const flatCorners = reinterpret_cast<const int *>(corners);
    const unsigned lastPoint = numPoints - 1;
    // The smallest and largest point of a whole word, found as it is checked.
    int wordLow = 0, wordHigh = 0;
#if defined(__SSE2__)
    // A whole word's span is found sixteen bits at a time, on its points
    // shifted right until the last point fits below the largest 16-bit
    // value: each end comes out rounded outwards to a multiple of
    // 2^spanShift, which only widens the span.
    const unsigned topPoint = numPoints > 0 ? numPoints - 1 : 0;
    int spanShift = 0;
    while ((topPoint >> spanShift) >= 32767u)
        ++spanShift;
    const __m128i spanShiftBy = _mm_cvtsi32_si128(spanShift);
#endif
    auto wholeWord = [&](size_t w) {
        size_t u0 = 64 * w;
        if (gathered[w] != ~uint64_t(0) || u0 + 64 > static_cast<size_t>(std::max(triLimit, 0)) ||
            3 * (u0 + 64) > numVertices)
            return false;
        const int *c = flatCorners + 3 * u0;
        const int *p = vindex + 3 * u0;
        const int v0 = static_cast<int>(3 * u0);
#if defined(__SSE2__)
        if constexpr (kSpans) {
            auto load = [](const int *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
            // Nonzero where a corner is not its own vertex.
            __m128i apartv = _mm_setzero_si128();
            __m128i vertex = _mm_setr_epi32(v0, v0 + 1, v0 + 2, v0 + 3);
            const __m128i four = _mm_set1_epi32(4);
            __m128i lowv = _mm_set1_epi16(INT16_MAX), highv = _mm_set1_epi16(INT16_MIN);
            for (int i = 0; i < 192; i += 8) {
                apartv = _mm_or_si128(apartv, _mm_xor_si128(load(c + i), vertex));
                vertex = _mm_add_epi32(vertex, four);
                apartv = _mm_or_si128(apartv, _mm_xor_si128(load(c + i + 4), vertex));
                vertex = _mm_add_epi32(vertex, four);
                // A negative point stays negative and one too large for
                // 16 bits becomes the largest, past the last point.
                __m128i q = _mm_packs_epi32(_mm_sra_epi32(load(p + i), spanShiftBy),
                                            _mm_sra_epi32(load(p + i + 4), spanShiftBy));
                lowv = _mm_min_epi16(lowv, q);
                highv = _mm_max_epi16(highv, q);
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(apartv, _mm_setzero_si128())) != 0xffff)
                return false;
            auto fold = [](__m128i v, auto pick) {
                v = pick(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
                v = pick(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
                v = pick(v, _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)));
                return static_cast<int16_t>(_mm_cvtsi128_si32(v));
            };
            int64_t low = int64_t(fold(lowv, [](__m128i x, __m128i y) { return _mm_min_epi16(x, y); }))
                          << spanShift;
            int64_t high = (int64_t(fold(highv, [](__m128i x, __m128i y) { return _mm_max_epi16(x, y); }))
                            << spanShift) |
                           ((int64_t(1) << spanShift) - 1);
            // Near either end of the points' range, or past it, the points
            // are checked one by one, which also gives the exact span.
            if (low < 0 || high > static_cast<int64_t>(numPoints) - 1) {
                unsigned outside = 0;
                int exactLow = INT_MAX, exactHigh = -1;
                for (int i = 0; i < 192; ++i) {
                    unsigned q = static_cast<unsigned>(p[i]);
                    outside |= q | (lastPoint - q);
                    exactLow = std::min(exactLow, p[i]);
                    exactHigh = std::max(exactHigh, p[i]);
                }
                if (outside >> 31)
                    return false;
                low = exactLow;
                high = exactHigh;
            }
            wordLow = static_cast<int>(low);
            wordHigh = static_cast<int>(high);
            return true;
        }
#endif
        // Zero when every corner is its own vertex; with the top bit set
        // when a point is negative or past the last.
        int off = 0;
        unsigned outside = 0;
        int low = INT_MAX, high = -1;
        for (int i = 0; i < 192; ++i) {
            off |= c[i] ^ (v0 + i);
            if (kSpans) {
                low = std::min(low, p[i]);
                high = std::max(high, p[i]);
            } else {
                unsigned q = static_cast<unsigned>(p[i]);
                outside |= q | (lastPoint - q);
            }
        }
        wordLow = low;
        wordHigh = high;
        // With the span, the points are in range exactly when its ends are.
        if (kSpans)
            outside = static_cast<unsigned>(low) | (lastPoint - static_cast<unsigned>(high));
        return off == 0 && (outside >> 31) == 0;
    };
    for (size_t w = part.m_word_begin; w < part.m_word_end; ++w) {
        // The corners and the points of a whole word of triangles ahead,
        // fetched where both lie within their arrays.
        size_t ahead = 3 * 64 * (w + kStreamAhead / kWordBytes);
        if (ahead + 3 * 64 <= 3 * static_cast<size_t>(std::max(triLimit, 0)) &&
            ahead + 3 * 64 <= numVertices) {
            for (size_t i = 0; i < 3 * 64; i += 64 / sizeof(int)) {
                __builtin_prefetch(flatCorners + ahead + i);
                __builtin_prefetch(vindex + ahead + i);
            }
        }
        if (apart == 0 && own && wholeWord(w)) {
            const int *p = vindex + 3 * 64 * w;
            for (int bit = 0; bit < 64; ++bit, p += 3) {
                int p0 = p[0], p1 = p[1], p2 = p[2];
                if (kMasks) {
                    auto owner = [this](int from, int to) {
                        size_t q = static_cast<size_t>(std::min(from, to));
                        int k = 0;
                        for (size_t start : m_part_start)
                            k += q >= start;
                        return 1u << k;
                    };
                    masks[64 * w + static_cast<size_t>(bit)] =
                        static_cast<unsigned char>(owner(p0, p1) | owner(p1, p2) | owner(p2, p0));
                }
                if (kCount) {
                    ++lists[ListOf(p0, p1)];
                    ++lists[ListOf(p1, p2)];
                    ++lists[ListOf(p2, p0)];
                }
            }
            linkableBits[w] = ~uint64_t(0);
            numLinkable += 64;
            if (kSpans) {
                spans[2 * w] = wordLow;
                spans[2 * w + 1] = wordHigh;
            }
            continue;
        }
        uint64_t linkable = 0;
        int low = INT_MAX, high = -1;
        for (uint64_t bits = gathered[w]; bits; bits &= bits - 1) {
            int bit = __builtin_ctzll(bits);
            int u = static_cast<int>(w * 64) + bit;
            const LcOgTriMesh::TCorners &c = corners[u];
            int c0 = c[0], c1 = c[1], c2 = c[2];
            int64_t v = 3 * static_cast<int64_t>(u);
            apart |= (c0 ^ v) | (c1 ^ (v + 1)) | (c2 ^ (v + 2));
            if ((largest(c0, c1, c2) >= numVertices) | (u >= triLimit))
                continue;
            int p0 = vindex[c0], p1 = vindex[c1], p2 = vindex[c2];
            if (largest(p0, p1, p2) >= numPoints)
                continue;
            linkable |= uint64_t(1) << bit;
            if (kSpans) {
                low = std::min(low, std::min(std::min(p0, p1), p2));
                high = std::max(high, std::max(std::max(p0, p1), p2));
            }
            if (kMasks) {
                auto owner = [this](int from, int to) {
                    size_t p = static_cast<size_t>(std::min(from, to));
                    int k = 0;
                    for (size_t start : m_part_start)
                        k += p >= start;
                    return 1u << k;
                };
                masks[u] = static_cast<unsigned char>(owner(p0, p1) | owner(p1, p2) | owner(p2, p0));
            }
            if (kCount) {
                ++lists[ListOf(p0, p1)];
                ++lists[ListOf(p1, p2)];
                ++lists[ListOf(p2, p0)];
            }
        }
        linkableBits[w] = linkable;
        numLinkable += static_cast<size_t>(__builtin_popcountll(linkable));
        if (kSpans) {
            spans[2 * w] = low;
            spans[2 * w + 1] = high;
        }
    }
    part.m_own_vertices = own && apart == 0;
    part.m_num_linkable = numLinkable;
}

// Calls f(edge word, from point, to point) for every edge of the linkable
// triangles, in triangle order, whose smaller point is in part k's range;
// with kAll, part k takes every point.
template <class W>
template <bool kAll, class F>
inline void Stripper<W>::ForEachEdge(const Part &part, int k, F f) const
{
    const size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    const size_t begin = part.m_point_begin;
    const size_t range = part.m_point_end - begin;
    auto inPart = [&](int from, int to) {
        return kAll || static_cast<size_t>(std::min(from, to)) - begin < range;
    };
    const unsigned char *const masks = kAll ? nullptr : m_masks;
    const uint64_t *const linkable = m_linkable;
    const int *const vindex = m_vindex;
    const LcOgTriMesh::TCorners *const corners = m_corners;
    const bool own = m_own_vertices;
    auto edges = [&](int t, int p0, int p1, int p2) {
        W edge = Word(t, 0);
        if (inPart(p0, p1))
            f(edge, p0, p1);
        if (inPart(p1, p2))
            f(edge + 1, p1, p2);
        if (inPart(p2, p0))
            f(edge + 2, p2, p0);
    };
    for (size_t w = 0; w < words; ++w) {
        // A word of 64 linkable triangles with their own vertices: their
        // points follow each other.
        if (own && linkable[w] == ~uint64_t(0)) {
            const int *pt = vindex + 3 * 64 * w;
            for (int t = static_cast<int>(64 * w), end = t + 64; t < end; ++t, pt += 3)
                if (kAll || !masks || ((masks[t] >> k) & 1))
                    edges(t, pt[0], pt[1], pt[2]);
            continue;
        }
        for (uint64_t bits = linkable[w]; bits; bits &= bits - 1) {
            int t = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
            if (!kAll && masks && !((masks[t] >> k) & 1))
                continue;
            auto [p0, p1, p2] = PointsOf(vindex, corners, own, t);
            edges(t, p0, p1, p2);
        }
    }
}

// Calls f(edge word, from point, to point) for every edge of the linkable
// triangles of the words [firstWord, endWord), in triangle order, whose
// smaller point is in [begin, end). Words whose points all lie outside are
// passed over, and those whose points all lie inside are taken without a
// test per edge: a word of 64 linkable triangles with their own vertices
// that lies inside goes to whole(first triangle, its points) instead, which
// takes its edges in the same order.
template <class W>
template <class F, class G>
inline void Stripper<W>::ForEachEdgeBetween(size_t begin, size_t end, size_t firstWord, size_t endWord, F f,
                                            G whole) const
{
    const size_t range = end - begin;
    const int64_t low = static_cast<int64_t>(begin), high = static_cast<int64_t>(end);
    const uint64_t *const linkable = m_linkable;
    const int *const vindex = m_vindex;
    const int *const spans = m_spans;
    const LcOgTriMesh::TCorners *const corners = m_corners;
    const bool own = m_own_vertices;
    auto every = [&](int t, int p0, int p1, int p2) {
        W edge = Word(t, 0);
        f(edge, p0, p1);
        f(edge + 1, p1, p2);
        f(edge + 2, p2, p0);
    };
    auto some = [&](int t, int p0, int p1, int p2) {
        auto in = [&](int from, int to) { return static_cast<size_t>(std::min(from, to)) - begin < range; };
        W edge = Word(t, 0);
        if (in(p0, p1))
            f(edge, p0, p1);
        if (in(p1, p2))
            f(edge + 1, p1, p2);
        if (in(p2, p0))
            f(edge + 2, p2, p0);
    };
    for (size_t w = firstWord; w < endWord; ++w) {
        int64_t first = spans[2 * w], last = spans[2 * w + 1];
        if (last < low || first >= high)
            continue;
        bool inside = first >= low && last < high;
        if (own && linkable[w] == ~uint64_t(0)) {
            const int *pt = vindex + 3 * 64 * w;
            int t = static_cast<int>(64 * w);
            if (inside) {
                whole(t, pt);
            } else {
                for (int stop = t + 64; t < stop; ++t, pt += 3)
                    some(t, pt[0], pt[1], pt[2]);
            }
            continue;
        }
        for (uint64_t bits = linkable[w]; bits; bits &= bits - 1) {
            int t = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
            auto [p0, p1, p2] = PointsOf(vindex, corners, own, t);
            if (inside)
                every(t, p0, p1, p2);
            else
                some(t, p0, p1, p2);
        }
    }
}

// Plans the bands of points in which one thread lists and pairs the edges:
// K bands, enough for each band's table to be about kBandBytes, band k
// taking the points [P k / K, P (k + 1) / K) of P. A word of triangles is
// read once for every band its points reach into; when that would come to
// more than a quarter more reads than words, and one more per band, the
// edges are listed all at once (one band) rather than read the triangles
// that often. Meshes whose nearby triangles have nearby points, as meshes
// are made, reach into few.
template <class W>
void Stripper<W>::PlanBands()
{
    m_num_bands = 1;
    const size_t points = m_num_points;
    size_t bands = (points * 2 * kSlots * sizeof(EdgeUse) + kBandBytes - 1) / kBandBytes;
    bands = std::min(bands, points);
    if (bands < 2)
        return;
    auto bandOf = [points, bands](int q) {
        size_t p = static_cast<size_t>(q);
        size_t k = p * bands / points;
        while (k + 1 < bands && points * (k + 1) / bands <= p)
            ++k;
        while (k > 0 && points * k / bands > p)
            --k;
        return k;
    };
    const size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    m_band_words.assign(2 * bands, 0);
    for (size_t k = 0; k < bands; ++k)
        m_band_words[2 * k] = words;
    size_t used = 0, reads = 0;
    for (size_t w = 0; w < words; ++w) {
        if (m_spans[2 * w + 1] < 0)
            continue;
        size_t first = bandOf(m_spans[2 * w]), last = bandOf(m_spans[2 * w + 1]);
        ++used;
        reads += last - first + 1;
        if (reads > used + used / 4 + bands)
            return;
        for (size_t k = first; k <= last; ++k) {
            m_band_words[2 * k] = std::min(m_band_words[2 * k], w);
            m_band_words[2 * k + 1] = w + 1;
        }
    }
    m_num_bands = bands;
}

// Lists and pairs the edges of the one part band by band of points, each
// point of a band having kSlots places each way in the table, which starts
// again for every band; no list is counted first. A word's links are
// cleared as the first band its points reach into begins, so that they are
// still in the cache when that band and the next link them.
template <class W>
void Stripper<W>::LinkInBands(Part &part)
{
    // Per list of the band, the edges placed (kSlots + 1 once more came).
    unsigned char *const count = reinterpret_cast<unsigned char *>(m_first);
    EdgeUse *const slots = m_uses;
    const size_t bands = m_num_bands, points = m_num_points;
    const size_t capacity = static_cast<size_t>(m_capacity);
    const size_t words = (capacity + 63) / 64;
    const int *const spans = m_spans;
    const W none = m_none;
    W *const links = m_links;
    // A word without linkable triangles is cleared at once.
    auto clear = [&](size_t w) {
        size_t t = 64 * w;
        FillWords(links + 3 * t, 3 * (std::min(t + 64, capacity) - t), none);
    };
    for (size_t w = 0; w < words; ++w)
        if (spans[2 * w + 1] < 0)
            clear(w);
    for (size_t k = 0; k < bands; ++k) {
        size_t begin = points * k / bands, end = points * (k + 1) / bands;
        size_t firstWord = m_band_words[2 * k], endWord = m_band_words[2 * k + 1];
        auto inBand = [&](int q) { return static_cast<size_t>(q) - begin < end - begin; };
        for (size_t w = firstWord; w < endWord; ++w)
            if (inBand(spans[2 * w]))
                clear(w);
        std::fill(count, count + 2 * (end - begin), static_cast<unsigned char>(0));
        m_overflow.clear();
        auto place = [&](W edge, int from, int to) {
            PlaceInBand(count, slots, ListOf(from, to) - 2 * begin, edge, std::max(from, to));
        };
        auto whole = [&](int t, const int *pt) {
#if defined(__SSE2__)
            if constexpr (sizeof(EdgeUse) == 8) {
                PlaceWord(t, pt, begin, count, slots);
                return;
            }
#endif
            for (int stop = t + 64; t < stop; ++t, pt += 3) {
                W edge = Word(t, 0);
                place(edge, pt[0], pt[1]);
                place(edge + 1, pt[1], pt[2]);
                place(edge + 2, pt[2], pt[0]);
            }
        };
        ForEachEdgeBetween(begin, end, firstWord, endWord, place, whole);
        PairBand(part, end - begin, count);
    }
}

#if defined(__SSE2__)
// Places the edges of the 64 linkable triangles from t on, which have their
// own vertices (their points from pt on) and the smaller points of all
// their edges in the band from `begin`, four triangles at a time: the lists
// and the entries of their twelve edges are worked out at once, then placed
// one by one in triangle order.
template <class W>
void Stripper<W>::PlaceWord(int t, const int *pt, size_t begin, unsigned char *count, EdgeUse *slots)
{
    static_assert(sizeof(EdgeUse) == 8, "an entry is an edge word and a point in 64 bits");
    // Lists are counted from the band's first in 32 bits: the differences
    // come out right even where twice a point wraps around. An edge's list
    // is 2 low + 1 - 2 begin, less one when it runs up from low.
    const __m128i oneLessTwoBegin = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(1 - 2 * begin)));
    const __m128i one = _mm_set1_epi32(1), step = _mm_set1_epi32(16);
    __m128i words = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(Word(t, 0))), _mm_setr_epi32(0, 4, 8, 12));
    alignas(16) uint32_t lists[3][4];
    alignas(16) uint64_t entries[3][4];
    // The list of each edge from `from` to `to`, as ListOf has it (twice the
    // smaller point, one more when the edge runs towards it or from a point
    // to itself), and its entry: the edge word and the larger point.
    auto edges = [&](__m128i from, __m128i to, __m128i word, int e) {
        __m128i down = _mm_cmpgt_epi32(from, to), up = _mm_cmpgt_epi32(to, from);
        __m128i swap = _mm_and_si128(_mm_xor_si128(from, to), down);
        __m128i low = _mm_xor_si128(from, swap), high = _mm_xor_si128(to, swap);
        _mm_store_si128(reinterpret_cast<__m128i *>(lists[e]),
                        _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(low, low), up), oneLessTwoBegin));
        _mm_store_si128(reinterpret_cast<__m128i *>(entries[e]), _mm_unpacklo_epi32(word, high));
        _mm_store_si128(reinterpret_cast<__m128i *>(entries[e] + 2), _mm_unpackhi_epi32(word, high));
    };
    for (int group = 0; group < 16; ++group, pt += 12) {
        // The points of four triangles, a0 a1 a2 | b0 b1 b2 | ..., taken
        // apart into their first, second and third corners.
        __m128 x = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pt)));
        __m128 y = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pt + 4)));
        __m128 z = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pt + 8)));
        __m128 yz = _mm_shuffle_ps(y, z, _MM_SHUFFLE(2, 1, 3, 2));
        __m128 xy = _mm_shuffle_ps(x, y, _MM_SHUFFLE(1, 0, 2, 1));
        __m128i p0 = _mm_castps_si128(_mm_shuffle_ps(x, yz, _MM_SHUFFLE(2, 0, 3, 0)));
        __m128i p1 = _mm_castps_si128(_mm_shuffle_ps(xy, yz, _MM_SHUFFLE(3, 1, 2, 0)));
        __m128i p2 = _mm_castps_si128(_mm_shuffle_ps(xy, z, _MM_SHUFFLE(3, 0, 3, 1)));
        edges(p0, p1, words, 0);
        edges(p1, p2, _mm_add_epi32(words, one), 1);
        edges(p2, p0, _mm_add_epi32(words, _mm_add_epi32(one, one)), 2);
        words = _mm_add_epi32(words, step);
#pragma GCC unroll 12
        for (int i = 0; i < 12; ++i) {
            int k = i / 3, e = i % 3;
            uint64_t entry = entries[e][k];
            PlaceInBand(count, slots, lists[e][k], static_cast<W>(entry), static_cast<int>(entry >> 32));
        }
    }
}
#endif

// Pairs the numPoints points of a band, listed in the table of places
// kSlots to a list (and, past those, beside it).
template <class W>
void Stripper<W>::PairBand(Part &part, size_t numPoints, const unsigned char *count)
{
    static_assert(kSlots == 4, "a point's places are compared four at once");
    EdgeUse *const slots = m_uses;
    const UniquePair pair{this, &part, m_classes, m_links};
    for (size_t i = 0; i < numPoints; ++i) {
        int numAway = count[2 * i], numTowards = count[2 * i + 1];
        // Both counts are 1 to kSlots exactly when both, less one, are
        // below kSlots.
        if (static_cast<unsigned>(std::max(numAway - 1, numTowards - 1)) >= kSlots)
            continue;
        EdgeUse *away = slots + 2 * kSlots * i;
        PairLists<true>(part, away, numAway, away + kSlots, numTowards, pair);
    }
    if (m_overflow.empty())
        return;
    // The points with more edges than places: each point's edges gathered
    // from its places and from beside the table, list by list.
    std::sort(m_overflow.begin(), m_overflow.end(),
              [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<EdgeUse> away, towards;
    for (size_t at = 0; at < m_overflow.size();) {
        size_t i = m_overflow[at].first / 2;
        away.assign(slots + 2 * kSlots * i, slots + 2 * kSlots * i + std::min<size_t>(count[2 * i], kSlots));
        towards.assign(slots + (2 * kSlots * i + kSlots),
                       slots + (2 * kSlots * i + kSlots) + std::min<size_t>(count[2 * i + 1], kSlots));
        for (; at < m_overflow.size() && m_overflow[at].first / 2 == i; ++at)
            (m_overflow[at].first % 2 ? towards : away).push_back(m_overflow[at].second);
        if (!away.empty() && !towards.empty())
            PairPoint(part, away.data(), static_cast<int>(away.size()), towards.data(),
                      static_cast<int>(towards.size()), pair);
    }
}

// One thread's share of linking and of filling the buckets. It lists the
// edges whose smaller point is in its range by a counting sort (every
// thread reads every triangle and keeps its own edges), pairs them, counts
// the degrees of its triangles once every thread has made its links, and
// puts its stretch of the active list on the buckets; one thread alone on a
// large mesh lists and pairs the edges band by band. The threads meet at
// `sync` between the steps; with one part the steps simply follow each
// other. Nothing made depends on how the work is shared out. When crowded
// edges are found the buckets are left to the calling thread, which links
// those edges first.
template <class W>
void Stripper<W>::LinkPart(Part *parts, int k, int numParts, std::barrier<> *sync)
{
    Part &part = parts[k];
    W *count = m_first + 1;
    size_t firstList = 2 * part.m_point_begin, endList = 2 * part.m_point_end;
    // Every point is this part's when it is the only one.
    auto forEachEdge = [&](auto f) {
        if (numParts == 1)
            ForEachEdge<true>(part, k, f);
        else
            ForEachEdge<false>(part, k, f);
    };
    // Bands place their edges without counting them first.
    if (!m_lists_counted && m_num_bands == 1) {
        std::fill(count + firstList, count + endList, W(0));
        forEachEdge([&](W, int from, int to) { ++count[ListOf(from, to)]; });
    }
    if (m_own_classes) {
        for (size_t w = part.m_word_begin; w < part.m_word_end; ++w) {
            for (uint64_t bits = m_linkable[w]; bits; bits &= bits - 1) {
                size_t t = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
                const LcOgTriMesh::TCorners &c = m_corners[t];
                m_own_classes[3 * t] = m_veq[c[0]];
                m_own_classes[3 * t + 1] = m_veq[c[1]];
                m_own_classes[3 * t + 2] = m_veq[c[2]];
            }
        }
    }
    if (m_num_bands > 1) {
        LinkInBands(part);
    } else {
        part.m_total = StartLists(count, firstList, endList);
        sync->arrive_and_wait();

        // count[list] runs as the next free place of the list; it ends as
        // the end of the list, which is where the next list begins.
        W base = 0;
        for (int j = 0; j < k; ++j)
            base += parts[j].m_total;
        if (base > 0)
            for (size_t list = firstList; list < endList; ++list)
                count[list] += base;
        EdgeUse *const uses = m_uses;
        forEachEdge([&](W edge, int from, int to) {
            Place(uses + count[ListOf(from, to)]++, edge, std::max(from, to));
        });
        sync->arrive_and_wait();

        PairPoints(part);
        sync->arrive_and_wait();
    }

    // A triangle's degree is counted from its links once every link is made
    // (a triangle's edges may be linked by different threads): with one
    // part, as the buckets are filled; with several, or when crowded edges
    // are left to link, in a pass of its own.
    const W none = m_none;
    const W *const links = m_links;
    auto degreeOf = [links, none](size_t t) {
        const W *l = links + 3 * t;
        return static_cast<signed char>((l[0] < none) + (l[1] < none) + (l[2] < none));
    };
    bool crowded = false;
    for (int j = 0; j < numParts; ++j)
        crowded = crowded || parts[j].m_any_crowded;
    if (numParts > 1 || crowded) {
        for (size_t w = part.m_word_begin; w < part.m_word_end; ++w) {
            for (uint64_t bits = m_gathered[w]; bits; bits &= bits - 1) {
                size_t t = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
                m_degree[t] = degreeOf(t);
            }
        }
    }
    if (crowded)
        return;
    sync->arrive_and_wait();

    // The buckets hold the active list in order: with several parts, each
    // counts its stretch, then writes it after the stretches before it.
    size_t next[4] = {};
    if (numParts > 1) {
        ForEachInOrder(part.m_order_begin, part.m_order_end,
                       [&](int t) { ++part.m_bucket_count[m_degree[t]]; });
        sync->arrive_and_wait();
        for (int j = 0; j < k; ++j)
            for (int d = 0; d < 4; ++d)
                next[d] += parts[j].m_bucket_count[d];
    }
    if (numParts > 1) {
        ForEachInOrder(part.m_order_begin, part.m_order_end, [&](int t) {
            int d = m_degree[t];
            m_bucket[d][next[d]++] = t;
        });
    } else {
        signed char *const degree = m_degree;
        int *const bucket[4] = {m_bucket[0], m_bucket[1], m_bucket[2], m_bucket[3]};
        ForEachInOrder(part.m_order_begin, part.m_order_end, [&](int t) {
            signed char d = degreeOf(static_cast<size_t>(t));
            degree[t] = d;
            bucket[d][next[d]++] = t;
        });
        for (int d = 0; d < 4; ++d)
            part.m_bucket_count[d] = next[d];
    }
}

// Settles an edge that exactly one triangle runs each way: linked exactly
// when the classes agree. A triangle that runs an edge both ways repeats a
// point; the list walk passes it over as the rule has it.
template <class W>
inline void Stripper<W>::Pair(Part &part, W away, W towards)
{
    int a = Tri(away), e = Edge(away);
    int b = Tri(towards), f = Edge(towards);
    if (a == b) {
        MarkCrowded(part, away);
        MarkCrowded(part, towards);
        return;
    }
    const int *ka = m_classes + 3 * static_cast<size_t>(a);
    const int *kb = m_classes + 3 * static_cast<size_t>(b);
    if (ka[e] == kb[Next3(f)] && ka[Next3(e)] == kb[f]) {
        // Each edge word is written by the one thread that owns the edge's
        // smaller point.
        LinkOf(a, e) = towards;
        LinkOf(b, f) = away;
    }
}

template <class W>
void Stripper<W>::MarkCrowded(Part &part, W edge)
{
    part.m_any_crowded = true;
    int t = Tri(edge);
    LinkOf(t, Edge(edge)) = m_crowded_word;
    // Other threads may mark other triangles of the same word.
    __atomic_fetch_or(&m_crowded[static_cast<size_t>(t) >> 6], uint64_t(1) << (t & 63), __ATOMIC_RELAXED);
}

// Pairs the edges of one long point list: both halves sorted by their
// other point, then walked side by side.
template <class W>
void Stripper<W>::PairSorted(Part &part, EdgeUse *away, size_t numAway, EdgeUse *towards, size_t numTowards)
{
    auto byOther = [](const EdgeUse &x, const EdgeUse &y) { return x.m_other < y.m_other; };
    std::sort(away, away + numAway, byOther);
    std::sort(towards, towards + numTowards, byOther);
    size_t i = 0, j = 0;
    while (i < numAway && j < numTowards) {
        int q = away[i].m_other;
        if (towards[j].m_other < q) {
            ++j;
            continue;
        }
        size_t i1 = i;
        while (i1 < numAway && away[i1].m_other == q)
            ++i1;
        size_t j1 = j;
        while (j1 < numTowards && towards[j1].m_other == q)
            ++j1;
        if (j1 == j + 1 && i1 == i + 1) {
            Pair(part, away[i].m_edge, towards[j].m_edge);
        } else if (j1 > j) {
            for (size_t u = i; u < i1; ++u)
                MarkCrowded(part, away[u].m_edge);
            for (size_t u = j; u < j1; ++u)
                MarkCrowded(part, towards[u].m_edge);
        }
        i = i1;
        j = j1;
    }
}

#if defined(__SSE2__)
template <class W>
template <class V>
inline void Stripper<W>::UniquePair::operator()(V u, V v, int lanes) const
{
    __m128i tu = _mm_srli_epi32(u, 2), tv = _mm_srli_epi32(v, 2);
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(tu, tv))) & lanes) {
        alignas(16) uint32_t wu[4], wv[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(wu), u);
        _mm_store_si128(reinterpret_cast<__m128i *>(wv), v);
        for (; lanes; lanes &= lanes - 1) {
            int i = __builtin_ctz(static_cast<unsigned>(lanes));
            (*this)(static_cast<W>(wu[i]), static_cast<W>(wv[i]));
        }
        return;
    }
    const __m128i three = _mm_set1_epi32(3), two = _mm_set1_epi32(2), one = _mm_set1_epi32(1);
    // 3t + e, and the next place: one on, or two back for edge 2.
    auto places = [&](__m128i w, __m128i t, __m128i *next) {
        __m128i at = _mm_sub_epi32(w, t);
        __m128i last = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(w, three), two), three);
        *next = _mm_sub_epi32(_mm_add_epi32(at, one), last);
        return at;
    };
    __m128i nu, nv;
    __m128i iu = places(u, tu, &nu), iv = places(v, tv, &nv);
    // The lanes are taken out of the registers two at a time rather than
    // stored and read back: a place read back waits for its store to be
    // passed on, and the reads of the classes wait for the place.
    auto halves = [](__m128i x, uint64_t *low, uint64_t *high) {
        *low = static_cast<uint64_t>(_mm_cvtsi128_si64(x));
        *high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(x, x)));
    };
    uint64_t iu01, iu23, iv01, iv23, ju01, ju23, jv01, jv23, wu01, wu23, wv01, wv23;
    halves(iu, &iu01, &iu23);
    halves(iv, &iv01, &iv23);
    halves(nu, &ju01, &ju23);
    halves(nv, &jv01, &jv23);
    halves(u, &wu01, &wu23);
    halves(v, &wv01, &wv23);
    const int *const classes = m_classes;
    W *const links = m_links;
    auto link = [&](int shift, uint64_t iu2, uint64_t jv2, uint64_t ju2, uint64_t iv2, uint64_t wu2,
                    uint64_t wv2) {
        uint32_t a = static_cast<uint32_t>(iu2 >> shift), b = static_cast<uint32_t>(jv2 >> shift);
        uint32_t c = static_cast<uint32_t>(ju2 >> shift), d = static_cast<uint32_t>(iv2 >> shift);
        if (classes[a] == classes[b] && classes[c] == classes[d]) {
            links[a] = static_cast<W>(static_cast<uint32_t>(wv2 >> shift));
            links[d] = static_cast<W>(static_cast<uint32_t>(wu2 >> shift));
        }
    };
    if (lanes & 1)
        link(0, iu01, jv01, ju01, iv01, wu01, wv01);
    if (lanes & 2)
        link(32, iu01, jv01, ju01, iv01, wu01, wv01);
    if (lanes & 4)
        link(0, iu23, jv23, ju23, iv23, wu23, wv23);
    if (lanes & 8)
        link(32, iu23, jv23, ju23, iv23, wu23, wv23);
}
#endif

#if defined(__SSE2__)
// Pairs the edges of a point with at most four edges each way, all compared
// at once: each edge away from the point against every edge towards it,
// counted for both. Calls pair(away, towards, lanes) once, with
// the words of the edges away from the point, those of the edges towards it
// that they met, and a bit per place for each edge that exactly one
// triangle runs each way, and returns true; returns false, with nothing
// done, when an edge is crowded, for the caller to settle the point one
// edge at a time. The lists lie in the table of edges, which has room for
// four entries past its last, or in a point's four places each way, so four
// entries are read from each.
template <class W>
template <class F>
inline bool Stripper<W>::PairFew(const EdgeUse *away, int numAway, const EdgeUse *towards, int numTowards,
                                 F pair)
{
    // Per count, the places past it.
    alignas(16) static const int32_t kPast[5][4] = {
        {-1, -1, -1, -1}, {0, -1, -1, -1}, {0, 0, -1, -1}, {0, 0, 0, -1}, {0, 0, 0, 0}};
    // The edges towards the point, whose others and edge words are both
    // taken apart below.
    __m128 towardsLow = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(towards)));
    __m128 towardsHigh = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(towards + 2)));
    __m128 awayLow = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(away)));
    __m128 awayHigh = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(away + 2)));
    auto others = [](__m128 low, __m128 high) {
        return _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    // Points are never negative: the places past the edges away hold -1,
    // those past the edges towards -2, so neither matches anything.
    __m128i pastAway = _mm_load_si128(reinterpret_cast<const __m128i *>(kPast[numAway]));
    __m128i pastTowards = _mm_load_si128(reinterpret_cast<const __m128i *>(kPast[numTowards]));
    __m128i a = _mm_or_si128(others(awayLow, awayHigh), pastAway);
    __m128i t = _mm_add_epi32(
        _mm_or_si128(_mm_castps_si128(_mm_shuffle_ps(towardsLow, towardsHigh, _MM_SHUFFLE(3, 1, 3, 1))),
                     pastTowards),
        pastTowards);
    // Place i against place i + r of the other list (r = 0 to 3): minus the
    // number of equal others, and which r matched.
    __m128i t1 = _mm_shuffle_epi32(t, _MM_SHUFFLE(0, 3, 2, 1));
    __m128i t2 = _mm_shuffle_epi32(t, _MM_SHUFFLE(1, 0, 3, 2));
    __m128i t3 = _mm_shuffle_epi32(t, _MM_SHUFFLE(2, 1, 0, 3));
    __m128i e0 = _mm_cmpeq_epi32(a, t), e1 = _mm_cmpeq_epi32(a, t1);
    __m128i e2 = _mm_cmpeq_epi32(a, t2), e3 = _mm_cmpeq_epi32(a, t3);
    __m128i opposite = _mm_add_epi32(_mm_add_epi32(e0, e1), _mm_add_epi32(e2, e3));
    // Per place of the list towards the point, minus the number of edges
    // away from it that met it: the same comparisons turned back.
    __m128i metBy = _mm_add_epi32(_mm_add_epi32(e0, _mm_shuffle_epi32(e1, _MM_SHUFFLE(2, 1, 0, 3))),
                                  _mm_add_epi32(_mm_shuffle_epi32(e2, _MM_SHUFFLE(1, 0, 3, 2)),
                                                _mm_shuffle_epi32(e3, _MM_SHUFFLE(0, 3, 2, 1))));
    // An edge is crowded exactly when an edge one way meets two the other
    // way: two edges away from the point with the same other both meet the
    // edges towards it that have that other, and the other way round. Edges
    // one way that meet nothing the other way are neither linked nor
    // crowded.
    const __m128i minusOne = _mm_set1_epi32(-1);
    if (_mm_movemask_ps(_mm_castsi128_ps(
            _mm_or_si128(_mm_cmplt_epi32(opposite, minusOne), _mm_cmplt_epi32(metBy, minusOne)))))
        return false;
    // Now each edge away from the point meets at most one edge towards it.
    int pairs = _mm_movemask_ps(_mm_castsi128_ps(opposite));
    if (!pairs)
        return true;
    // The word of the edge towards the point that each edge away from it
    // met, taken from the shift that matched, so that each pair's two words
    // lie at places known before any is read.
    __m128i te = _mm_castps_si128(_mm_shuffle_ps(towardsLow, towardsHigh, _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i matched =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(e0, te),
                                  _mm_and_si128(e1, _mm_shuffle_epi32(te, _MM_SHUFFLE(0, 3, 2, 1)))),
                     _mm_or_si128(_mm_and_si128(e2, _mm_shuffle_epi32(te, _MM_SHUFFLE(1, 0, 3, 2))),
                                  _mm_and_si128(e3, _mm_shuffle_epi32(te, _MM_SHUFFLE(2, 1, 0, 3)))));
    pair(_mm_castps_si128(_mm_shuffle_ps(awayLow, awayHigh, _MM_SHUFFLE(2, 0, 2, 0))), matched, pairs);
    return true;
}
#endif

// Links the edges that exactly one triangle runs each way and marks the
// others that triangles run both ways as crowded.
//
// An edge P->Q of a whose reverse Q->P only b runs, and that no triangle but
// a runs P->Q, has b as its only candidate and is b's only candidate back:
// the link is made exactly when the classes agree, whatever the order in
// which the triangles are visited. Each edge is settled at its smaller
// point P from the edges running away from P; an edge that no triangle
// runs that way has no link to make.
template <class W>
void Stripper<W>::PairPoints(Part &part)
{
    EdgeUse *const uses = m_uses;
    const W *const first = m_first;
    const UniquePair pair{this, &part, m_classes, m_links};
    // The lists' bounds are held in locals: the links stored between may
    // alias them for all the compiler knows.
    const size_t endPoint = part.m_point_end;
    W next = first[2 * part.m_point_begin];
    for (size_t p = part.m_point_begin; p < endPoint; ++p) {
        W from = next, middle = first[2 * p + 1];
        next = first[2 * p + 2];
        EdgeUse *away = uses + from;
        EdgeUse *towards = uses + middle;
        int numAway = static_cast<int>(middle - from);
        int numTowards = static_cast<int>(next - middle);
        // Nothing to link without an edge each way.
        if (numAway == 0 || numTowards == 0)
            continue;
        PairLists<false>(part, away, numAway, towards, numTowards, pair);
    }
}

// Pairs the edges at one point: four at once when both lists have at most
// four (always so when kFew), else, or when an edge is crowded, one at a
// time.
template <class W>
template <bool kFew, class F>
inline void Stripper<W>::PairLists(Part &part, EdgeUse *away, int numAway, EdgeUse *towards, int numTowards,
                                   F pair)
{
#if defined(__SSE2__)
    if constexpr (sizeof(EdgeUse) == 8) {
        if ((kFew || (numAway <= 4 && numTowards <= 4)) && PairFew(away, numAway, towards, numTowards, pair))
            return;
    }
#endif
    PairPoint(part, away, numAway, towards, numTowards, pair);
}

// Pairs the edges at one point one edge at a time; kept out of the loop
// over the points, which most points leave at PairFew, so that the loop
// keeps its values in registers.
template <class W>
template <class F>
[[gnu::noinline]] void Stripper<W>::PairPoint(Part &part, EdgeUse *away, int numAway, EdgeUse *towards,
                                              int numTowards, F pair)
{
    if (numAway + numTowards > kSortedPairing) {
        PairSorted(part, away, static_cast<size_t>(numAway), towards, static_cast<size_t>(numTowards));
        return;
    }
    // Usually no edge is listed twice the same way: then each edge
    // away from p has at most one reverse, and the first found is it.
    // One bit per other point, taken modulo 64, shows that at once for
    // most points; only a clash of bits needs the edges compared. Without
    // a clash, the bit of an edge away from p names the one edge towards
    // p that may be its reverse.
    uint64_t awayBits = 0, towardsBits = 0;
    // The bits met twice.
    uint64_t clash = 0;
    unsigned char towardsAt[64];
    for (int j = 0; j < numTowards; ++j) {
        int bitIndex = towards[j].m_other & 63;
        uint64_t bit = uint64_t(1) << bitIndex;
        clash |= towardsBits & bit;
        towardsBits |= bit;
        towardsAt[bitIndex] = static_cast<unsigned char>(j);
    }
    for (int i = 0; i < numAway; ++i) {
        uint64_t bit = uint64_t(1) << (away[i].m_other & 63);
        clash |= awayBits & bit;
        awayBits |= bit;
    }
    if (!clash) {
        if (!(awayBits & towardsBits))
            return;
        for (int i = 0; i < numAway; ++i) {
            int q = away[i].m_other;
            if (!((towardsBits >> (q & 63)) & 1))
                continue;
            const EdgeUse &reverse = towards[towardsAt[q & 63]];
            if (reverse.m_other == q)
                pair(away[i].m_edge, reverse.m_edge);
        }
        return;
    }
    bool repeated = false;
    for (int i = 1; i < numAway; ++i)
        for (int j = 0; j < i; ++j)
            repeated |= away[i].m_other == away[j].m_other;
    for (int i = 1; i < numTowards; ++i)
        for (int j = 0; j < i; ++j)
            repeated |= towards[i].m_other == towards[j].m_other;
    if (!repeated) {
        for (int i = 0; i < numAway; ++i) {
            int q = away[i].m_other;
            for (int j = 0; j < numTowards; ++j) {
                if (towards[j].m_other == q) {
                    pair(away[i].m_edge, towards[j].m_edge);
                    break;
                }
            }
        }
        return;
    }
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
        if (same == 1 && opposite == 1) {
            pair(away[i].m_edge, towards[twin].m_edge);
            continue;
        }
        // Crowded: every triangle on the edge waits for the list walk.
        for (int j = 0; j < numAway; ++j)
            if (away[j].m_other == q)
                MarkCrowded(part, away[j].m_edge);
        for (int j = 0; j < numTowards; ++j)
            if (towards[j].m_other == q)
                MarkCrowded(part, towards[j].m_edge);
    }
}

template <class W>
void Stripper<W>::Connect(int a, int e, int b, int f)
{
    LinkOf(a, e) = Word(b, f);
    LinkOf(b, f) = Word(a, e);
    ++m_degree[a];
    ++m_degree[b];
}

// Links the crowded edges by the first-candidate rule: for each active
// triangle in list order and each of its crowded edges 0, 1, 2 not linked
// yet, the first triangle in the list of the edge's start point that
// qualifies. Other edges do not depend on that order; a crowded edge's
// candidates are the triangles on the same edge, all crowded there too.
template <class W>
void Stripper<W>::LinkCrowded()
{
    ForEachInOrder(0, m_count, [this](int a) {
        if (!TestBit(m_linkable, a) || !TestBit(m_crowded, a))
            return;
        for (int e = 0; e < 3; ++e)
            if (LinkOf(a, e) == m_crowded_word)
                LinkByListWalk(a, e);
    });
}

// Edge e of a linked to the first triangle in the list of the edge's start
// point P that runs the edge the other way, with vertices of the same
// classes and a free edge there.
template <class W>
void Stripper<W>::LinkByListWalk(int a, int e)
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
            LinkOf(b, cq) >= m_none) {
            Connect(a, e, b, cq);
            return;
        }
        b = m_tplist[b][cp];
    }
}

// Pushes every triangle on the bucket of its degree, in active-list order.
template <class W>
void Stripper<W>::FillBuckets()
{
    for (int d = 0; d < 4; ++d)
        m_bucket_size[d] = 0;
    ForEachInOrder(0, m_count, [this](int t) {
        int d = m_degree[t];
        m_bucket[d][m_bucket_size[d]++] = t;
    });
}

template <class W>
template <class F>
inline void Stripper<W>::ForEachInOrder(size_t begin, size_t end, F f) const
{
    if (m_assumed_down) {
        for (int t = m_capacity - 1 - static_cast<int>(begin), last = m_capacity - 1 - static_cast<int>(end);
             t > last; --t)
            f(t);
        return;
    }
    for (size_t i = begin; i < end; ++i)
        f(m_order[i]);
}

// The number of triangles a strip from s leaving through exit would have
// (capped at the good-walk length), without emitting anything.
template <class W>
int Stripper<W>::WalkLength(int s, int exit) const
{
    int count = 1;
    int a = s;
    int x = exit;
    for (int k = 0; count < kGoodWalk; ++k) {
        W w = LinkOf(a, x);
        if (!IsLive(w))
            break;
        int n = Edge(w);
        ++count;
        x = (k % 2 == 0) ? Prev3(n) : Next3(n);
        a = Tri(w);
    }
    return count;
}

// The start of the next strip and its exit edge (-1 for none), or -1 when
// every triangle has been emitted. A degree-0 triangle is taken first;
// otherwise the walks from the linked edges of the triangles of the buckets
// of degree 1, 2 and 3, in bucket order, are measured, taking the first
// that reaches kGoodWalk triangles, else the longest of kMaxTries.
// Entries that are no longer current are dropped from the stacks as the
// scan passes them.
template <class W>
int Stripper<W>::ChooseStart(int *exit)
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
        const signed char *const degree = m_degree;
        while (tries < kMaxTries && bestLength < kGoodWalk && numKept < kMaxTries) {
            // The mark below the bucket ends the scan at i == 0; it is read
            // through a signed index, bucket[-1].
            while (degree[bucket[static_cast<std::ptrdiff_t>(i) - 1]] != d)
                --i;
            if (i == 0)
                break;
            int t = bucket[--i];
            kept[numKept++] = t;
            for (int e = 2; e >= 0 && tries < kMaxTries && bestLength < kGoodWalk; --e) {
                if (!IsLive(LinkOf(t, e)))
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

// Walks the strips. An emitted triangle goes onto the new active list (in
// place), its degree becomes -1, which cuts its neighbours' links back, and
// each neighbour not emitted yet moves to the bucket one degree lower. The
// neighbour a strip goes on to is emitted next, before any start is chosen,
// so its degree and bucket are left as they are.
template <class W>
void Stripper<W>::EmitStrips()
{
    // The walk is made for each case, so that it tests neither per
    // triangle.
    if (m_lists)
        m_own_vertices ? EmitStripsAs<true, true>() : EmitStripsAs<true, false>();
    else
        m_own_vertices ? EmitStripsAs<false, true>() : EmitStripsAs<false, false>();
}

template <class W>
template <bool kInPlace, bool kOwn>
void Stripper<W>::EmitStripsAs()
{
    // The walk's state is kept in locals, which stores to the degrees (bytes,
    // which may alias anything) cannot touch.
    const W *const links = m_links;
    signed char *const degree = m_degree;
    const bool own = kOwn;
    const LcOgTriMesh::TCorners *const corners = m_corners;
    LcOgEntityMesh::EAList *const lists = m_lists;
    int head = m_active_head;
    auto vertex = [&](int t, int c) { return own ? 3 * t + c : corners[t][c]; };
    // An emitted triangle goes onto the new active list (in place) and its
    // degree becomes -1.
    auto emit = [&](int t) {
        if (kInPlace) {
            lists[t].next = head;
            lists[t].prev = -1;
            if (head >= 0)
                lists[head].prev = t;
            head = t;
        }
        degree[t] = -1;
    };
    // The next free place of the stacks of degree 0 to 2, the only ones a
    // triangle is lowered to.
    int *top0, *top1, *top2;
    // The neighbour across edge e of an emitted triangle, when it is not
    // emitted yet, moves to the bucket one degree lower. It is written at
    // the top of all three stacks, and only its own stack's top moves on,
    // so that the tops stay in registers instead of each push waiting for
    // the one before to store its top.
    auto lower = [&](int t, int e) {
        int u = Tri(links[3 * static_cast<size_t>(t) + static_cast<size_t>(e)]);
        int d = degree[u];
        if (d < 0)
            return;
        degree[u] = static_cast<signed char>(--d);
        *top0 = u;
        *top1 = u;
        *top2 = u;
        top0 += d == 0;
        top1 += d == 1;
        top2 += d == 2;
    };
    // Emits t and lowers its neighbours but the one across edge skip (-1:
    // none).
    auto remove = [&](int t, int skip) {
        emit(t);
        for (int e = 0; e < 3; ++e)
            if (e != skip)
                lower(t, e);
    };

    // A strip of n triangles has n + 2 vertices, and no strip has more
    // triangles than are left: the room is checked once per strip. Long
    // strips need little more than a vertex per triangle, so the room grows
    // by an eighth at a time, which writes fewer places that are then only
    // written again. Strips for the callbacks are each made at the start of
    // one buffer with room for the longest there can be.
    size_t left = m_count;
    size_t used = 0;
    const LcOgTriMeshOut::VertexCB vertexCB = m_output.vertexCB;
    std::vector<int> *const vertices = vertexCB ? nullptr : m_output.vertices;
    int *const strip = vertexCB ? m_scratch.m_strip.Get<int>(m_count + 2) : nullptr;
    // The caller's vector is written over rather than filled with zeros
    // first; it is cut to what was written at the end.
    if (vertices && vertices->size() < m_count + 2)
        vertices->resize(m_count + 2);
    for (;;) {
        int exit = -1;
        int start = ChooseStart(&exit);
        if (start < 0)
            break;
        if (vertices && vertices->size() < used + left + 2)
            vertices->resize(std::max(used + left + 2, vertices->size() + vertices->size() / 8));
        top0 = m_bucket[0] + m_bucket_size[0];
        top1 = m_bucket[1] + m_bucket_size[1];
        top2 = m_bucket[2] + m_bucket_size[2];
        int *const first = vertices ? vertices->data() + used : strip;
        int *out = first;
        int c0 = exit == 0 ? 2 : (exit == 1 ? 0 : 1);
        out[0] = vertex(start, c0);
        out[1] = vertex(start, Next3(c0));
        out[2] = vertex(start, Prev3(c0));
        out += 3;
        int a = start;
        // The edge by which the strip entered a; -1 at its start.
        int entry = -1;
        if (exit >= 0) {
            // The strip enters each triangle b across its edge n, whose link
            // lies at 3b + n, and leaves it by the edge before n on even
            // steps, the edge after it on odd ones; the two steps are written
            // out so that the place of the next link follows from the link
            // word by arithmetic alone. The vertex a step adds is the corner
            // before n.
            static const signed char kPrev[4] = {2, 0, 1, 0};
            size_t at = 3 * static_cast<size_t>(a) + static_cast<size_t>(exit);
            int before = start;
            auto step = [&](auto odd) {
                W w = links[at];
                int b = Tri(w);
                if (degree[b] < 0)
                    return false;
                // Strips over regular meshes advance by the same number of
                // triangles every two steps: on even steps, fetch what the
                // walk will read kWalkAhead such pairs of steps on, the links
                // of the triangle there and of the one after it (which may
                // end on the next line), the two triangles of that pair of
                // steps, and its degree, so that they are in the cache when
                // the walk comes to them (a wrong guess costs only the
                // fetches).
                if (!decltype(odd)::value) {
                    // A fetch ahead never faults, so a guess past either
                    // end of the arrays needs no test.
                    int64_t ahead = b + kWalkAhead * (static_cast<int64_t>(b) - before);
                    uintptr_t l =
                        reinterpret_cast<uintptr_t>(links) + 3 * sizeof(W) * static_cast<uintptr_t>(ahead);
                    __builtin_prefetch(reinterpret_cast<const void *>(l));
                    __builtin_prefetch(reinterpret_cast<const void *>(l + 5 * sizeof(W)));
                    __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(degree) +
                                                                      static_cast<uintptr_t>(ahead)));
                }
                before = a;
                int n = Edge(w);
                size_t back = static_cast<size_t>(w - (w >> 2));
                size_t previous = n == 0 ? back + 2 : back - 1;
                *out++ = own ? static_cast<int>(previous) : corners[b][kPrev[n]];
                // Past the start, the neighbour a was entered from has been
                // emitted and b is emitted next: only the third neighbour is
                // lowered.
                int x = static_cast<int>(at - 3 * static_cast<size_t>(a));
                if (entry >= 0) {
                    emit(a);
                    lower(a, 3 - entry - x);
                } else {
                    remove(a, x);
                }
                entry = n;
                at = decltype(odd)::value ? (n == 2 ? back - 2 : back + 1) : previous;
                a = b;
                return true;
            };
            while (step(std::false_type()) && step(std::true_type())) {
            }
        }
        remove(a, entry);
        m_bucket_size[0] = static_cast<size_t>(top0 - m_bucket[0]);
        m_bucket_size[1] = static_cast<size_t>(top1 - m_bucket[1]);
        m_bucket_size[2] = static_cast<size_t>(top2 - m_bucket[2]);
        size_t length = static_cast<size_t>(out - first);
        left -= length - 2;
        if (vertices) {
            used += length;
            m_output.lengths->push_back(static_cast<int>(length));
        } else {
            for (const int *v = first; v != out; ++v)
                vertexCB(*v, m_output.data);
            if (m_output.endCB)
                m_output.endCB(m_output.data);
        }
    }
    if (vertices)
        vertices->resize(used);
    m_active_head = head;
}

// Shares the triangles, the points and the active list out evenly.
template <class W>
std::vector<typename Stripper<W>::Part> Stripper<W>::PlanParts(int numParts) const
{
    size_t n = static_cast<size_t>(numParts);
    size_t words = (static_cast<size_t>(m_capacity) + 63) / 64;
    std::vector<Part> parts(n);
    for (size_t k = 0; k < n; ++k) {
        parts[k].m_word_begin = words * k / n;
        parts[k].m_word_end = words * (k + 1) / n;
        parts[k].m_point_begin = m_num_points * k / n;
        parts[k].m_point_end = m_num_points * (k + 1) / n;
        parts[k].m_order_begin = m_count * k / n;
        parts[k].m_order_end = m_count * (k + 1) / n;
    }
    return parts;
}

template <class W>
void Stripper<W>::Run(bool inPlace)
{
    // Gathered again by walking the list when Check finds that it does not
    // run down by one after all.
    std::vector<Part> parts;
    for (bool mayAssume = true;; mayAssume = false) {
        if (!Gather(mayAssume))
            return;
        // Part of the work goes to other threads when the mesh is large enough.
        int threads = g_max_threads.load(std::memory_order_relaxed);
        if (threads <= 0)
            threads = std::min<int>(kDefaultThreads, HardwareThreads());
        threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::clamp(threads, 1, kMaxParts)),
                                                    1 + m_count / kTrisPerThread));
        parts = PlanParts(threads);

        m_none = Word(m_capacity, 0);
        m_crowded_word = Word(m_capacity, 1);
        m_links = m_scratch.m_links.Get<W>(3 * static_cast<size_t>(m_capacity));
        m_degree = m_scratch.m_degree.Get<signed char>(static_cast<size_t>(m_capacity) + 4) + 3;
        m_degree[m_capacity] = -1;
        for (int d = 1; d <= 3; ++d)
            m_degree[-d] = static_cast<signed char>(d);
        m_first = m_scratch.m_first.Get<W>(2 * m_num_points + 1);
        m_first[0] = 0;
        // One part counts the lists as it checks the triangles; several count
        // them afterwards, each for its own points.
        for (size_t j = 0; j < std::size(m_part_start); ++j)
            m_part_start[j] = j + 1 < parts.size() ? parts[j + 1].m_point_begin : SIZE_MAX;
        m_masks = parts.size() > 1 ? m_scratch.m_masks.Get<unsigned char>(static_cast<size_t>(m_capacity))
                                   : nullptr;
        // One part on a mesh whose edges and points would fill several bands
        // notes the span of each word's points as it checks them, and
        // leaves the lists uncounted.
        m_spans = parts.size() == 1 && 3 * m_count * sizeof(EdgeUse) >= 2 * kBandBytes &&
                          m_num_points * 2 * kSlots * sizeof(EdgeUse) >= 2 * kBandBytes
                      ? m_scratch.m_spans.Get<int>(2 * ((static_cast<size_t>(m_capacity) + 63) / 64))
                      : nullptr;
        auto check = [this, &parts](int k, int, std::barrier<> *) {
            Check(parts[static_cast<size_t>(k)], m_lists_counted);
        };
        m_lists_counted = parts.size() == 1 && !m_spans;
        if (m_lists_counted)
            std::fill(m_first + 1, m_first + 2 * m_num_points + 1, W(0));
        if (!RunParts(parts, check)) {
            parts = PlanParts(1);
            m_lists_counted = true;
            std::fill(m_first + 1, m_first + 2 * m_num_points + 1, W(0));
            RunParts(parts, check);
        }
        bool down = true;
        for (const Part &part : parts)
            down = down && part.m_list_down;
        if (!m_assumed_down || down)
            break;
    }
    for (const Part &part : parts) {
        m_num_linkable += part.m_num_linkable;
        m_own_vertices = m_own_vertices && part.m_own_vertices;
    }
    if (m_spans)
        PlanBands();
    // Check leaves clearing the links to the bands when it notes the spans.
    if (m_spans && m_num_bands == 1)
        FillWords(m_links, 3 * static_cast<size_t>(m_capacity), m_none);

    // The table of edges, with room for four entries past the last that
    // the pairing reads without using (in bands, the places of a band's
    // points, set once so that the places a point leaves unused hold
    // values), and afterwards the buckets, with two spare places per stack.
    size_t room = m_count + 2;
    size_t table = m_num_bands > 1 ? kSlots * 2 * BandPoints() : 3 * m_num_linkable + 4;
    size_t uses = std::max<size_t>(table, (4 * room * sizeof(int) + sizeof(EdgeUse) - 1) / sizeof(EdgeUse));
    m_uses = m_scratch.m_uses.Get<EdgeUse>(uses);
    if (m_num_bands > 1)
        std::fill(m_uses, m_uses + table, EdgeUse{0, 0});
    else
        std::fill(m_uses + 3 * m_num_linkable, m_uses + 3 * m_num_linkable + 4, EdgeUse{0, 0});
    for (int d = 0; d < 4; ++d)
        m_bucket[d] = reinterpret_cast<int *>(m_uses) + static_cast<size_t>(d) * room;
    m_own_classes =
        m_own_vertices ? nullptr : m_scratch.m_classes.Get<int>(3 * static_cast<size_t>(m_capacity));
    m_classes = m_own_vertices ? m_veq : m_own_classes;
    auto link = [this, &parts](int k, int numParts, std::barrier<> *sync) {
        LinkPart(parts.data(), k, numParts, sync);
    };
    if (!RunParts(parts, link)) {
        parts = PlanParts(1);
        RunParts(parts, link);
    }
    for (const Part &part : parts)
        m_any_crowded = m_any_crowded || part.m_any_crowded;
    if (m_any_crowded) {
        LinkCrowded();
        FillBuckets();
    } else {
        for (const Part &part : parts)
            for (int d = 0; d < 4; ++d)
                m_bucket_size[d] += part.m_bucket_count[d];
    }

    for (int d = 1; d <= 3; ++d)
        m_bucket[d][-1] = -d;

    if (inPlace) {
        m_lists = static_cast<LcOgEntityMesh::EAList *>(m_mesh->GetEAListArray()->BeginWrite());
        if (!m_lists)
            return;
    }
    EmitStrips();
    if (inPlace)
        m_mesh->SetActiveList(m_active_head);
}

// The calling thread's working arrays, how many runs of calls that keep
// them whatever their size it is in, and whether a call is using them.
thread_local Scratch t_scratch;
thread_local int t_keep_depth = 0;
thread_local bool t_scratch_busy = false;

// Marks the thread's working arrays in use for the length of a call.
class ScratchUse
{
public:
    ScratchUse() { t_scratch_busy = true; }
    ~ScratchUse() { t_scratch_busy = false; }
    ScratchUse(const ScratchUse &) = delete;
    ScratchUse &operator=(const ScratchUse &) = delete;
};

// Strips with the calling thread's working arrays, keeping them for its next
// call unless they have grown large outside a run that keeps them. A call
// made from a callback of another on the same thread gets working arrays of
// its own, freed as it ends.
void Strip(LcOgTriMesh *mesh, const StripOutput &output, bool inPlace)
{
    auto run = [&](Scratch &scratch) {
        if (mesh->GetTriCapacity() <= kMaxNarrowTris && !g_wide_links.load(std::memory_order_relaxed))
            Stripper<uint32_t>(mesh, scratch, output).Run(inPlace);
        else
            Stripper<uint64_t>(mesh, scratch, output).Run(inPlace);
    };
    if (t_scratch_busy) {
        Scratch own;
        run(own);
        return;
    }
    {
        ScratchUse use;
        run(t_scratch);
    }
    if (t_keep_depth == 0)
        t_scratch.Trim();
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

} // namespace

void LcOgTriMeshOut::SetWideLinks(bool wide)
{
    g_wide_links.store(wide, std::memory_order_relaxed);
}

void LcOgTriMeshOut::SetMaxThreads(int threads)
{
    g_max_threads.store(threads > 0 ? threads : 0, std::memory_order_relaxed);
}

void LcOgTriMeshOut::BeginKeepingWorkingArrays()
{
    ++t_keep_depth;
}

void LcOgTriMeshOut::EndKeepingWorkingArrays()
{
    if (t_keep_depth > 0 && --t_keep_depth == 0)
        t_scratch.Trim();
}

void LcOgTriMeshOut::ReleaseWorkingArrays()
{
    t_scratch.Release();
}

size_t LcOgTriMeshOut::GetRetainedBytes()
{
    return t_scratch.Bytes();
}

namespace
{

// Strips the mesh in place; the active list is rebuilt at the end, so its
// links must be writable.
void StripInPlace(LcOgTriMesh *mesh, const StripOutput &output)
{
    if (mesh && mesh->GetECornersArray()->IsValid() && mesh->GetEAListArray()->BeginWrite())
        WithClasses(mesh, [&] { Strip(mesh, output, true); });
}

// Strips a copy that shares every array; it is only read, unless it has to
// make its own vertex classes.
void StripCopy(const LcOgTriMesh &mesh, const StripOutput &output)
{
    if (mesh.GetECornersArray()->IsValid()) {
        LcOgTriMesh copy(mesh);
        WithClasses(&copy, [&] { Strip(&copy, output, false); });
    }
}

StripOutput ToArrays(std::vector<int> &vertices, std::vector<int> &lengths)
{
    lengths.clear();
    StripOutput output;
    output.vertices = &vertices;
    output.lengths = &lengths;
    return output;
}

StripOutput ToCallbacks(LcOgTriMeshOut::VertexCB vertexCB, LcOgTriMeshOut::EndStripCB endCB, void *data)
{
    StripOutput output;
    output.vertexCB = vertexCB;
    output.endCB = endCB;
    output.data = data;
    return output;
}

} // namespace

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh *mesh, std::vector<int> &vertices,
                                       std::vector<int> &lengths)
{
    StripInPlace(mesh, ToArrays(vertices, lengths));
    // The strips are written over what the vertices held; without any,
    // nothing was.
    if (lengths.empty())
        vertices.clear();
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh &mesh, std::vector<int> &vertices,
                                       std::vector<int> &lengths)
{
    StripCopy(mesh, ToArrays(vertices, lengths));
    if (lengths.empty())
        vertices.clear();
}

void LcOgTriMeshOut::GenerateTriStrips(LcOgTriMesh *mesh, VertexCB vertexCB, EndStripCB endCB, void *data)
{
    if (vertexCB)
        StripInPlace(mesh, ToCallbacks(vertexCB, endCB, data));
}

void LcOgTriMeshOut::GenerateTriStrips(const LcOgTriMesh &mesh, VertexCB vertexCB, EndStripCB endCB,
                                       void *data)
{
    if (vertexCB)
        StripCopy(mesh, ToCallbacks(vertexCB, endCB, data));
}
