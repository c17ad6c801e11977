// Entity mesh storage: array descriptions, entity lists, box and fragments.

#include "mesh/LcOgEntityMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "container/LcUVector.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "mesh/LcOgEntityMeshSubData.h"

namespace
{
constinit LcUComponent s_component;
}

int LcOgEntityMesh::Initialise()
{
    if (s_component.Initialise("LcOgEntityMesh", "LcOgEntityMesh.cpp")) {
        LcUError::Initialise();
        LcUVector::Initialise();
    }
    return 1;
}

int LcOgEntityMesh::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcUVector::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOgEntityMesh::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOgEntityMesh::GetComponent()
{
    return &s_component;
}

LcOgEntityMesh::LcOgEntityMesh(const LcOgEntityMesh &other)
{
    Construct(other.m_dimension);
    Copy(other);
}

void LcOgEntityMesh::Construct(int dimension)
{
    typedef LcOgEntityMeshArray A;
    m_dimension = dimension;
    m_active_head = -1;
    m_deleted_head = -1;
    m_num_entities = 0;
    m_num_v_equal_id = 0;
    m_num_e_frag_id = 0;
    m_fill_box_known = false;
    m_ecorners.Init(A::ePER_ENTITY, 4 * dimension, nullptr);
    m_vindex.Init(A::ePER_VERTEX, 4, nullptr);
    m_point3f.Init(A::ePER_POINT | A::eVALUE, 24, A::EqualDouble3);
    m_ealist.Init(A::ePER_ENTITY, 8, nullptr);
    m_arrays[eEFRAGID].Init(A::ePER_ENTITY, 4, A::EqualInt32);
    m_arrays[eVEQUALID].Init(A::ePER_VERTEX, 4, A::EqualInt32);
    m_arrays[eVINORMAL].Init(A::ePER_VERTEX | A::eVALUE, 4, A::EqualInt32);
    m_arrays[eVITEXCOORD].Init(A::ePER_VERTEX | A::eVALUE, 4, A::EqualInt32);
    m_arrays[eVICOLOR].Init(A::ePER_VERTEX | A::eVALUE, 4, A::EqualInt32);
    m_arrays[ePOINTTYPE].Init(A::ePER_POINT, 4, nullptr);
    m_arrays[eNORMAL3F].Init(A::ePER_VERTEX | A::eVALUE, 24, A::EqualDouble3);
    m_arrays[eTEXCOORD2F].Init(A::ePER_VERTEX | A::eVALUE, 16, A::EqualDouble2);
    m_arrays[eCOLOR4B].Init(A::ePER_VERTEX | A::eVALUE, 4, A::EqualInt32);
}

void LcOgEntityMesh::Copy(const LcOgEntityMesh &other)
{
    if (this == &other)
        return;
    m_active_head = other.m_active_head;
    m_deleted_head = other.m_deleted_head;
    m_num_entities = other.m_num_entities;
    m_num_v_equal_id = other.m_num_v_equal_id;
    m_num_e_frag_id = other.m_num_e_frag_id;
    m_fill_box_known = false;
    m_ecorners = other.m_ecorners;
    m_vindex = other.m_vindex;
    m_point3f = other.m_point3f;
    m_ealist = other.m_ealist;
    for (int i = 0; i < eNUM_ARRAYS; ++i)
        m_arrays[i] = other.m_arrays[i];
}

int LcOgEntityMesh::Init(int activate)
{
    int n = m_ecorners.GetSize();
    m_num_entities = 0;
    m_active_head = -1;
    m_deleted_head = -1;
    if (!m_ealist.SetData(n, nullptr, 0, 0))
        return 0;
    EAList *l = EditEAList();
    if (!l && n > 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        l[i].next = -1;
        l[i].prev = -1;
    }
    if (activate) {
        for (int i = 0; i < n; ++i)
            AddList(i, &m_active_head);
        m_num_entities = n;
    }
    return 1;
}

void LcOgEntityMesh::AddList(int i, int *head)
{
    if (i < 0 || i >= m_ealist.GetSize() || !head)
        return;
    EAList *l = EditEAList();
    if (!l)
        return;
    l[i].prev = -1;
    l[i].next = *head;
    if (*head >= 0 && *head < m_ealist.GetSize())
        l[*head].prev = i;
    *head = i;
}

void LcOgEntityMesh::RemoveList(int i, int *head)
{
    if (i < 0 || i >= m_ealist.GetSize() || !head)
        return;
    EAList *l = EditEAList();
    if (!l)
        return;
    int n = m_ealist.GetSize();
    int next = l[i].next;
    int prev = l[i].prev;
    if (prev >= 0 && prev < n)
        l[prev].next = next;
    if (next >= 0 && next < n)
        l[next].prev = prev;
    if (*head == i)
        *head = next;
    l[i].next = -1;
    l[i].prev = -1;
}

void LcOgEntityMesh::ConcatActiveList(int i, int j)
{
    int n = m_ealist.GetSize();
    if (i < 0 || i >= n || j >= n)
        return;
    EAList *l = EditEAList();
    if (!l)
        return;
    l[i].next = j;
    if (j >= 0)
        l[j].prev = i;
}

void LcOgEntityMesh::DeleteEntity(int i)
{
    if (i < 0 || i >= m_ealist.GetSize() || !EditEAList())
        return;
    RemoveList(i, &m_active_head);
    AddList(i, &m_deleted_head);
    --m_num_entities;
}

// The arrays are read directly (with the same range tests as the element
// accessors) since this runs on every fragment of every split.
LcLBox3f LcOgEntityMesh::CalcBox() const
{
    const EAList *l = GetEAList();
    const int *corners = GetECorners();
    const int *vindex = GetVIndex();
    const LcLPos3f *points = GetPoint3f();
    const int numEnt = m_ealist.GetSize();
    const int numCorners = m_ecorners.GetSize();
    const unsigned numVert = static_cast<unsigned>(m_vindex.GetSize());
    const unsigned numPoint = static_cast<unsigned>(m_point3f.GetSize());
    bool any = false;
    LcLPos3f lo, hi;
    // The corners in list order; dim is a constant for triangles, so their
    // corner loop is unrolled. The first corner found starts the box and each
    // later one widens it by the same comparisons, so coordinates of -0 and
    // not-a-number give the same box whichever form runs.
    auto walk = [&](auto dim) {
        int steps = 0;
        for (int e = m_active_head; e >= 0 && e < numEnt && steps < numEnt; e = l[e].next, ++steps) {
            if (e >= numCorners)
                continue;
            const int *c = corners + static_cast<long>(e) * dim;
            for (int k = 0; k < dim; ++k) {
                const unsigned v = static_cast<unsigned>(c[k]);
                if (v >= numVert)
                    continue;
                const unsigned p = static_cast<unsigned>(vindex[v]);
                if (p >= numPoint)
                    continue;
                const LcLPos3f &pos = points[p];
                if (!any) {
                    lo = pos;
                    hi = pos;
                    any = true;
                    continue;
                }
                for (int i = 0; i < 3; ++i) {
                    if (pos[i] < lo[i])
                        lo[i] = pos[i];
                    else if (pos[i] > hi[i])
                        hi[i] = pos[i];
                }
            }
        }
    };
    if (m_dimension == 3)
        walk(std::integral_constant<int, 3>());
    else
        walk(m_dimension);
    LcLBox3f box;
    if (any)
        box.SetValue(lo, hi);
    else
        box.MakeEmpty();
    return box;
}

LcLBox3f LcOgEntityMesh::CalcFragmentBox() const
{
    if (!m_fill_box_known || m_num_entities != m_fill_entities || m_ecorners.GetSize() != m_fill_entities ||
        m_point3f.GetSize() != m_fill_points)
        return CalcBox();
    LcLBox3f box;
    box.SetValue(m_fill_lo, m_fill_hi);
    return box;
}

LcOgEntIt LcOgEntityMesh::GetFirstEntity()
{
    return LcOgEntIt(this, m_active_head);
}

LcOgEntIt LcOgEntityMesh::GetEntity(int i)
{
    return LcOgEntIt(this, i);
}

void LcOgEntityMesh::DoSplitMeshCB(LcOgEntityMeshSubData *) {}

int LcOgEntityMesh::SplitMesh(SplitMeshCB cb, void *user)
{
    return Split(cb, user, false);
}

int LcOgEntityMesh::SplitMeshReleasing(SplitMeshCB cb, void *user)
{
    // The fragments are all held at once, each a mesh of some twenty arrays:
    // where they are many and small, those would outweigh the memory let go.
    const int kFewestEntitiesPerFragment = 256;
    const bool large = static_cast<long>(m_num_e_frag_id) * kFewestEntitiesPerFragment <= m_num_entities;
    std::unique_ptr<LcOgEntityMesh> probe(large ? NewFragment() : nullptr);
    return Split(cb, user, probe != nullptr);
}

void LcOgEntityMesh::ReleaseArrays()
{
    m_ecorners.Release();
    m_vindex.Release();
    m_point3f.Release();
    m_ealist.Release();
    for (LcOgEntityMeshArray &a : m_arrays)
        a.Release();
    m_active_head = -1;
    m_deleted_head = -1;
    m_num_entities = 0;
    m_num_v_equal_id = 0;
    m_num_e_frag_id = 0;
    m_fill_box_known = false;
}

// The corner count is a constant for triangles, so their corner loops are
// unrolled; any other kind gives its own count.
int LcOgEntityMesh::Split(SplitMeshCB cb, void *user, bool release)
{
    if (m_dimension == 3)
        return SplitAs(std::integral_constant<int, 3>(), cb, user, release);
    return SplitAs(m_dimension, cb, user, release);
}

template <class Dim>
int LcOgEntityMesh::SplitAs(Dim dim, SplitMeshCB cb, void *user, bool release)
{
    int numFrag = m_num_e_frag_id;
    if (numFrag <= 0)
        return 1;
    const int *frag = GetEFragId();
    int numEnt = m_ealist.GetSize();
    int numVert = m_vindex.GetSize();
    int numPoint = m_point3f.GetSize();
    const int *corners = GetECorners();
    const int *vindex = GetVIndex();
    EAList *l = EditEAList();

    // Every active entity must name a fragment and refer to real vertices
    // and points before any list is touched.
    int bad = 0;
    if (!frag || !l || m_arrays[eEFRAGID].GetSize() < numEnt || m_ecorners.GetSize() < numEnt)
        bad = 1;
    // The sizes are not negative, so each range test is one unsigned
    // comparison.
    const unsigned vertLimit = static_cast<unsigned>(numVert);
    const unsigned pointLimit = static_cast<unsigned>(numPoint);
    // Corners a split made, left as they were made, name real vertices and
    // points: only the lists and fragment ids are tested then.
    const bool cornersInRange = CornersMadeInRange();
    for (int e = m_active_head, steps = 0; !bad && e >= 0; e = l[e].next, ++steps) {
        if (e >= numEnt || steps >= numEnt ||
            static_cast<unsigned>(frag[e]) >= static_cast<unsigned>(numFrag)) {
            bad = 1;
            break;
        }
        if (cornersInRange)
            continue;
        for (int k = 0; k < dim; ++k) {
            const unsigned v = static_cast<unsigned>(corners[e * dim + k]);
            if (v >= vertLimit || static_cast<unsigned>(vindex[v]) >= pointLimit) {
                bad = 1;
                break;
            }
        }
    }
    if (bad) {
        LcUError::Post(LcUError::eWARNING, &s_component,
                       "SplitMesh: an entity has no valid fragment id, vertex or point");
        return 0;
    }

    int *heads = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(numFrag)));
    if (!heads)
        return 0;
    for (int f = 0; f < numFrag; ++f)
        heads[f] = -1;
    // Takes the head entity off one list and pushes it on another; the links
    // were checked above, so this is RemoveList then AddList without the
    // range tests.
    auto move = [](EAList *l, int *from, int *to) {
        int e = *from;
        int next = l[e].next;
        if (next >= 0)
            l[next].prev = -1;
        *from = next;
        l[e].prev = -1;
        l[e].next = *to;
        if (*to >= 0)
            l[*to].prev = e;
        *to = e;
    };
    while (m_active_head >= 0)
        move(l, &m_active_head, &heads[frag[m_active_head]]);

    // The maps from source vertices and points to fragment indices. Below 0
    // is "not in any fragment made yet": -1 at first, -2 - f where the
    // counting pass has seen the element in fragment f. Fragment f writes
    // its indices plus the counts of the fragments before it, so that every
    // value an earlier fragment wrote lies below f's base and the maps need
    // no clearing between fragments.
    LcOgEntityMeshSubData *sub = new LcOgEntityMeshSubData;
    sub->m_vertex_remap = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(numVert + 1)));
    sub->m_point_remap = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(numPoint + 1)));
    int ok = sub->m_vertex_remap && sub->m_point_remap;
    for (int v = 0; ok && v < numVert; ++v)
        sub->m_vertex_remap[v] = -1;
    for (int p = 0; ok && p < numPoint; ++p)
        sub->m_point_remap[p] = -1;
    // Clears the maps over the entities of one fragment list, where the
    // bases would not fit an index and every fragment starts from 0.
    auto clearMaps = [&](int head) {
        for (int e = head; e >= 0; e = l[e].next)
            for (int k = 0; k < dim; ++k) {
                int v = corners[e * dim + k];
                sub->m_vertex_remap[v] = -1;
                sub->m_point_remap[vindex[v]] = -1;
            }
    };
    // The work arrays need room for the largest fragment only; fragments
    // made all at once get arrays of their own counts.
    int *vertexRemap = sub->m_vertex_remap;
    int *pointRemap = sub->m_point_remap;
    int maxEnt = 0, maxVert = 0, maxPoint = 0;
    std::vector<int> counts;
    if (ok && release)
        counts.resize(3 * static_cast<size_t>(numFrag));
    // Each fragment's vertex and point bases.
    std::vector<int> bases;
    if (ok)
        bases.resize(2 * static_cast<size_t>(numFrag));
    long long vertexBase = 0, pointBase = 0;
    for (int f = 0; ok && f < numFrag; ++f) {
        const int mark = -2 - f;
        int e1 = 0, v1 = 0, p1 = 0;
        for (int e = heads[f]; e >= 0; e = l[e].next, ++e1)
            for (int k = 0; k < dim; ++k) {
                int v = corners[e * dim + k];
                // A vertex seen before in this fragment had its point seen
                // with it.
                if (vertexRemap[v] != mark) {
                    vertexRemap[v] = mark;
                    ++v1;
                    if (pointRemap[vindex[v]] != mark) {
                        pointRemap[vindex[v]] = mark;
                        ++p1;
                    }
                }
            }
        bases[2 * static_cast<size_t>(f)] = static_cast<int>(vertexBase);
        bases[2 * static_cast<size_t>(f) + 1] = static_cast<int>(pointBase);
        vertexBase = std::min<long long>(vertexBase + v1, INT_MAX);
        pointBase = std::min<long long>(pointBase + p1, INT_MAX);
        if (release) {
            counts[3 * static_cast<size_t>(f)] = e1;
            counts[3 * static_cast<size_t>(f) + 1] = v1;
            counts[3 * static_cast<size_t>(f) + 2] = p1;
        }
        maxEnt = e1 > maxEnt ? e1 : maxEnt;
        maxVert = v1 > maxVert ? v1 : maxVert;
        maxPoint = p1 > maxPoint ? p1 : maxPoint;
    }
    // A base plus an index of its fragment must stay an int; otherwise the
    // maps are cleared after each fragment instead.
    const bool clearing = vertexBase >= INT_MAX || pointBase >= INT_MAX;
    if (clearing)
        std::fill(bases.begin(), bases.end(), 0);
    auto start = [&](int f) {
        sub->m_first_entity = heads[f];
        sub->m_fragment = f;
        sub->m_vertex_base = bases[2 * static_cast<size_t>(f)];
        sub->m_point_base = bases[2 * static_cast<size_t>(f) + 1];
    };
    sub->m_ecorners.Init(m_ecorners.GetFlags(), m_ecorners.GetStride(), nullptr);
    sub->m_vindex.Init(m_vindex.GetFlags(), m_vindex.GetStride(), nullptr);
    sub->m_point3f.Init(m_point3f.GetFlags(), m_point3f.GetStride(), m_point3f.GetEqualFunc());
    sub->m_callback = cb;
    sub->m_user = user;
    sub->m_source = this;
    sub->m_num_v_equal_id = m_num_v_equal_id;
    sub->m_entity_capacity = numEnt;
    for (int i = 0; ok && i < eNUM_ARRAYS; ++i) {
        const LcOgEntityMeshArray &a = m_arrays[i];
        if (!a.IsValid())
            continue;
        unsigned flags = a.GetFlags();
        int *list = nullptr;
        int *count = nullptr;
        if ((flags & LcOgEntityMeshArray::ePER_ENTITY) && i != eEFRAGID) {
            list = sub->m_entity_props;
            count = &sub->m_num_entity_props;
        } else if (flags & LcOgEntityMeshArray::ePER_VERTEX) {
            list = sub->m_vertex_props;
            count = &sub->m_num_vertex_props;
        } else if (flags & LcOgEntityMeshArray::ePER_POINT) {
            list = sub->m_point_props;
            count = &sub->m_num_point_props;
        }
        if (!list) {
            if (!(flags & LcOgEntityMeshArray::ePER_ENTITY))
                sub->m_arrays[i] = a;
            continue;
        }
        sub->m_arrays[i].Init(flags & ~(LcOgEntityMeshArray::eREADONLY | LcOgEntityMeshArray::eEXTERNAL |
                                        LcOgEntityMeshArray::eWRITABLE_SHARED),
                              a.GetStride(), a.GetEqualFunc());
        list[(*count)++] = i;
    }
    // Room for a fragment of the given counts in every work array, also
    // where the caller's property array is shorter than the mesh.
    auto size = [sub](int e, int v, int p) {
        if (!sub->m_ecorners.SetData(e, nullptr, 0, 0) || !sub->m_vindex.SetData(v, nullptr, 0, 0) ||
            !sub->m_point3f.SetData(p, nullptr, 0, 0))
            return false;
        auto sizeProps = [sub](const int *list, int count, int n) {
            for (int j = 0; j < count; ++j)
                if (!sub->m_arrays[list[j]].SetData(n, nullptr, 0, 0))
                    return false;
            return true;
        };
        return sizeProps(sub->m_entity_props, sub->m_num_entity_props, e) &&
               sizeProps(sub->m_vertex_props, sub->m_num_vertex_props, v) &&
               sizeProps(sub->m_point_props, sub->m_num_point_props, p);
    };
    ok = ok && (release || size(maxEnt, maxVert, maxPoint));

    // Every fragment made first, then this mesh released and the fragments
    // reported one by one, each freed after its callback: while they are
    // processed, only the fragments not reported yet are held beside them.
    if (release) {
        std::vector<std::unique_ptr<LcOgEntityMesh>> fragments;
        if (ok)
            fragments.resize(static_cast<size_t>(numFrag));
        for (int f = 0; ok && f < numFrag; ++f) {
            if (heads[f] < 0)
                continue;
            const int *c = &counts[3 * static_cast<size_t>(f)];
            fragments[f].reset(NewFragment());
            if (!fragments[f] || !size(c[0], c[1], c[2])) {
                ok = 0;
                break;
            }
            start(f);
            fragments[f]->Init(sub);
            if (clearing)
                clearMaps(heads[f]);
        }
        if (ok) {
            std::free(sub->m_vertex_remap);
            std::free(sub->m_point_remap);
            delete sub;
            std::free(heads);
            ReleaseArrays();
            for (int f = 0; f < numFrag; ++f) {
                if (!fragments[f])
                    continue;
                fragments[f]->FinishFragment();
                if (cb)
                    cb(fragments[f].get(), f, user);
                fragments[f].reset();
            }
            return 1;
        }
        // Out of memory: the fragments made so far go, and the lists are
        // put back below as after a split.
        fragments.clear();
    }

    for (int f = 0; f < numFrag; ++f) {
        if (heads[f] < 0)
            continue;
        if (ok && !release) {
            start(f);
            DoSplitMeshCB(sub);
            if (clearing)
                clearMaps(heads[f]);
        }
        // The links are asked for again: a callback may have copied this mesh.
        EAList *links = EditEAList();
        if (!links) {
            ok = 0;
            break;
        }
        while (heads[f] >= 0)
            move(links, &heads[f], &m_active_head);
    }

    std::free(sub->m_vertex_remap);
    std::free(sub->m_point_remap);
    delete sub;
    std::free(heads);
    return ok;
}

void LcOgEntityMesh::Init(LcOgEntityMeshSubData *sub)
{
    const LcOgEntityMesh *src = sub->m_source;
    if (src->m_dimension == 3)
        InitAs(std::integral_constant<int, 3>(), sub);
    else
        InitAs(src->m_dimension, sub);
}

template <class Dim>
void LcOgEntityMesh::InitAs(Dim dim, LcOgEntityMeshSubData *sub)
{
    const LcOgEntityMesh *src = sub->m_source;
    const int *srcCorners = src->GetECorners();
    const int *srcVIndex = src->GetVIndex();
    const LcLPos3f *srcPoints = src->GetPoint3f();
    const EAList *srcList = src->GetEAList();

    int *corners = static_cast<int *>(sub->m_ecorners.BeginWrite());
    int *vindex = static_cast<int *>(sub->m_vindex.BeginWrite());
    LcLPos3f *points = static_cast<LcLPos3f *>(sub->m_point3f.BeginWrite());
    // One property copy: the source values with their element count, and the
    // fragment's writable values. The copy loops below run for every element
    // of every fragment, so each property is looked up once here; an element
    // past the end of a shorter source array is left as it is, as an element
    // read through the checked accessor would be.
    struct PropCopy
    {
        const char *m_from = nullptr;
        // The source elements that can be copied: its element count, 0 when
        // either side has no values.
        unsigned m_limit = 0;
        size_t m_stride = 0;
        char *m_to = nullptr;
        void One(int fromIndex, int toIndex) const
        {
            if (static_cast<unsigned>(fromIndex) >= m_limit)
                return;
            char *to = m_to + static_cast<size_t>(toIndex) * m_stride;
            const char *from = m_from + static_cast<size_t>(fromIndex) * m_stride;
            // The common element sizes (an index or colour, a vector of
            // three doubles) are copied inline.
            if (m_stride == 4)
                std::memcpy(to, from, 4);
            else if (m_stride == 24)
                std::memcpy(to, from, 24);
            else
                std::memcpy(to, from, m_stride);
        }
    };
    char *props[eNUM_ARRAYS] = {};
    auto copies = [&](const int *list, int count, PropCopy *out) {
        for (int j = 0; j < count; ++j) {
            const int i = list[j];
            if (!props[i])
                props[i] = static_cast<char *>(sub->m_arrays[i].BeginWrite());
            const LcOgEntityMeshArray &from = src->m_arrays[i];
            out[j].m_from = static_cast<const char *>(from.GetValues());
            out[j].m_limit = out[j].m_from && props[i] ? static_cast<unsigned>(from.GetSize()) : 0;
            out[j].m_stride = static_cast<size_t>(from.GetStride());
            out[j].m_to = props[i];
        }
    };
    PropCopy vertexCopies[eNUM_ARRAYS], pointCopies[eNUM_ARRAYS], entityCopies[eNUM_ARRAYS];
    const int numVertexProps = sub->m_num_vertex_props;
    const int numPointProps = sub->m_num_point_props;
    const int numEntityProps = sub->m_num_entity_props;
    copies(sub->m_vertex_props, numVertexProps, vertexCopies);
    copies(sub->m_point_props, numPointProps, pointCopies);
    copies(sub->m_entity_props, numEntityProps, entityCopies);

    int numE = 0, numV = 0, numP = 0;
    // The box of the points copied; the sum of their coordinates is
    // not-a-number where one of them is.
    LcLPos3f lo, hi;
    double sum = 0.0;
    if (corners && vindex && points) {
        int capacity = sub->m_entity_capacity;
        int *vertexRemap = sub->m_vertex_remap;
        int *pointRemap = sub->m_point_remap;
        const int vertexBase = sub->m_vertex_base;
        const int pointBase = sub->m_point_base;
        // The corners first, numbering the vertices in the order they are
        // met; each new vertex's source index is kept in its place in the
        // vertex array until the vertices are copied below. Most corners name
        // a vertex met before, so this loop holds only what every corner
        // needs.
        for (int e = sub->m_first_entity, steps = 0; e >= 0 && steps < capacity;
             e = srcList[e].next, ++steps) {
            const int *from = srcCorners + static_cast<long>(e) * dim;
            int *to = corners + static_cast<long>(numE) * dim;
            for (int k = 0; k < dim; ++k) {
                const int v = from[k];
                int r = vertexRemap[v];
                if (r < vertexBase) {
                    r = vertexBase + numV;
                    vertexRemap[v] = r;
                    vindex[numV++] = v;
                }
                to[k] = r - vertexBase;
            }
            for (int j = 0; j < numEntityProps; ++j)
                entityCopies[j].One(e, numE);
            ++numE;
        }
        // Then the vertices in their order, and each point with the first
        // vertex that names it: the order the corners met them in.
        for (int w = 0; w < numV; ++w) {
            const int v = vindex[w];
            const int p = srcVIndex[v];
            if (pointRemap[p] < pointBase) {
                const LcLPos3f &pos = srcPoints[p];
                points[numP] = pos;
                if (numP == 0) {
                    lo = pos;
                    hi = pos;
                }
                for (int i = 0; i < 3; ++i) {
                    lo[i] = pos[i] < lo[i] ? pos[i] : lo[i];
                    hi[i] = pos[i] > hi[i] ? pos[i] : hi[i];
                    sum += pos[i];
                }
                for (int j = 0; j < numPointProps; ++j)
                    pointCopies[j].One(p, numP);
                pointRemap[p] = pointBase + numP++;
            }
            vindex[w] = pointRemap[p] - pointBase;
            for (int j = 0; j < numVertexProps; ++j)
                vertexCopies[j].One(v, w);
        }
    }

    m_num_v_equal_id = sub->m_num_v_equal_id;
    m_num_e_frag_id = 0;
    // Without not-a-number, two coordinates are equal only when they are the
    // same bits or -0 and 0: a side of the box is the same value whichever
    // order the points are met in, unless it lies at zero on an axis that
    // has zeros of both signs.
    m_fill_box_known = numP > 0 && sum == sum;
    for (int i = 0; i < 3 && m_fill_box_known; ++i) {
        if (lo[i] != 0.0 && hi[i] != 0.0)
            continue;
        bool positive = false, negative = false;
        for (int p = 0; p < numP; ++p)
            if (points[p][i] == 0.0)
                (std::signbit(points[p][i]) ? negative : positive) = true;
        m_fill_box_known = !(positive && negative);
    }
    m_fill_entities = numE;
    m_fill_points = numP;
    m_fill_lo = lo;
    m_fill_hi = hi;
    m_ecorners = sub->m_ecorners;
    m_ecorners.Truncate(numE);
    m_vindex = sub->m_vindex;
    m_vindex.Truncate(numV);
    m_point3f = sub->m_point3f;
    m_point3f.Truncate(numP);
    for (int i = 0; i < eNUM_ARRAYS; ++i) {
        if (!sub->m_arrays[i].IsValid())
            continue;
        m_arrays[i] = sub->m_arrays[i];
        unsigned flags = m_arrays[i].GetFlags();
        if (i == eEFRAGID)
            continue;
        if (flags & LcOgEntityMeshArray::ePER_ENTITY)
            m_arrays[i].Truncate(numE);
        else if (flags & LcOgEntityMeshArray::ePER_VERTEX)
            m_arrays[i].Truncate(numV);
        else if (flags & LcOgEntityMeshArray::ePER_POINT)
            m_arrays[i].Truncate(numP);
    }
}
