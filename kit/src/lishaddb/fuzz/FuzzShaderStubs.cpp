// Interpreted code calling the shader database's stubs: a name (an index
// into the registered names) and an argument block of up to eight records
// whose words are raw, arena addresses, handle keys or reals, over an arena
// filled from the input, with shaders of the test constructors registered.
// Every stub either calls its function with checked memory or refuses with
// 0x20000012; nothing may read or write outside the arena or reach a stale
// object.
#include "FakeShaderConstructors.h"
#include "limemman.h"
#include "ss_entry.h"
#include "ss_vmstb.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<std::pair<std::string, RlVmStub>> g_names;

// Keeps the database's names; the other modules' tables have targets of
// their own.
LtStatus Register(const char *name, RlVmStub stub)
{
    std::string text = name;
    if (text.rfind("LiShader", 0) == 0 || text.rfind("LiMaterial", 0) == 0 || text == "LiEntryShaderDatabase")
        g_names.emplace_back(name, stub);
    return 0;
}

RlVmStub Find(const char *name)
{
    for (auto &entry : g_names)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (set)
        return 0x20000012;
    if (slot == 0x9A0014)
        *value = reinterpret_cast<LtFunc>(Register);
    else if (slot == 0x9A0016)
        *value = reinterpret_cast<LtFunc>(Find);
    else
        return 0x20000012;
    return 0;
}

LtStatus InterpreterEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 154},
        .initialise = [] { return LtStatus{0}; },
        .name = "livm",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    const uint8_t *Rest(size_t &size) const
    {
        size = m_size - m_at;
        return m_data + m_at;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryShaderDatabase);
        LiInstallModule(InterpreterEntry);
        LiSystemStart();
        LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
        if (g_names.size() != 66 || FakeShaderPlain() || FakeShaderMatte() || FakeShaderPlastic() ||
            FakeShaderNone())
            std::abort();
        return 1;
    }();
    (void)started;

    constexpr LtNat32 kArena = 4096;
    alignas(16) static uint8_t arena[kArena];
    RlVmHandles handles;
    RlVmCall call;
    call.arena = arena;
    call.arenaSize = kArena;
    call.handles = &handles;

    Input in(data, size);
    // Up to four calls share one arena and handle table, so shaders made by
    // one call reach the next, destroyed ones included.
    const int calls = 1 + in.Byte() % 4;
    struct Planned
    {
        RlVmStub stub;
        LtNat32 count;
        LtData block[8];
    } planned[4];
    for (int c = 0; c < calls; ++c) {
        Planned &p = planned[c];
        p.stub = g_names[in.Byte() % g_names.size()].second;
        p.count = in.Byte() % 9;
        std::memset(p.block, 0, sizeof p.block);
        for (LtNat32 i = 0; i < 8; ++i) {
            uint8_t kind = in.Byte() % 4;
            uint32_t w = in.Word();
            switch (kind) {
            case 0: // raw word
                p.block[i].value.n32 = w;
                break;
            case 1: // an address in or just past the arena
                p.block[i].value.n32 = w % (kArena + 64);
                break;
            case 2: // a handle key near the first
                p.block[i].value.n32 = kRlVmFirstKey - 2 + w % 16;
                break;
            default: { // a real
                uint64_t bits = static_cast<uint64_t>(w) << 32 | in.Word();
                std::memcpy(&p.block[i].value.d, &bits, sizeof bits);
            }
            }
        }
    }
    size_t restSize = 0;
    const uint8_t *rest = in.Rest(restSize);
    std::memset(arena, 0, kArena);
    std::memcpy(arena, rest, restSize < kArena ? restSize : kArena);

    for (int c = 0; c < calls; ++c) {
        call.count = planned[c].count;
        LtData result{};
        result.type = 9;
        LtStatus status = planned[c].stub(planned[c].block, &call, &result);
        if (status == kRlVmRefused && planned[c].stub == RlVmRefuse &&
            (result.type != 0 || result.value.n32 != kRlVmRefused))
            std::abort();
        if (result.type != 0 && result.type != 1)
            std::abort();
    }
    handles.Clear();
    return 0;
}
