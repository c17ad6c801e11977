// LcOgHierarchyBuilder: turns a flat list of bounded items (a box, a
// triangle count and an opaque pointer each) into a tree whose shape the
// builder decides and whose node objects the caller creates through the
// three node callbacks of its subclass.
//
// Calling order: Begin, any number of Append, one End, which returns the
// root node (or null) and writes the union box and the total count. For a
// leaf the builder calls BeginNode(n, firstItemData, 1); for an inner node
// BeginNode(n, firstChildNode, 0); then SetChild for indices 1 .. n-1 in
// increasing order and EndNode once, whose result stands for the node.
#pragma once

#include "box/LcLBox3f.h"

class LcUComponent;

class LcOgHierarchyBuilder
{
public:
    LcOgHierarchyBuilder() = default;
    LcOgHierarchyBuilder(const LcOgHierarchyBuilder &) = default;
    LcOgHierarchyBuilder &operator=(const LcOgHierarchyBuilder &) = default;
    virtual ~LcOgHierarchyBuilder() = default;

    virtual void Begin() = 0;
    virtual void Append(const LcLBox3f &box, unsigned count, void *data) = 0;
    virtual void *End(LcLBox3f *boxOut, unsigned *countOut) = 0;

    virtual void *BeginNode(int childCount, void *firstChild, int isLeaf) = 0;
    virtual void SetChild(void *node, void *child, int index) = 0;
    virtual void *EndNode(void *node) = 0;

    // Component "LcOgHierarchyBuilder"; starts the vector component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Depth beyond which the static builder makes a leaf of what is left
    // (library-wide, initially 1000).
    static int GetRecursionLimit();
    static void SetRecursionLimit(int limit);
};
