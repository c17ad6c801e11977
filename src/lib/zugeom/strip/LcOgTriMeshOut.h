// LcOgTriMeshOut: cuts a triangle mesh into triangle strips.
//
// Triangles are joined only across edges whose two vertices may be shared
// (equal VEqualId classes) and whose orientations agree, so a strip keeps
// every triangle's facing and per-vertex values. Strips come out in OpenGL
// triangle-strip order (triangle k is vertices k, k+1, k+2, the first two
// swapped for odd k); every active triangle comes out exactly once. They are
// handed out either vertex by vertex through callbacks or as two arrays; both
// forms give the same strips in the same order.
#pragma once

#include <vector>

class LcOgTriMesh;
class LcUComponent;

class LcOgTriMeshOut
{
public:
    typedef void (*VertexCB)(int vertex, void *data);
    typedef void (*EndStripCB)(void *data);

    // Strips the mesh in place; afterwards its active list holds every
    // triangle again (in the reverse of the emission order).
    static void GenerateTriStrips(LcOgTriMesh *mesh, VertexCB vertexCB, EndStripCB endCB, void *data);
    // Strips a copy (shared arrays, copied on write): the mesh is unchanged.
    static void GenerateTriStrips(const LcOgTriMesh &mesh, VertexCB vertexCB, EndStripCB endCB, void *data);

    // The same strips without a call per vertex: `vertices` receives the
    // vertex indices of every strip, one strip after the other, and
    // `lengths` the number of vertices of each strip. Both are emptied
    // first.
    static void GenerateTriStrips(LcOgTriMesh *mesh, std::vector<int> &vertices, std::vector<int> &lengths);
    static void GenerateTriStrips(const LcOgTriMesh &mesh, std::vector<int> &vertices,
                                  std::vector<int> &lengths);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    static LcUComponent m_component;
};
