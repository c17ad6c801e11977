// The shader virtual machine (kit module 154): compiled modules read from
// their byte image, their byte code decoded once into instruction slots,
// and a machine that runs one function at a time.
//
// Byte code is data from archived prototypes and plug-in archives, so it
// never reaches host memory. Every address byte code handles is a 32-bit
// offset into the machine's arena, which holds the native argument area,
// the argument and local stacks, a heap for the allocation instructions
// and the running module's constants and globals; every access is checked
// against the arena. Images are checked against their length while they
// are read, their code is verified when it is loaded (one stack depth on
// every path, calls filled to their bytes), and every slot still checks
// its stack, its operands and its jumps while it runs: a fault ends the
// run with 0x40000022 and names the fault, never reaching outside the
// machine.
//
// A machine belongs to one thread; each thread runs on a machine of its
// own, so no lock is taken. A loaded module is only read while it runs, so
// machines on several threads may run one module at once.
#pragma once

#include "lisystem.h"
#include "ss_vmstb.h"

struct RlShaderGlobals;

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The status of a module that cannot be loaded and of a failed run.
inline constexpr LtStatus kRlVmFailed = 0x40000022;
// Opcodes run from 0 to this one.
inline constexpr uint32_t kRlVmLastOpcode = 584;
// The deepest chain of calls between byte-code functions.
inline constexpr uint32_t kRlVmMaxCallDepth = 256;

// Whether a native function answers a value: the machine pushes one for
// every call of a Value native (its failure value when it refuses) and none
// for a None native, so a verified stack depth holds after any call.
enum class RlVmResultKind : uint8_t
{
    Value,
    None
};

// How an instruction's operands are encoded after its 16-bit opcode.
enum class RlVmForm : uint8_t
{
    None,     // no bytes
    Implicit, // no bytes; A is the value the opcode stands for
    S8,
    U8,
    S16,
    U16,
    I32,
    F64,        // 8 bytes: A low half, B high half
    Counter,    // no bytes; A is the counter number
    CounterS16, // A the counter, B a signed 16-bit operand
    CounterI32, // A the counter, B a 32-bit operand
    U16I32,
    I32I32,
    I32U16,
    Pow2Int,      // 2 bytes n; A = 2 to the power n
    Pow2Real,     // 2 bytes n; A:B = 2.0 to the power n
    Pow2RealLess, // 2 bytes n; A:B = 2.0 to the power n, less 1
    Note,
    NoteData,
    Switch
};

struct RlVmOpcodeInfo
{
    const char *mnemonic;
    RlVmForm form;
    // The implicit value (Implicit forms): an integer, or a double when
    // implicitReal is set.
    int32_t implicit;
    bool implicitReal;
};

// The encoding and mnemonic of opcode, or none above the last opcode.
const RlVmOpcodeInfo *RlVmOpcode(uint32_t opcode);

// One decoded instruction slot. A 64-bit operand fills A and B, low half
// in A; a switch's A indexes its function's switch tables.
struct RlVmInstruction
{
    uint32_t opcode;
    int32_t a;
    int32_t b;
};

struct RlVmFunction
{
    std::string name;
    LtNat32 returnType = 0;
    // The slot count of the function's header; 0 for an empty function.
    uint32_t slotCount = 0;
    uint32_t maxDepth = 0;
    bool hasCode = false;
    std::vector<RlVmInstruction> code;
    std::vector<std::vector<uint32_t>> switches;
    // Slots that are the embedded instruction of a note: no jump lands there.
    std::vector<bool> embedded;
    // Where the byte code lies in its image and how many bytes it took.
    size_t codeOffset = 0;
    size_t codeBytes = 0;
};

// Why a byte image or a piece of byte code was refused.
struct RlVmError
{
    std::string text;
    // The imported name the native table lacks, when that was the reason.
    std::string missingImport;
};

// Decodes slotCount slots from the byte code at bytes (size bytes), into
// function (its code, switches, embedded slots and codeBytes); false with the reason when the code is cut short, names an
// opcode above the last or an embedded opcode other than 583 and 584, or
// a jump lands outside the function or on an embedded slot.
bool RlVmCodeDecode(const uint8_t *bytes, size_t size, uint32_t slotCount, RlVmFunction &function,
                    RlVmError &error);

struct RlVmGlobal
{
    std::string name;
    LtNat32 type = 0;
    // The value as the arena holds it: its typed value record, and for a
    // string or an array the bytes its first value word points at, placed
    // after the record.
    std::vector<uint8_t> storage;
    // Advanced by every RlVmGlobalSetValue, so a machine that placed the
    // module before copies the new value into its arena at its next run.
    uint64_t version = 0;
};

// The typed value of a global as its callers see it: scalars and
// composites by value; a string's text and an array's elements point into
// the global's own storage (shared, not copied); pointer kinds are null,
// since byte code holds no host address.
void RlVmGlobalGetValue(const RlVmGlobal &global, LtData &value);
// Takes a new typed value for a global: its type code becomes the value's,
// a string's text and an array's elements are copied into the global's
// storage (the caller keeps its own), and pointer kinds hold null in the
// arena. The two special globals ("$shader_globals", "$vertex") keep the
// caller's record as it is instead: the machine maps what it points at.
void RlVmGlobalSetValue(RlVmGlobal &global, const LtData &value);

// A loaded module: everything copied out of its image.
struct RlVmModule
{
    std::vector<RlVmFunction> functions;
    std::vector<std::vector<uint8_t>> constants;
    std::vector<RlVmGlobal> globals;
    std::vector<std::string> imports;
    std::vector<RlVmStub> natives;
    // The result kind of each import, as the native table declared it.
    std::vector<RlVmResultKind> nativeKinds;
    // Set afresh by every read, so a machine tells a new module from the
    // one it placed before even when the new one sits at the same address.
    uint64_t serial = 0;
};

// The native function table: (name, function, result kind) entries, looked
// up by the first entry of a name. Its room starts at 3000 entries, grows by 1000
// when full and shrinks by 1000 when an unregistration leaves more than
// 1000 free.
class RlVmNatives
{
public:
    static constexpr size_t kFirstCapacity = 3000;
    static constexpr size_t kStep = 1000;

    LtStatus Register(const char *name, RlVmStub function, RlVmResultKind kind = RlVmResultKind::Value);
    LtStatus Unregister(const char *name);
    RlVmStub Lookup(const char *name) const;
    // The result kind of the first entry of name (Value for none).
    RlVmResultKind Kind(const char *name) const;
    size_t Count() const { return m_entries.size(); }
    size_t Capacity() const { return m_capacity; }
    // The name and function of entry index, in the order of registration.
    const std::string &Name(size_t index) const { return m_entries[index].name; }
    RlVmStub Function(size_t index) const { return m_entries[index].function; }

private:
    struct Entry
    {
        std::string name;
        RlVmStub function;
        RlVmResultKind kind;
    };
    std::vector<Entry> m_entries;
    size_t m_capacity = kFirstCapacity;
};

// Reads a module from its byte image (size bytes) and resolves its imports
// against natives (none: the names are kept unresolved, for tools that only
// read modules); false with the reason for an image that is damaged, cut
// short, or imports a name natives does not hold. With natives and verify,
// the module's code must also pass RlVmModuleVerify; tests of the machine's
// own run checks read unverified code.
bool RlVmModuleParse(const uint8_t *image, size_t size, const RlVmNatives *natives, RlVmModule &module,
                     RlVmError &error, bool verify = true);

// What one slot pops and pushes on its frame's value stack. Calls,
// returns, PopN and native calls depend on more than the opcode and are
// worked out by the verifier itself.
struct RlVmStackEffect
{
    uint32_t pops;
    uint32_t pushes;
};
RlVmStackEffect RlVmStackEffectOf(uint32_t opcode);

// Checks every function's code by walking each path from its first slot:
// a slot is reached with one stack depth along every path, never pops
// more than its frame holds, never passes the function's declared maximum,
// never runs off the function's end; a call begun (CallBegin) has its
// argument bytes filled exactly before Call and no second call begins
// while one is pending; every Return of a function passes a value or none
// alike. False with the function, slot and reason.
bool RlVmModuleVerify(const RlVmModule &module, RlVmError &error);

// How a global's initial value of a type code is laid out in an image.
enum class RlVmValueForm : uint8_t
{
    TypeOnly, // nothing follows the type code
    Fixed,    // bytes of value: integers, or doubles when real
    Text,     // a 32-bit length, then the bytes
    Array,    // a 32-bit count, then count elements of bytes each (doubles when real)
    Count     // a 32-bit count only; the global holds count records of recordBytes zeros
};
struct RlVmValueLayout
{
    RlVmValueForm form;
    uint8_t bytes;
    bool real;
    uint8_t recordBytes;
};
RlVmValueLayout RlVmGlobalLayout(LtNat32 type);

// What ended a run.
enum class RlVmFault : uint8_t
{
    None,
    BadFunction,    // no such function, or it has instructions but no code
    BadAddress,     // an access outside the arena
    StackOverflow,  // a value stack, the argument or local stack, or the frames ran out
    StackUnderflow, // a slot popped more than its frame holds
    BadOpcode,      // a slot without a handler
    BadJump,        // pc left the function's slots
    DivideByZero,   // integer division or remainder by 0, the smallest integer by -1, Random of 0
    BadOperand,     // an index beyond its table (counter, global, constant, native argument, pending frame)
    Budget,         // the run's slot budget ran out
    Interrupted,    // the kit's interrupt test asked the run to stop
    BadNative       // a native answered no value though its kind says it answers one
};

const char *RlVmFaultName(RlVmFault fault);

// A machine: its arena, stacks and frames. One thread uses it.
class RlVmMachine
{
public:
    static constexpr uint32_t kNativeArgs = 512;
    static constexpr uint32_t kArgStackBytes = 512 * 1024;
    static constexpr uint32_t kLocalStackBytes = 1024 * 1024;
    static constexpr uint32_t kHeapBytes = 1024 * 1024;
    // The value slots of all frames of a run together.
    static constexpr uint32_t kValueSlots = 1u << 20;

    RlVmMachine();
    RlVmMachine(const RlVmMachine &) = delete;
    RlVmMachine &operator=(const RlVmMachine &) = delete;

    // Runs function index of module with arguments (count typed values) and
    // stores its result in result (may be none): 0, or 0x40000022 with
    // Fault() telling why. budget bounds the slots run (0: no bound).
    LtStatus Run(const RlVmModule &module, uint32_t index, const LtData *arguments, uint32_t count,
                 LtData *result, uint64_t budget = 0);

    RlVmFault Fault() const { return m_fault; }
    // The function and slot the fault happened at.
    uint32_t FaultFunction() const { return m_faultFunction; }
    uint32_t FaultSlot() const { return m_faultSlot; }
    uint64_t SlotsRun() const { return m_slotsRun; }

    // The arena, for natives and for callers that fill records in it.
    uint8_t *Arena() { return m_arena.data(); }
    uint32_t ArenaSize() const { return static_cast<uint32_t>(m_arena.size()); }
    RlVmHandles &Handles() { return m_handles; }
    // The arena addresses of the running shading globals record's fields
    // (by field number, 0 to 50) and of the record itself, and of the
    // vertex record; 0 for none.
    void SetShadingGlobals(uint32_t record, const std::vector<uint32_t> &fields);
    void SetVertex(uint32_t record) { m_vertex = record; }
    // The shading globals record of the point being shaded (none: no
    // record). Each run copies its named globals into a window of the
    // arena, and what the pointer-valued ones ("Ci", "N", "P", "Pw", ...)
    // point at into windows of their own, their fields holding the
    // windows' arena addresses; byte code's writes go back to the record
    // and what it points at before every native call, which may change
    // them and whose changes are read back after it, and at the run's end.
    // Nothing else of the record is reachable from byte code.
    void SetShadingRecord(RlShaderGlobals *record) { m_shadingHost = record; }
    // The current vertex record (bytes long; none: no record), copied into
    // its window and back at the same moments as the shading globals
    // record; VertexAddress pushes the window's address (0 without a
    // record). False, leaving no record, when it is longer than the window.
    bool SetVertexRecord(void *record, uint32_t bytes);
    // The arena address of the window of shading globals field (0 to 50).
    static uint32_t ShadingFieldAddress(uint32_t field);
    // The test a run polls every kInterruptSlots slots; a non-zero answer
    // stops the run. None: never polled.
    static constexpr uint64_t kInterruptSlots = 65536;
    void SetInterrupt(LtStatus (*test)(void)) { m_interrupt = test; }
    // Where the running module's global index starts in the arena: its
    // typed value record.
    uint32_t GlobalAddress(uint32_t index) const;
    uint32_t ConstantAddress(uint32_t index) const;

private:
    struct Frame
    {
        uint32_t function;
        uint32_t pc;
        uint32_t counter[3];
        uint32_t valueBase;
        uint32_t depth;
        uint32_t capacity;
        uint32_t argBase, argEnd, argWrite, argCount;
        uint32_t localBase, localTop;
    };

    bool Place(const RlVmModule &module);
    void ShadingIn();
    uint32_t HeapAllocate(uint64_t bytes);
    bool HeapFree(uint32_t address);
    void ShadingOut();
    void PlaceGlobal(const RlVmGlobal &global, uint32_t at);
    bool Loop(uint64_t budget);
    bool Stop(RlVmFault fault);
    bool FrameCreate(uint32_t function);

    std::vector<uint8_t> m_arena;
    std::vector<uint64_t> m_values;
    std::vector<Frame> m_frames;
    Frame m_pending{};
    bool m_hasPending = false;
    const RlVmModule *m_module = nullptr;
    uint64_t m_placedSerial = 0;
    std::vector<uint32_t> m_globalAt;
    std::vector<uint32_t> m_globalRoom;
    std::vector<uint64_t> m_globalVersion;
    std::vector<uint32_t> m_constantAt;
    uint32_t m_nativeArgCount = 0;
    uint32_t m_argTop = 0;
    uint32_t m_localTop = 0;
    uint32_t m_heapTop = 0;
    // The run's heap blocks, live and free, by arena address: their sizes
    // are kept here, out of byte code's reach.
    std::map<uint32_t, uint32_t> m_heapLive;
    std::map<uint32_t, uint32_t> m_heapFree;
    uint32_t m_shading = 0;
    std::vector<uint32_t> m_shadingFields;
    uint32_t m_vertex = 0;
    RlShaderGlobals *m_shadingHost = nullptr;
    uint8_t *m_vertexHost = nullptr;
    uint32_t m_vertexBytes = 0;
    bool m_running = false;
    RlVmFault m_fault = RlVmFault::None;
    uint32_t m_faultFunction = 0;
    uint32_t m_faultSlot = 0;
    uint64_t m_slotsRun = 0;
    LtStatus (*m_interrupt)(void) = nullptr;
    RlVmHandles m_handles;
};

// Arena layout: address 0 up to kRlVmArenaFirst is never valid, so the
// null pointer faults.
inline constexpr uint32_t kRlVmArenaFirst = 64;
// Where the window of the shading globals record starts (after the native
// argument area, the argument and local stacks and the heap) and its size.
inline constexpr uint32_t kRlVmShadingWindow = kRlVmArenaFirst + RlVmMachine::kNativeArgs * sizeof(LtData) +
                                               RlVmMachine::kArgStackBytes + RlVmMachine::kLocalStackBytes +
                                               RlVmMachine::kHeapBytes;
inline constexpr uint32_t kRlVmShadingWindowBytes = 8192;
// The vertex record's window, the second half of the shading window.
inline constexpr uint32_t kRlVmVertexWindow = kRlVmShadingWindow + kRlVmShadingWindowBytes / 2;
inline constexpr uint32_t kRlVmVertexWindowBytes = kRlVmShadingWindowBytes / 2;

// Registers the 43 C-library functions byte code may call; always 0.
LtStatus RlVmBuiltinsRegister(RlVmNatives &natives);

// Registers a native with the process's table as callback 0x9A0014 does,
// with its result kind: the kit's modules register the functions that
// answer nothing so, since a verified module's stack depth depends on it.
// 0x40000022 when the machine is not initialised.
LtStatus RlVmNativeRegisterKind(const char *name, RlVmStub function, RlVmResultKind kind);

// The process's native function table while the machine is initialised
// (none otherwise), for tools and tests that list what was registered.
const RlVmNatives *RlVmNativeTable();
// How many modules the entry loaded (0x9A0003) and has not yet freed.
size_t RlVmModulesLoaded();

// The module's entry: queries, and its operations through callbacks
// 0x9A0001 to 0x9A0016.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
