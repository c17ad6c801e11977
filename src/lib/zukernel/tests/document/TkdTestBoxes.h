// A model for the published document tests: distinct boxes stored as
// geometry nodes, each instanced in several named, moved groups of a root
// partition that was updated, so its fragments hold the boxes' geometry.
// The classes it needs: TkdStartBoxClasses / TkdEndBoxClasses.
#pragma once

#include <string>
#include <vector>

#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExTransform.h"
#include "chunk/LcUChunkStream.h"
#include "document/LcOpTkdDocument.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "scene/LcOaExGroup.h"
#include "time/LcUTime.h"

inline void TkdStartBoxClasses()
{
    LcUTime::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcUChunkStream::Initialise();
    LcUPage::Initialise();
}

inline void TkdEndBoxClasses()
{
    LcUPage::Terminate();
    LcUChunkStream::Terminate();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcPrioritizedTraversal::Terminate();
    LcUTime::Terminate();
}

// A geometry node holding one box, longer with n so that every box is a
// different geometry.
inline LcOaExGeometry *TkdStoredBox(double n)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, 8);
    const LcLPos3f a(0, 0, 0), b(1 + n, 1, 1);
    auto corner = [&](int i) {
        return LcLPos3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]);
    };
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        for (int k : {0, 1, 2, 0, 2, 3})
            store.TriangleVertex(corner(q[k]));
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

// A height field of (n - 1)^2 * 2 triangles whose heights come from seed:
// geometry that hardly compresses, so that a document of a few of them
// spans many blocks of a remote read. raised (when in range) is the index of
// one height lifted by a half.
inline LcOaExGeometry *TkdStoredMesh(unsigned seed, int n, int raised = -1)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, n * n);
    std::vector<float> heights((size_t)(n * n));
    unsigned state = seed * 2654435761u + 1u;
    for (float &h : heights) {
        state = state * 1664525u + 1013904223u;
        h = (float)(state >> 8) / (float)(1u << 24);
    }
    if (raised >= 0 && raised < n * n)
        heights[(size_t)raised] += 0.5f;
    auto at = [&](int i, int j) { return LcLPos3f(i, j, heights[(size_t)(i * n + j)]); };
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j)
            for (const LcLPos3f &p :
                 {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                store.TriangleVertex(p);
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

// boxes distinct boxes, each instanced in groups named groups; the root
// partition is updated and given to doc. 0 when the update failed.
inline int TkdFillBoxes(LcOpTkdDocument *doc, int boxes, int groups)
{
    LcOaPartition *root = new LcOaPartition;
    std::vector<LcOaExGeometry *> nodes;
    for (int n = 0; n < boxes; ++n) {
        nodes.push_back(TkdStoredBox(n));
        std::u16string name = u"box " + std::u16string(1, char16_t('A' + n % 26));
        nodes.back()->AddAttribute(
            new LcOaExNameAttribute(reinterpret_cast<const unsigned short *>(name.c_str())));
    }
    for (int g = 0; g < groups; ++g) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(
            LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(0, 3.0 * g, 0)), 0));
        std::u16string name = u"train " + std::u16string(1, char16_t('1' + g % 9));
        group->AddAttribute(new LcOaExNameAttribute(reinterpret_cast<const unsigned short *>(name.c_str())));
        for (LcOaExGeometry *node : nodes)
            group->AddChild(node);
        root->AddChild(group);
    }
    doc->SetPartition(root);
    doc->EditSceneProps().EditSavedFilename() =
        reinterpret_cast<const unsigned short *>(u"/plant/trains.tkd");
    return root->Update() == 1;
}
