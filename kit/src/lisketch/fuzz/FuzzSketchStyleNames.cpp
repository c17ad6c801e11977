// Random programs of calls to the sketch module's interpreter names, as
// interpreted code from a document makes them: styles and other shaders
// made and destroyed through the shader database's names, selected and
// read back by key, with stale, foreign and made-up keys and words, over
// the shipped library started once as a host starts it. What the program
// leaves behind is destroyed through the names at the end of the input and
// the selection dropped; every key must then be gone and the module's
// style released (the sanitizers catch a count that frees too early).
#include "KitHost.h"
#include "lisketch.h"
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

struct Name
{
    const char *name;
    LtNat32 arguments;
};
constexpr Name kNames[] = {
    {"LiShaderCreate", 2},   {"LiShaderDestroy", 1}, {"LiSketchStyleSet", 1},
    {"LiSketchStyleGet", 0}, {"LiEntrySketch", 2},
};
constexpr LtNat32 kCreate = 0, kDestroy = 1;

// Shader names in the program's memory, at 8-byte places from 8 on.
constexpr const char *kTexts[] = {"hand drawn", "cartoon", "plain", "vector", "no such style"};
constexpr LtNat32 kTextPlace = 8, kTextStep = 16, kArena = 256;
constexpr LtNat32 kClasses[] = {0x8C0001, 0x50001, 0x50007, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<RlVmStub> stubs = [] {
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryVirtualMachine);
        LiInstallModule(LiEntrySketch);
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
    std::memset(arena, 0, sizeof arena);
    for (size_t i = 0; i < std::size(kTexts); ++i)
        std::memcpy(arena + kTextPlace + i * kTextStep, kTexts[i], std::strlen(kTexts[i]) + 1);
    Reader r{data, size};
    std::vector<LtNat32> keys;
    auto call = [&](size_t which, std::vector<LtData> arguments) {
        RlVmCall c;
        c.arena = arena;
        c.arenaSize = kArena;
        c.count = LtNat32(arguments.size());
        c.handles = handles;
        LtData result{};
        stubs[which](arguments.data(), &c, &result);
        return result;
    };
    for (int step = 0; step < 64 && !r.Done(); ++step) {
        const size_t which = r.Byte() % std::size(kNames);
        std::vector<LtData> arguments(kNames[which].arguments);
        for (size_t i = 0; i < arguments.size(); ++i) {
            LtData &a = arguments[i];
            const uint8_t how = r.Byte();
            if (which == kCreate && i == 0 && how % 2 == 0) {
                a.value.n32 = kClasses[r.Byte() % std::size(kClasses)];
                continue;
            }
            if (which == kCreate && i == 1 && how % 2 == 0) {
                a.value.n32 = kTextPlace + (r.Byte() % std::size(kTexts)) * kTextStep;
                continue;
            }
            switch (how % 5) {
            case 0:
                a.value.n32 = keys.empty() ? 0 : keys[r.Byte() % keys.size()];
                break;
            case 1:
                a.value.n32 = r.Byte() % kArena;
                break;
            case 2:
                a.value.n32 = r.Word();
                break;
            case 3:
                a.value.n32 = kRlVmFirstKey + r.Byte();
                break;
            default:
                a.value.n32 = 0;
                break;
            }
        }
        const LtData result = call(which, arguments);
        if ((which == kCreate || kNames[which].arguments == 0) && result.type == 0 &&
            result.value.n32 >= kRlVmFirstKey && result.value.n32 != 0x20000012u)
            keys.push_back(result.value.n32);
    }
    // What is left goes through the destroy name (a stale key is refused),
    // and the module lets its selection go.
    for (LtNat32 key : keys)
        call(kDestroy, {RlDataNat32(key)});
    LiSketchStyleSet(nullptr);
    if (handles->Count() != 0)
        __builtin_trap();
    return 0;
}
