// LcOmCollaboration: names shared by the collaborator and the conferencing
// module's callers; a scope, never an object.
#pragma once

class LcOmCollaboration
{
public:
    // The kind of a change message; the view of the driver is the only one.
    enum Change
    {
        eCHANGE_VIEW = 0
    };

private:
    LcOmCollaboration() = delete;
};
