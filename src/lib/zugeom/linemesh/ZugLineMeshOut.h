// ZugLineMeshOut: hands a line mesh to the drawing layer as line strips.
//
// Lines whose shared ends have equal vertex equality ids are chained; the
// vertex callback receives each strip vertex (an index into LEnds, so the
// caller reads the position through VIndex and attributes per vertex), the
// end callback closes each strip. A closed chain repeats its first vertex.
#pragma once

#include "linemesh/ZugLineMesh.h"

class LcUComponent;

class ZugLineMeshOut
{
public:
    typedef void (*VertexCB)(int vertex, void *user);
    typedef void (*EndCB)(void *user);

    // Rearranges the mesh's lists; every line is active again afterwards.
    static void GenerateLineStrips(ZugLineMesh *mesh, VertexCB vertex, EndCB end, void *user);
    // Works on a copy that shares the arrays.
    static void GenerateLineStrips(const ZugLineMesh &mesh, VertexCB vertex, EndCB end, void *user);

    // Component "ZugLineMeshOut"; starts "ZugLineMeshAlg".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    ZugLineMeshOut() = delete;
};
