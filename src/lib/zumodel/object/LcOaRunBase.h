// LcOaRunBase: the base of scene objects that exist only at run time or are
// rebuilt when a document is loaded (run transforms, run paths, lights).
#pragma once

#include "object/LcOaBase.h"

class LcOaRunBase : public LcOaBase
{
public:
    LcOaRunBase() = default;
    ~LcOaRunBase() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;

    // Starts LcOaBase and registers the abstract type "LcOaRunBase"; every
    // call raises the registration count.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
};
