// The run's heap: Allocate and Free reuse what was freed, refuse what is
// not a live block, and never hand out memory past the heap's end.
#include "VmTestSupport.h"

namespace
{

struct Ran
{
    LtStatus status;
    RlVmFault fault;
    uint32_t result;
};

Ran RunBody(const std::string &body)
{
    RlVmModule module = Loaded(Program(body, 1, 8));
    RlVmMachine machine;
    LtData result{};
    Ran out;
    out.status = machine.Run(module, 0, nullptr, 0, &result);
    out.fault = machine.Fault();
    out.result = result.value.n32;
    return out;
}

TEST(VmHeap, FreedBlocksAreReusedAndBadFreesStopTheRun)
{
    const uint32_t heap = kRlVmShadingWindow - RlVmMachine::kHeapBytes;
    const struct
    {
        const char *what;
        std::string body;
        RlVmFault fault;
        uint32_t result;
    } cases[] = {
        // Three blocks, the middle one freed and asked for again: the same
        // address comes back.
        {"a freed block is reused",
         "  Allocate.377 16\n  Allocate.377 16\n  Allocate.377 16\n  Swap.114\n  Dup.113\n  Free.379\n"
         "  Allocate.377 16\n  Sub.259\n  Stop.112",
         RlVmFault::None, 0},
        {"freed neighbours join",
         "  Allocate.377 16\n  Allocate.377 16\n  Allocate.377 8\n  Swap.114\n  Free.379\n  Swap.114\n"
         "  Dup.113\n  Free.379\n  Allocate.377 32\n  Sub.259\n  Stop.112",
         RlVmFault::None, 0},
        {"freeing the last block lowers the top",
         "  Allocate.377 16\n  Dup.113\n  Free.379\n  Allocate.377 24\n  Sub.259\n  Stop.112",
         RlVmFault::None, 0},
        {"the heap's first block", "  Allocate.377 1\n  Stop.112", RlVmFault::None, heap},
        {"the whole heap", "  Allocate.377 1048576\n  Stop.112", RlVmFault::None, heap},
        {"past the heap's end", "  Allocate.377 1048576\n  Allocate.377 1\n  Stop.112", RlVmFault::None, 0},
        {"freeing 0", "  PushInt.121\n  Free.379\n  PushInt.117 5\n  Stop.112", RlVmFault::None, 5},
        {"freed twice", "  Allocate.377 16\n  Dup.113\n  Free.379\n  Free.379\n  PushInt.121\n  Stop.112",
         RlVmFault::BadAddress, 0},
        {"inside a block", "  Allocate.377 16\n  AddConst.244 8\n  Free.379\n  PushInt.121\n  Stop.112",
         RlVmFault::BadAddress, 0},
        {"never allocated",
         "  LocalReserve.451 8\n  LocalAddress.450 0\n  Free.379\n  PushInt.121\n  Stop.112",
         RlVmFault::BadAddress, 0},
    };
    for (const auto &c : cases) {
        Ran out = RunBody(c.body);
        EXPECT_EQ(out.fault, c.fault) << c.what << ": " << RlVmFaultName(out.fault);
        EXPECT_EQ(out.status, c.fault == RlVmFault::None ? 0u : kRlVmFailed) << c.what;
        if (c.fault == RlVmFault::None) {
            EXPECT_EQ(out.result, c.result) << c.what;
        }
    }
}

// A loop that allocates more than half the heap each round and frees it
// runs as long as it likes; without Free it would run out in the second.
TEST(VmHeap, ALoopThatFreesWhatItAllocatesNeverRunsOut)
{
    Ran out =
        RunBody("  CounterSet.93 0\nloop:\n  Allocate.377 600000\n  Dup.113\n  StoreConstPop.236 1\n"
                "  Free.379\n  CounterUp.108 1000 @out\n  Jump.4 @loop\nout:\n  PushInt.117 1\n  Stop.112");
    ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
    EXPECT_EQ(out.result, 1u);
}

} // namespace
