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

#include <cstddef>
#include <vector>

class LcOgTriMesh;
class LcUComponent;

class LcOgTriMeshOut
{
public:
    typedef void (*VertexCB)(int vertex, void *data);
    typedef void (*EndStripCB)(void *data);

    // Strips the mesh in place; afterwards its active list holds every
    // triangle again (in the reverse of the emission order). Each strip is
    // handed out as soon as it is made, so a callback may read the mesh's
    // vertex data but must not change the mesh; its active list is whole
    // again only once the call returns. A callback may strip another mesh.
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

    // Makes every later call link triangles with the 64-bit words that meshes
    // of more than a billion triangles need, so that form can be checked on
    // small meshes; false returns to the 32-bit words. For tests.
    static void SetWideLinks(bool wide);
    // At most this many threads link the triangles of a large mesh (1: the
    // calling thread alone; 0: the default, up to four; never more than
    // eight). The strips do not depend on it.
    static void SetMaxThreads(int threads);

    // Each thread keeps its working arrays for its next call only while
    // they are small (about what a mesh of 64,000 triangles needs); larger
    // ones are freed as the call ends. Between BeginKeepingWorkingArrays and
    // EndKeepingWorkingArrays on a thread (the pairs may nest) they are kept
    // whatever their size, so a run of calls on large meshes, such as
    // storing a model, does not fault in fresh pages for each; the last end
    // frees them if they are large.
    static void BeginKeepingWorkingArrays();
    static void EndKeepingWorkingArrays();
    // Frees the calling thread's working arrays now.
    static void ReleaseWorkingArrays();
    // The bytes of working arrays the calling thread holds between calls.
    static size_t GetRetainedBytes();

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    static LcUComponent m_component;
};
