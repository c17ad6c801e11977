// LcOaExplicit: the component record of the conversion of scene graphs to
// their explicit form (LcOaSceneBase::MakeExplicit with an LcOaExplicitDict).
// It holds no state of its own; starting it starts the name classes whose
// dictionary gives the explicit copies their shared class names.
#pragma once

class LcUComponent;

class LcOaExplicit
{
public:
    LcOaExplicit() = delete;

    // Counted start-up; both return the number of starts still in force.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
