// Stand-ins for the session manager's neighbours around entities: a test
// entity class whose fifteen callbacks count their calls (its private data
// a value, a list of children and a link target), and the render queue's
// counted edit lock (a real recursive mutex).
#pragma once

#include "lisesman.h"

#include <map>
#include <string>
#include <vector>

struct FakeEntityData
{
    int value = 0;
    std::vector<LtEntity> children;
    // A link target: the class is a link class when one is set.
    LtEntity target = nullptr;
    // Called from the free callback with the entity being freed.
    void (*onFree)(LtEntity entity) = nullptr;
};

struct FakeClassRecord
{
    int calls[15] = {};
    // Data the free callback released, in order.
    std::vector<const FakeEntityData *> freed;
    // Render edit-lock depth seen by the last free callback.
    int editDepthInFree = 0;
};

// Registers the test class ("test") and the link class ("testlink").
_LtEntityClass *FakeTestClassRegister();
// The test class's callbacks under a built-in number (for example 1, the
// directory class).
_LtEntityClass *FakeTestClassRegisterAs(const char *name, LtNat32 number);
_LtEntityClass *FakeLinkClassRegister();
FakeClassRecord &FakeClassCalls();
FakeEntityData *FakeData(int value);
// The render queue's edit lock depth (0 without the queue, and while it
// is disabled).
int FakeEditLockDepth();
