// The edge search: the triangles of point 1's list that also hold point 2.
#include "trimesh/LcOgBaseTriEdgeIt.h"

#include "trimesh/LcOgTriMesh.h"

int LcOgBaseTriEdgeIt::GetFirstTri(const LcOgTriMesh *mesh, int p1, int p2)
{
    if (!mesh)
        return -1;
    for (int t = mesh->FirstTriForPt(p1); t >= 0; t = mesh->NextTriForPt(t, p1)) {
        if (mesh->FindWhichVertex(t, p2) >= 0)
            return t;
    }
    return -1;
}
