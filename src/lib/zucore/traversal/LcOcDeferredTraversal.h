#pragma once
// A traversal that adds nothing to the base; kept as a named base for
// traversals whose work is started now and completed later.

#include "traversal/LcOcTraversal.h"

class LcOcDeferredTraversal : public LcOcTraversal
{
public:
    explicit LcOcDeferredTraversal(LcOcContext *context) : LcOcTraversal(context) {}
    LcOcDeferredTraversal(const LcOcDeferredTraversal &other) = default;
    LcOcDeferredTraversal &operator=(const LcOcDeferredTraversal &other) = default;
    ~LcOcDeferredTraversal() override;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
