// Line strips from a line mesh.

#include "linemesh/ZugLineMeshOut.h"

#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "linemesh/ZugLineMeshAlg.h"

namespace
{

// Turns the active lines into strips in two stages: line ends at one point with equal vertex ids
// are linked in pairs, then each chain of links is walked and its vertices are handed to the
// callback. Meanwhile the lines wait on three entity lists, chosen by their number of linked ends,
// which use the same link array as the active list. Remove puts each line back on the active list
// once its strip has passed it.
constinit LcUComponent s_component;

// Working state of one strip generation: per line its neighbours at the two
// ends and the number of linked ends, which names the list it is on.
struct StripState
{
    ZugLineMesh *mesh;
    std::vector<int> neighbour; // 2 per line
    std::vector<int> linked;    // per line
    int heads[3] = {-1, -1, -1};
    ZugLineMeshOut::VertexCB vertex;
    ZugLineMeshOut::EndCB end;
    void *user;

    void Emit(int line, int end) const { vertex(mesh->GetECorners()[2 * line + end], user); }

    // Back to the active list; every neighbour loses its link to `line` and
    // moves to the next lower count list.
    void Remove(int line)
    {
        // linked[line] must match the list the line is on, since it selects the head to update.
        mesh->RemoveList(line, &heads[linked[line]]);
        mesh->ReturnToActiveList(line);
        for (int i = 0; i < 2; ++i) {
            int n = neighbour[2 * line + i];
            if (n < 0)
                continue;
            for (int e = 0; e < 2; ++e) {
                // One link is cleared per pass, so two lines linked to each other at both ends
                // lose one link for each i, and the neighbour's count goes 2, 1, 0.
                if (neighbour[2 * n + e] == line) {
                    neighbour[2 * n + e] = -1;
                    mesh->RemoveList(n, &heads[linked[n]]);
                    --linked[n];
                    mesh->AddList(n, &heads[linked[n]]);
                    break;
                }
            }
            neighbour[2 * line + i] = -1;
        }
        linked[line] = 0;
    }
};

int NextAtPoint(const ZugLineMesh *mesh, int line, int point)
{
    int w = mesh->FindWhichVertex(line, point);
    return w >= 0 ? mesh->GetLPList()[line].next[w] : -1;
}

void Generate(ZugLineMesh *mesh, ZugLineMeshOut::VertexCB vertex, ZugLineMeshOut::EndCB end, void *user)
{
    // The entity links are rearranged below: they are made private to this
    // mesh first, and a mesh whose links cannot be written is left alone.
    if (!mesh->GetECornersArray()->IsValid() || !mesh->GetEAListArray()->BeginWrite())
        return;
    int madeIds = 0;
    if (!mesh->GetArray(LcOgEntityMesh::eVEQUALID)->IsValid()) {
        ZugLineMeshAlg alg(mesh);
        alg.GenerateVEqualId();
        madeIds = 1;
    }
    const int *veq = mesh->GetVEqualId();
    if (!veq)
        return;
    // Ids that came with the mesh may be too few, and veq is indexed by vertex below.
    if (mesh->GetArray(LcOgEntityMesh::eVEQUALID)->GetSize() < mesh->GetVIndexArray()->GetSize()) {
        LcUError::Post(LcUError::eWARNING, &s_component,
                       "GenerateLineStrips: VEqualId shorter than the vertices");
        return;
    }
    int numLines = mesh->GetEntityCapacity();
    StripState s;
    s.mesh = mesh;
    s.neighbour.assign(2 * static_cast<size_t>(numLines), -1);
    s.linked.assign(static_cast<size_t>(numLines), 0);
    s.vertex = vertex;
    s.end = end;
    s.user = user;
    const int *corners = mesh->GetECorners();
    const int *vindex = mesh->GetVIndex();
    const LcOgEntityMesh::EAList *l = mesh->GetEAList();

    // Link ends whose vertices share an equality id.
    for (int b = mesh->GetFirstEntityIndex(); b >= 0; b = l[b].next) {
        for (int i = 0; i < 2; ++i) {
            if (s.neighbour[2 * b + i] != -1)
                continue;
            int v = corners[2 * b + i];
            int p = vindex[v];
            for (int f = mesh->GetPLList()[p]; f >= 0; f = NextAtPoint(mesh, f, p)) {
                if (f == b)
                    continue;
                int e = mesh->FindWhichVertex(f, p);
                // An end joins at most one other end. Where three lines with equal ids meet, two
                // are joined and the third keeps a free end, so a strip starts or stops there.
                if (veq[corners[2 * f + e]] == veq[v] && s.neighbour[2 * f + e] == -1) {
                    s.neighbour[2 * b + i] = f;
                    s.neighbour[2 * f + e] = b;
                    break;
                }
            }
        }
    }
    // Sort the lines into the lists of 0, 1 and 2 linked ends.
    while (mesh->GetFirstEntityIndex() >= 0) {
        int b = mesh->GetFirstEntityIndex();
        // The line leaves the active list first, because AddList overwrites the links that both
        // lists use.
        mesh->RemoveFromActiveList(b);
        int n = (s.neighbour[2 * b] >= 0) + (s.neighbour[2 * b + 1] >= 0);
        s.linked[b] = n;
        mesh->AddList(b, &s.heads[n]);
    }

    while (s.heads[0] >= 0 || s.heads[1] >= 0 || s.heads[2] >= 0) {
        int r;
        int k;
        if (s.heads[0] >= 0) {
            r = s.heads[0];
            s.Emit(r, 0);
            s.Emit(r, 1);
            s.Remove(r);
            end(user);
            continue;
        }
        // Chains with a free end are taken before list 2 so that they start at that end: with end
        // 0 linked and end 1 free, start is 1 and the walk leaves through end 0.
        if (s.heads[1] >= 0) {
            r = s.heads[1];
            int start = s.neighbour[2 * r] == -1 ? 0 : 1;
            s.Emit(r, start);
            s.Emit(r, 1 - start);
            k = 1 - start;
        } else {
            // With lists 0 and 1 empty, every line left has two links and so lies on a closed
            // chain, where any line can be the start.
            r = s.heads[2];
            s.Emit(r, 1);
            s.Emit(r, 0);
            k = 0;
        }
        for (;;) {
            int n = s.neighbour[2 * r + k];
            if (n == -1)
                break;
            int nk;
            if (s.neighbour[2 * n] == r) {
                s.Emit(n, 1);
                nk = 1;
            } else if (s.neighbour[2 * n + 1] == r) {
                s.Emit(n, 0);
                nk = 0;
            } else {
                break;
            }
            // r is removed only after n and nk were read from the links, as Remove clears them. In
            // a closed chain of three lines, removing the first also clears the third's link to
            // it, so the walk stops after 2 + 1 + 1 = 4 vertices, the last at the point of the
            // first.
            s.Remove(r);
            r = n;
            k = nk;
        }
        s.Remove(r);
        end(user);
    }
    if (madeIds) {
        // Ids made just for this call are dropped again, while ids the mesh came with are kept.
        mesh->GetArray(LcOgEntityMesh::eVEQUALID)->Release();
        mesh->SetNumVEqualId(0);
    }
}

} // namespace

void ZugLineMeshOut::GenerateLineStrips(ZugLineMesh *mesh, VertexCB vertex, EndCB end, void *user)
{
    if (mesh && vertex && end)
        Generate(mesh, vertex, end, user);
}

void ZugLineMeshOut::GenerateLineStrips(const ZugLineMesh &mesh, VertexCB vertex, EndCB end, void *user)
{
    // List moves and temporary ids land in the copy, so the const mesh keeps its own list order.
    ZugLineMesh copy(mesh);
    GenerateLineStrips(&copy, vertex, end, user);
}

int ZugLineMeshOut::Initialise()
{
    if (s_component.Initialise("ZugLineMeshOut", "ZugLineMeshOut.cpp")) {
        LcUError::Initialise();
        ZugLineMeshAlg::Initialise();
    }
    return 1;
}

int ZugLineMeshOut::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    ZugLineMeshAlg::Terminate();
    LcUError::Terminate();
    return 1;
}

int ZugLineMeshOut::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZugLineMeshOut::GetComponent()
{
    return &s_component;
}
