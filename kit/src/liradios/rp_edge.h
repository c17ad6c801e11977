// Radiosity edges: the records that connect an entity's elements, in a
// ring per entity, with an index by vertex pair so that finding the edge of
// two vertices does not walk the whole ring. Also the rules meshing uses on
// elements: the longest of three edges, the inverse face count of a vertex
// gaining or losing an element, and the crease test between two planes.
#pragma once

#include "liradios.h"

#include <cstddef>
#include <unordered_map>
#include <utility>

// An edge from vertex 1 to vertex 2: the polygon whose ring runs from
// vertex 1 to vertex 2 sits on side 0, its neighbour on side 1.
struct RlRadiosityEdge
{
    void *polygon[2];
    void *vertex1;
    void *vertex2;
    RlRadiosityEdge *next;
    // The next edge of the same vertex pair, in the order of insertion.
    RlRadiosityEdge *pairNext;
};

// An entity's edges: the ring (known by its most recently inserted edge)
// and, for each unordered vertex pair, that pair's edges in the order of
// insertion.
struct RlRadiosityEdgeRing
{
    RlRadiosityEdge *current = nullptr;
    size_t count = 0;
    struct PairHash
    {
        size_t operator()(const std::pair<const void *, const void *> &p) const
        {
            const auto a = reinterpret_cast<uintptr_t>(p.first), b = reinterpret_cast<uintptr_t>(p.second);
            return std::hash<uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
        }
    };
    struct Chain
    {
        RlRadiosityEdge *first;
        RlRadiosityEdge *last;
    };
    std::unordered_map<std::pair<const void *, const void *>, Chain, PairHash> byPair;
};

LtStatus RlRadiosityEdgesInitialise();
LtStatus RlRadiosityEdgesTerminate();
// Edges made and not yet freed (the Edge counter of the statistics).
size_t RlRadiosityEdgesLive();

// The edge of vertices v1 and v2. With search, the first edge of the pair
// the ring would meet walking from its current edge answers, match 1 when
// it runs from v1 to v2 and 3 when it runs the other way; otherwise (or
// without search) match 0 and a new edge (v1, v2) without polygons is
// inserted after the ring's current edge and becomes current. Null when
// memory runs out.
RlRadiosityEdge *RlRadiosityEdgeFind(RlRadiosityEdgeRing *ring, void *v1, void *v2, LtNat32 *match,
                                     bool search);
// Splits edge at its new midpoint: the edge keeps the half from its vertex
// 1 to midpoint, and a new edge from midpoint to the old vertex 2, with
// the same polygons on the same sides, is inserted into the ring (and the
// index) and answered. Null when memory runs out, nothing changed.
RlRadiosityEdge *RlRadiosityEdgeSplitAt(RlRadiosityEdgeRing *ring, RlRadiosityEdge *edge, void *midpoint);
// Gives an edge of the ring new ends (an edge flip): it moves to the
// chain of its new vertex pair, last in that chain.
void RlRadiosityEdgeReattach(RlRadiosityEdgeRing *ring, RlRadiosityEdge *edge, void *v1, void *v2);
// Returns every edge of the ring to the free list; the ring becomes empty.
// 0x40000012 for no ring; 256, freeing nothing, when refused.
LtStatus RlRadiosityEdgeRingFree(RlRadiosityEdgeRing *ring, bool refuse);

// Gives a vertex's position (three doubles).
typedef const double *(*RlRadiosityVertexPosition)(const void *vertex);
// The longest of three edges, its length in *length. Among equal lengths
// the edge whose vertex sum is greater (x, then y, then z) wins; equal
// sums keep the earlier edge.
RlRadiosityEdge *RlRadiosityLongestEdge(RlRadiosityEdge *const edges[3], RlRadiosityVertexPosition position,
                                        double *length);
// A vertex's inverse face count 1/n after it gains an element (1/(n+1))
// or loses one (1/(n-1)).
double RlRadiosityFaceCountGain(double inverse);
double RlRadiosityFaceCountLose(double inverse);
// The factor a vertex's delta entry (an average over its elements) takes
// when the vertex has just gained an element and its inverse face count is
// now `inverse`: the old count over the new, by table for up to six
// elements (1 above 0.4, where the vertex had no other element left).
double RlRadiosityFaceCountRescale(double inverse);
// 1 when the unit normals of two planes differ by at least 0.1 degrees.
int RlRadiosityNormalsCrease(const double *n0, const double *n1);
