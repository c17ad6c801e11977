// A stand-in for the kit's shader interpreter (module 154): callback
// 0x9A0014 records (name, stub) pairs and 0x9A0016 looks a name up.
// Callbacks 0x9A0003 to 0x9A0012 run "byte code" that is a FakeVmCode:
// instances with numbered globals and functions 0 to 8 and named ones,
// each call written to a log. Like
// the interpreter it calls a registered stub by name with an argument
// block, handing it the program's memory: a small 32-bit arena and a
// handle table of kit objects.
#pragma once

#include "../vm/VmArguments.h"
#include "lisystem.h"
#include "ss_vmstb.h"

#include <cstring>
#include <string>
#include <vector>

LtStatus FakeInterpreterEntry(LtNat32 query, LtData *answer);
std::vector<std::pair<std::string, LtFunc>> &FakeInterpreterNames();
// A name whose registration fails with 0x40000022, as when the interpreter
// has no name record; empty for none.
std::string &FakeInterpreterFailing();

// The running program's memory. Arena address 0 is the null pointer, so
// Place never hands it out.
class FakeProgram
{
public:
    static constexpr LtNat32 kArenaSize = 4096;

    FakeProgram();
    // Room for bytes at an address aligned to align; 0 when the arena is full.
    LtNat32 Place(LtNat32 bytes, LtNat32 align = 8);
    // Copies a value or a text into the arena and answers its address.
    template <typename T>
    LtNat32 Put(const T &value)
    {
        LtNat32 at = Place(sizeof(T), alignof(T));
        std::memcpy(m_arena + at, &value, sizeof(T));
        return at;
    }
    LtNat32 PutText(const char *text);
    template <typename T>
    T Get(LtNat32 at) const
    {
        T value;
        std::memcpy(&value, m_arena + at, sizeof(T));
        return value;
    }
    uint8_t *Arena() { return m_arena; }
    RlVmHandles &Handles() { return m_handles; }
    // The program ends: the kit objects it left behind are destroyed.
    void End() { m_handles.Clear(); }

    // Calls the stub registered under name with the records of arguments;
    // answers what the stub returned (0x7FFFFFFF when the name is unknown).
    LtStatus Call(const char *name, std::vector<LtData> arguments, LtData *result);
    LtStatus Call(RlVmStub stub, std::vector<LtData> arguments, LtData *result);

private:
    alignas(16) uint8_t m_arena[kArenaSize] = {};
    LtNat32 m_used = 16;
    RlVmHandles m_handles;
};

// Byte code for the fake interpreter.
struct FakeVmCode
{
    // Globals numbered from 0 in this order ("$flags" among them when the
    // shader has it); "$shader_globals" and "$vertex" always exist.
    std::vector<std::string> globals;
    // Numbered functions (0 to 8) and named functions ("$initialise",
    // "$terminate") the code has.
    std::vector<LtNat32> functions;
    std::vector<std::string> named = {"$initialise", "$terminate"};
    // What every function answers.
    LtStatus answer = 0;
    // Creating an instance fails with 0x40000022.
    bool broken = false;
    // Calls are written to FakeVmLog (off for benchmarks).
    bool log = true;
};

constexpr LtNat32 kFakeVmShaderGlobals = 0x1000001;
constexpr LtNat32 kFakeVmVertex = 0x1000002;

struct FakeVmInstance
{
    const FakeVmCode *code = nullptr;
    // One value per global, then "$shader_globals" and "$vertex".
    std::vector<LtData> values;
};

// Calls made, as "<function number>" or the function name, in order.
std::vector<std::string> &FakeVmLog();
// Instances created and not destroyed.
int &FakeVmLive();
// The value of a global of an instance by name; a null record when none.
LtData FakeVmGlobal(void *instance, const std::string &name);
