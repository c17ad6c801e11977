// The default visitor does nothing and never prunes.

#include "node/LcOcVisitor.h"

#include "error/LcUError.h"
#include "node/LcOcTraversable.h"

namespace
{
LcUComponent s_component;
}

int LcOcVisitor::Initialise()
{
    int first = s_component.Initialise("LcOcVisitor", "zucore node/LcOcVisitor.cpp");
    // The error service is started and stopped only at the edges of this component's count.
    if (first)
        LcUError::Initialise();
    return first;
}

int LcOcVisitor::Terminate()
{
    int last = s_component.Terminate();
    if (last)
        LcUError::Terminate();
    return last;
}

int LcOcVisitor::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcVisitor::GetComponent()
{
    return &s_component;
}

LcOcVisitor::~LcOcVisitor() {}

LcOcVisitor::Action LcOcVisitor::BeginVisit(LcOcTraversable *)
{
    // Lets the walk enter the children, so a derived visitor overrides just the hooks it needs.
    return eCONTINUE;
}

LcOcVisitor::Action LcOcVisitor::EndVisit(LcOcTraversable *)
{
    return eCONTINUE;
}

void LcOcVisitor::VisitShape(LcOcShape *) {}

void LcOcVisitor::Apply(LcOcTraversable *root)
{
    if (!root)
        return;
    // Must come before Visit, so that the walk does not start from an outdated summary.
    if (root->GetModified())
        root->Update();
    // The node's own type steers the walk from here and calls back into the hooks.
    root->Visit(this);
}
