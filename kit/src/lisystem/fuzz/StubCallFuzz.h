// The driver shared by the fuzz targets that call interpreter stubs: an
// interpreter entry (module 154) whose callbacks keep registered names,
// a reader of the input, and the planned calls themselves. Up to four
// calls share one 4096-byte arena and handle table, so keys made by one
// call reach the next, destroyed ones included; each call's argument block
// holds up to eight records whose words are raw, arena addresses, handle
// keys or reals. A stub either calls its function with checked memory or
// refuses with 0x20000012.
#pragma once

#include "ss_entry.h"
#include "ss_vmstb.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace stubfuzz
{

inline std::vector<std::pair<std::string, RlVmStub>> g_names;
// Which registered names a target keeps; all when unset.
inline bool (*g_keep)(const std::string &name) = nullptr;

inline LtStatus Register(const char *name, RlVmStub stub)
{
    if (!g_keep || g_keep(name))
        g_names.emplace_back(name, stub);
    return 0;
}

inline RlVmStub Find(const char *name)
{
    for (auto &entry : g_names)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

inline LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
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

inline LtStatus InterpreterEntry(LtNat32 query, LtData *answer)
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

inline LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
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

// A registered stub chosen by the input: by a name of up to longestName
// bytes read from it (any stub when no such name is registered) or by an
// index into the names.
inline RlVmStub PickStub(Input &in, uint8_t longestName)
{
    uint8_t how = in.Byte();
    if (how & 1) {
        std::string name;
        for (uint8_t n = in.Byte() % longestName; n > 0; --n)
            name += static_cast<char>(in.Byte());
        if (RlVmStub stub = Find(name.c_str()))
            return stub;
        return g_names[(how >> 1) % g_names.size()].second;
    }
    return g_names[(static_cast<size_t>(how) << 8 | in.Byte()) % g_names.size()].second;
}

// Plans up to four calls from the input, choosing each stub through pick,
// fills the arena from what is left and makes the calls; aborts when a
// stub answers a result type other than 0 or 1, or a refusal that is not
// stored as the result.
template <typename Pick>
void RunCalls(Input &in, Pick pick)
{
    constexpr LtNat32 kArena = 4096;
    alignas(16) static uint8_t arena[kArena];
    RlVmHandles handles;
    RlVmCall call;
    call.arena = arena;
    call.arenaSize = kArena;
    call.handles = &handles;

    const int calls = 1 + in.Byte() % 4;
    struct Planned
    {
        RlVmStub stub;
        LtNat32 count;
        LtData block[8];
    } planned[4];
    for (int c = 0; c < calls; ++c) {
        Planned &p = planned[c];
        p.stub = pick(in);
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
        // A refusal is stored as the result too.
        if (status == kRlVmRefused && planned[c].stub == RlVmRefuse &&
            (result.type != 0 || result.value.n32 != kRlVmRefused))
            std::abort();
        if (result.type != 0 && result.type != 1)
            std::abort();
    }
    // Objects the calls left behind go with the program.
    handles.Clear();
}

} // namespace stubfuzz
