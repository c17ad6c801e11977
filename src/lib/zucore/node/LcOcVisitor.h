#pragma once
// The interface of ordinary (unordered) walks over the traversable graph.
// Nodes call BeginVisit and EndVisit around their children and VisitShape for
// each shape they hold.

class LcOcTraversable;
class LcOcShape;
class LcUComponent;

class LcOcVisitor
{
public:
    // Returned by BeginVisit and EndVisit.
    enum Action
    {
        eCONTINUE = 0,
        ePRUNE = 1 // do not enter the node's children
    };

    LcOcVisitor() = default;
    virtual ~LcOcVisitor();
    virtual Action BeginVisit(LcOcTraversable *node);
    virtual Action EndVisit(LcOcTraversable *node);
    virtual void VisitShape(LcOcShape *shape);

    // Brings the root's summary up to date when it is marked modified, then
    // visits it.
    void Apply(LcOcTraversable *root);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
