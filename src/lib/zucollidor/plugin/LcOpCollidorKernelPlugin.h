// LcOpCollidorKernelPlugin: the kernel plug-in "zupcollidor", through which
// the automation layer runs interference tests and shows their results.
//
// Command 0 acts on the interference element of the review state the
// plug-in serves (the latest state it heard of, unless command 1 chose
// another); every index is checked against the element as it is now:
//   subcommand 0, data = test index: runs that test
//   subcommand 1: runs every test
//   subcommand 2, data = test index: chooses the test for subcommand 3
//   subcommand 3, data = result index, in2 = LcOpAnonView*: fills the view
//                 with a viewpoint that frames that result of the chosen test
//   subcommand 4: ends what subcommands 2 and 3 began
// Command 1, in1 = LcOpState*: the state the commands act on from now on
// (a live state the plug-in was not told of, when it was opened late).
// Command 2: 1 while a view begun by subcommand 2 is still open, else 0.
// Every command answers 0 for failure.
#pragma once

#include <vector>

#include "plugin/LcOpPlugin.h"

class LcOpCollidorKernelPlugin : public LcOpPlugin
{
public:
    static constexpr const char *kName = "zupcollidor";
    enum Command
    {
        eCOMMAND_TESTS = 0,
        eCOMMAND_USE_STATE = 1,
        eCOMMAND_VIEW_OPEN = 2
    };
    enum Subcommand
    {
        eRUN_TEST = 0,
        eRUN_ALL = 1,
        eBEGIN_VIEW = 2,
        eFILL_VIEW = 3,
        eEND_VIEW = 4
    };

    LcOpCollidorKernelPlugin();
    ~LcOpCollidorKernelPlugin() override;

    LcOpState *GetState() const { return m_state; }

protected:
    void IStateCreated(LcOpState *state) override;
    void IStateDestroyed(LcOpState *state) override;
    int IExecuteCommand(long command, long subcommand, void *in1, void *in2, void **out) override;

private:
    int Run(long index);
    int FillView(long index, void *view);

    std::vector<LcOpState *> m_states;
    LcOpState *m_state = nullptr;
    // The test chosen by subcommand 2, -1 when no view is open.
    long m_view_test = -1;
};
