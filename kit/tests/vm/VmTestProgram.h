// Byte code that calls the kit's registered functions, for the tests of
// the modules' call stubs. Each call is a small module assembled from
// text: it puts the arguments in the native argument area, calls the
// function by name and stops; it runs on a machine of the kit's virtual
// machine (module 154), which hands the stub its arena, argument count
// and handle table. The function is found by name in the table of the
// installed machine.
//
// The program's memory, where tests place the values and texts whose
// addresses they pass, is a global of every call's module: an array of
// 32-bit words that ends where the arena ends. It is copied into the arena
// before the call and back after it, so what a stub writes is read back
// and kept for the next call.
#pragma once

#include "VmArguments.h"
#include "livm.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The names the kit's modules registered with the installed machine, in
// the order they were registered (the machine's own built-ins left out);
// none without the machine.
std::vector<std::pair<std::string, LtFunc>> VmTestNames();

class VmTestProgram
{
public:
    // The bytes of the program's memory.
    static constexpr LtNat32 kMemoryBytes = 4096;

    VmTestProgram();
    ~VmTestProgram();
    VmTestProgram(const VmTestProgram &) = delete;
    VmTestProgram &operator=(const VmTestProgram &) = delete;

    // Room for bytes at an arena address aligned to align; 0 when the
    // memory is full.
    LtNat32 Place(LtNat32 bytes, LtNat32 align = 8);
    // Copies a value or a text into the memory and answers its address.
    template <typename T>
    LtNat32 Put(const T &value)
    {
        LtNat32 at = Place(sizeof(T), alignof(T));
        if (at)
            std::memcpy(Host(at), &value, sizeof(T));
        return at;
    }
    LtNat32 PutText(const char *text);
    template <typename T>
    T Get(LtNat32 at) const
    {
        T value;
        std::memcpy(&value, m_memory.data() + (at - m_first), sizeof(T));
        return value;
    }
    // Where arena address at of the memory is held between calls.
    uint8_t *Host(LtNat32 at) { return m_memory.data() + (at - m_first); }
    // The arena's end: the memory's last byte lies just below it.
    LtNat32 ArenaSize() const { return m_first + kMemoryBytes; }
    RlVmHandles &Handles() { return m_machine->Handles(); }
    // The program ends: the kit objects it left behind are destroyed.
    void End() { m_machine->Handles().Clear(); }

    // Runs a call of the function registered under name with the records
    // of arguments (32-bit words and 64-bit reals) and answers the status
    // the function's stub answered (0x7FFFFFFF when the name is unknown),
    // its result record in result.
    LtStatus Call(const char *name, std::vector<LtData> arguments, LtData *result);
    LtStatus Call(RlVmStub stub, std::vector<LtData> arguments, LtData *result);

private:
    std::unique_ptr<RlVmMachine> m_machine;
    std::vector<uint8_t> m_memory;
    LtNat32 m_first = 0;
    LtNat32 m_used = 0;
};
