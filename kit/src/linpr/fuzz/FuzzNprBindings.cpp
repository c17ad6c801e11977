// Random programs of calls to the NPR module's interpreter names, as
// interpreted code from a document makes them: each call picks a name of
// the edge, edge list and background families and words for its arguments
// (keys the program was handed, stale and foreign keys, addresses in and
// out of the program's memory, counts, zero, huge), over the shipped
// library started once as a host starts it. What the program leaves behind
// is destroyed through the names at the end of the input. Every call
// answers; the sanitizers catch the rest.
#include "KitHost.h"
#include "linpr.h"
#include "ss_vmstb.h"

#include <cstdint>
#include <cstring>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);

namespace
{

typedef RlVmStub (*VmLookUp)(const char *name);

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    bool Done() const { return at >= size; }
};

// The names and how many argument words each takes.
struct Name
{
    const char *name;
    LtNat32 arguments;
};
constexpr Name kNames[] = {
    {"LiNPREdgeCreateFromPoints", 4},
    {"LiNPREdgeCreateFromVerts", 4},
    {"LiNPREdgeCreateFromHPoints", 4},
    {"LiNPREdgeCopy", 1},
    {"LiNPREdgeDestroy", 1},
    {"LiNPREdgeDebug", 1},
    {"LiNPREdgeReferenceCreate", 1},
    {"LiNPREdgeReferenceAppend", 2},
    {"LiNPREdgeReferenceRemove", 2},
    {"LiNPREdgeReferenceCopy", 2},
    {"LiNPREdgeReferenceDestroy", 2},
    {"LiNPREdgeReferenceDebug", 1},
    {"LiNPRBackgroundCreate", 5},
    {"LiNPRBackgroundSample", 4},
    {"LiNPRBackgroundDestroy", 1},
    {"LiImageCreate", 0},
    {"LiImageDestroy", 1},
};

constexpr LtNat32 kArena = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<RlVmStub> stubs = [] {
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryVirtualMachine);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        std::vector<RlVmStub> found;
        auto find = reinterpret_cast<VmLookUp>(LiCallBackGet(0x9A0016));
        for (const Name &n : kNames) {
            found.push_back(find ? find(n.name) : nullptr);
            // Without its names the target would test nothing.
            if (!found.back())
                __builtin_trap();
        }
        return found;
    }();
    // One table for the process: its out-of-line members stay in the
    // library, and every input leaves it as it found it.
    static RlVmHandles *handles = new RlVmHandles;
    alignas(8) static uint8_t arena[kArena];
    Reader r{data, size};
    // The program's memory: reals, and words that are addresses in it.
    for (LtNat32 i = 0; i < kArena && !r.Done(); i += 8) {
        const uint8_t code = r.Byte();
        double v = (int8_t(code) / 8.0);
        if (code == 0xFF)
            v = __builtin_nan("");
        std::memcpy(arena + i, &v, sizeof v);
        if (code & 1) {
            const LtNat32 word = r.Word() % (kArena + 64);
            std::memcpy(arena + i, &word, sizeof word);
        }
        if (i >= 256)
            break;
    }
    std::vector<LtNat32> keys;
    for (int step = 0; step < 64 && !r.Done(); ++step) {
        const uint8_t which = r.Byte() % std::size(kNames);
        if (!stubs[which])
            continue;
        std::vector<LtData> arguments(kNames[which].arguments);
        for (LtData &a : arguments) {
            const uint8_t how = r.Byte();
            switch (how % 6) {
            case 0:
                a.value.n32 = keys.empty() ? 0 : keys[r.Byte() % keys.size()];
                break;
            case 1:
                a.value.n32 = r.Byte() * 8u;
                break;
            case 2:
                a.value.n32 = r.Byte() % 8;
                break;
            case 3:
                a.value.n32 = r.Word();
                break;
            case 4:
                a.value.n32 = kRlVmFirstKey + r.Byte();
                break;
            default:
                a.value.n32 = 0;
                break;
            }
        }
        RlVmCall call;
        call.arena = arena;
        call.arenaSize = kArena;
        call.count = LtNat32(arguments.size());
        call.handles = handles;
        LtData result{};
        stubs[which](arguments.data(), &call, &result);
        if (result.type == 0 && result.value.n32 >= kRlVmFirstKey && result.value.n32 != 0x20000012u)
            keys.push_back(result.value.n32);
        // A removed node's key lands in the program's slot.
        if (!std::strcmp(kNames[which].name, "LiNPREdgeReferenceRemove")) {
            LtNat32 slot = 0;
            const LtNat32 at = arguments[1].value.n32;
            if (at < kArena - 4) {
                std::memcpy(&slot, arena + at, sizeof slot);
                if (slot >= kRlVmFirstKey)
                    keys.push_back(slot);
            }
        }
    }
    // Whatever is left goes through its own destroy name; other kinds'
    // destroys refuse a key.
    for (LtNat32 key : keys)
        for (const char *name :
             {"LiNPREdgeReferenceDestroy", "LiNPREdgeDestroy", "LiNPRBackgroundDestroy", "LiImageDestroy"}) {
            for (size_t i = 0; i < std::size(kNames); ++i) {
                if (std::strcmp(kNames[i].name, name) || !stubs[i])
                    continue;
                LtData arguments[2]{};
                arguments[0].value.n32 = key;
                RlVmCall call;
                call.arena = arena;
                call.arenaSize = kArena;
                call.count = kNames[i].arguments;
                call.handles = handles;
                LtData result{};
                stubs[i](arguments, &call, &result);
            }
        }
    if (handles->Count() != 0)
        __builtin_trap();
    return 0;
}
