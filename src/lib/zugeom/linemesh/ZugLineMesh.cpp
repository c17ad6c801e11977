// Line mesh storage: per-point line lists, loop test, length, deletion.

#include "linemesh/ZugLineMesh.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
// Keeps, for each point, a singly linked list of the active lines that end there. The head sits in
// the point's m_pllist entry, and each line has one next link per end in m_lplist, so a walk must
// find which end touches the point before it can follow the link. Init builds the lists from the
// corner, vertex index and point arrays, DeleteLine unlinks a line from both its points, and
// IsLoop walks the lists to count neighbours.
constinit LcUComponent s_component;
}

int ZugLineMesh::Initialise()
{
    if (s_component.Initialise("ZugLineMesh", "ZugLineMesh.cpp")) {
        LcUError::Initialise();
        LcOgEntityMesh::Initialise();
    }
    return 1;
}

int ZugLineMesh::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOgEntityMesh::Terminate();
    LcUError::Terminate();
    return 1;
}

int ZugLineMesh::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZugLineMesh::GetComponent()
{
    return &s_component;
}

ZugLineMesh::ZugLineMesh(const ZugLineMesh &other) : LcOgEntityMesh(other)
{
    Construct();
    m_lplist = other.m_lplist;
    m_pllist = other.m_pllist;
}

void ZugLineMesh::Construct()
{
    m_lplist.Init(LcOgEntityMeshArray::ePER_ENTITY, 8, nullptr);
    m_pllist.Init(LcOgEntityMeshArray::ePER_POINT, 4, nullptr);
}

void ZugLineMesh::Copy(const ZugLineMesh &other)
{
    LcOgEntityMesh::Copy(other);
    m_lplist = other.m_lplist;
    m_pllist = other.m_pllist;
}

ZugLineIt ZugLineMesh::GetFirstLine()
{
    return ZugLineIt(this, GetFirstEntityIndex());
}

ZugLineIt ZugLineMesh::GetLine(int i)
{
    return ZugLineIt(this, i);
}

ZugLinePtIt ZugLineMesh::GetFirstLineForPt(int point)
{
    const int *first = GetPLList(point);
    // A null entry and a point without lines both give an iterator at line -1.
    return ZugLinePtIt(this, first ? *first : -1, point);
}

int ZugLineMesh::Init()
{
    if (!LcOgEntityMesh::Init(0))
        return 0;
    int numLines = GetECornersArray()->GetSize();
    int numVertices = GetVIndexArray()->GetSize();
    int numPoints = GetPoint3fArray()->GetSize();
    if (!m_pllist.SetData(numPoints, nullptr, 0, 0) || !m_lplist.SetData(numLines, nullptr, 0, 0))
        return 0;
    PLList *pl = EditPLList();
    LPList *lp = EditLPList();
    if (!pl || !lp)
        return 0;
    // The heads must be -1 before the first AddList, which copies the old head into the new line's
    // link as the end of the list.
    for (int p = 0; p < numPoints; ++p)
        pl[p] = -1;
    const int *corners = GetECorners();
    const int *vindex = GetVIndex();
    const LcLPos3f *points = GetPoint3f();
    int active = 0;
    int illegal = 0;
    for (int j = 0; j < numLines; ++j) {
        lp[j].next[0] = lp[j].next[1] = -1;
        int v0 = corners[2 * j];
        int v1 = corners[2 * j + 1];
        // A corner outside the vertex array is as illegal as a point outside
        // the point array: neither can be read.
        if (v0 < 0 || v0 >= numVertices || v1 < 0 || v1 >= numVertices) {
            LcOgEntityMesh::AddList(j, EditDeletedHead());
            ++illegal;
            continue;
        }
        int g = vindex[v0];
        int h = vindex[v1];
        if (g < 0 || g >= numPoints || h < 0 || h >= numPoints) {
            LcOgEntityMesh::AddList(j, EditDeletedHead());
            ++illegal;
            continue;
        }
        const LcLPos3f &a = points[g];
        const LcLPos3f &b = points[h];
        // Lines of zero length are dropped without counting as illegal, even when two different
        // points merely share the same coordinates. Since g and h differ for every line kept, a
        // line is at most once in a point's list.
        if (g != h && (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])) {
            LcOgEntityMesh::AddList(j, EditActiveHead());
            AddList(j, 0);
            AddList(j, 1);
            ++active;
        } else {
            LcOgEntityMesh::AddList(j, EditDeletedHead());
        }
    }
    // Only active lines are counted, while line indices still run over the deleted ones too.
    SetNumEntities(active);
    if (illegal)
        LcUError::Post(LcUError::eWARNING, &s_component, "Removed %d illegal lines", illegal);
    return 1;
}

void ZugLineMesh::AddList(int line, WhichVertex end)
{
    int p = EndPoint(line, end);
    PLList *pl = EditPLList();
    LPList *lp = EditLPList();
    if (!pl || !lp)
        return;
    lp[line].next[end] = pl[p];
    pl[p] = line;
}

int ZugLineMesh::RemoveList(int line, WhichVertex end)
{
    int p = EndPoint(line, end);
    PLList *pl = EditPLList();
    LPList *lp = EditLPList();
    if (!pl || !lp)
        return 0;
    int numLines = m_lplist.GetSize();
    int prev = -1;
    int prevEnd = -1;
    int steps = 0;
    // The step count ends the walk even if damaged links form a cycle.
    for (int cur = pl[p]; cur >= 0 && cur < numLines && steps <= numLines; ++steps) {
        int w = FindWhichVertex(cur, p);
        if (w < 0)
            break;
        if (cur == line) {
            int next = lp[line].next[end];
            if (prev < 0)
                pl[p] = next;
            else
                lp[prev].next[prevEnd] = next;
            lp[line].next[end] = -1;
            return 1;
        }
        prev = cur;
        prevEnd = w;
        cur = lp[cur].next[w];
    }
    // Reported but not fatal: the caller named a line that is not in use.
    LcUError::Post(LcUError::eWARNING, &s_component, "ZugLineMesh::RemoveList: Line not found");
    return 0;
}

int ZugLineMesh::DeleteLine(int i)
{
    if (i < 0 || i >= m_lplist.GetSize() || i >= GetEntityCapacity()) {
        LcUError::Post(LcUError::eWARNING, &s_component, "ZugLineMesh::DeleteLine: no line %d", i);
        return 0;
    }
    // A deleted line is in no point's list: finding it at end 0 proves it active.
    if (!RemoveList(i, 0))
        return 0;
    RemoveList(i, 1);
    DeleteEntity(i);
    return 1;
}

// Tests that each end of each active line meets exactly one other line. An open chain fails at its
// outer ends with 0 others, and a branch fails with 2 or more. Connectedness is not tested, so two
// separate triangles pass, as does a mesh without active lines.
int ZugLineMesh::IsLoop() const
{
    const PLList *pl = GetPLList();
    const LPList *lp = GetLPList();
    const EAList *l = GetEAList();
    if (!l)
        return 1;
    for (int j = GetFirstEntityIndex(); j >= 0; j = l[j].next) {
        for (int end = 0; end < 2; ++end) {
            int p = EndPoint(j, end);
            int others = 0;
            for (int c = pl[p]; c >= 0;) {
                if (c != j)
                    ++others;
                int w = FindWhichVertex(c, p);
                c = w >= 0 ? lp[c].next[w] : -1;
            }
            if (others != 1)
                return 0;
        }
    }
    return 1;
}

double ZugLineMesh::CalcLength() const
{
    const EAList *l = GetEAList();
    const LcLPos3f *points = GetPoint3f();
    double length = 0.0;
    if (!l)
        return 0.0;
    // Walking the active list leaves deleted lines out of the sum; a triangle with sides 3, 4 and
    // 5 gives 12.
    for (int j = GetFirstEntityIndex(); j >= 0; j = l[j].next)
        length += (points[EndPoint(j, 1)] - points[EndPoint(j, 0)]).Length();
    return length;
}

void ZugLineMesh::DoSplitMeshCB(LcOgEntityMeshSubData *sub)
{
    // The fragment lives on the stack, so the callback must not keep its address after returning.
    ZugLineMesh fragment;
    fragment.LcOgEntityMesh::Init(sub);
    // The base data comes first, because this Init builds the point lists from the arrays of the
    // base.
    fragment.Init();
    sub->m_callback(&fragment, sub->m_fragment, sub->m_user);
}
