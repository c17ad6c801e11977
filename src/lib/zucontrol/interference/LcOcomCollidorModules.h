// LcOcomCollidorModules: the control's late binding of the interference-test
// modules. The test and result classes (libzucollidor.so) and the review
// element and kernel plug-in that keep and run the tests
// (libzupcollidor.so) are not linked: the control opens them from the
// plug-in folder the first time an interference object needs them, and the
// members answer 511 when they are missing.
//
// The automation objects read the modules' classes through their inline
// members and virtual operations only, and make tests through the maker the
// library exports, so nothing of the modules is needed at link time.
#pragma once

#include <cstdint>

class LcOcdCollidorTest;
class LcOpCollidorElement;
class LcOpElementClass;
class LcOpPlugin;
class LcOpState;

class LcOcomCollidorModules
{
public:
    // The kernel plug-in named exactly "zupcollidor", the module opened and
    // its plug-ins registered first when none is; null when unavailable.
    static LcOpPlugin *Plugin();
    // The interference element's class (the module opened when needed);
    // null when unavailable.
    static const LcOpElementClass *ElementClass();
    // The state's interference element, made when the state has none yet;
    // null when the modules are missing or the state refuses it.
    static LcOpCollidorElement *Element(LcOpState *state);
    // A new test with the module's defaults; null when unavailable.
    static LcOcdCollidorTest *NewTest();

    // Command 0 of the plug-in with subcommand and data, on state; the
    // plug-in's answer (0 for failure).
    static int Command(LcOpPlugin *plugin, LcOpState *state, long subcommand, std::intptr_t data,
                       void *out = nullptr);

    // The objects of a test or a result are about to be freed (or dropped by
    // a run): every wrapper and collection over them lets go first, so they
    // answer 513 instead of reaching freed memory.
    static void RetireResults(LcOcdCollidorTest *test, bool resolvedOnly = false);
    static void RetireTest(LcOcdCollidorTest *test);

private:
    LcOcomCollidorModules() = delete;
};
