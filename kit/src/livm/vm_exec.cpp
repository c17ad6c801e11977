// The machine: its arena, frames and value stacks, and the run loop that
// performs every opcode with its checks.
#include "livm.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{

// Arena offsets, laid end to end from kRlVmArenaFirst: native argument records, the argument
// stack, the local stack, the heap, the shading window, then the module's constants and globals.
// Each area ends where the next begins, so the limit checks further down are written against the
// neighbour, such as kLocalStack - m_argTop for the room left on the argument stack. Inserting or
// reordering an area means revisiting those subtractions.
constexpr uint32_t kDataSize = sizeof(LtData);
constexpr uint32_t kNativeArea = kRlVmArenaFirst;
constexpr uint32_t kArgStack = kNativeArea + RlVmMachine::kNativeArgs * kDataSize;
constexpr uint32_t kLocalStack = kArgStack + RlVmMachine::kArgStackBytes;
constexpr uint32_t kHeap = kLocalStack + RlVmMachine::kLocalStackBytes;
// Everything below this offset has a fixed size, so the stacks, the heap and the shading window
// keep the same addresses whichever module is placed.
constexpr uint32_t kModuleArea = kRlVmShadingWindow + kRlVmShadingWindowBytes;
// Ties the header's window address to the sum of the area sizes here. Resizing one area without
// moving the window stops the build instead of letting two areas overlap.
static_assert(kRlVmShadingWindow == kHeap + RlVmMachine::kHeapBytes);

// A value slot is 64 raw bits with no type tag; the opcode decides how they are read. memcpy
// reinterprets the bits without breaking the aliasing rules, and Bits is the exact inverse.
inline double Real(uint64_t slot)
{
    double d;
    std::memcpy(&d, &slot, sizeof d);
    return d;
}

inline uint64_t Bits(double d)
{
    uint64_t slot;
    std::memcpy(&slot, &d, sizeof slot);
    return slot;
}

// Integers and arena addresses live in the low half of a slot. Readers go through U or I, so
// whatever Set32 leaves in the upper half does not affect 32-bit operations.
inline uint32_t U(uint64_t slot)
{
    return static_cast<uint32_t>(slot);
}

inline int32_t I(uint64_t slot)
{
    return static_cast<int32_t>(static_cast<uint32_t>(slot));
}

// A 32-bit result replaces the low half of its slot.
inline void Set32(uint64_t &slot, uint32_t value)
{
    slot = (slot & 0xFFFFFFFF00000000ull) | value;
}

// Joins the two 32-bit operands into one 64-bit immediate, a as the low half and b as the high.
// Both pass through uint32_t first, since a negative a would otherwise sign-extend over b. For a =
// 0 and b = 0x3FF00000 the slot is 0x3FF0000000000000, which Real reads as 1.0.
inline uint64_t Operand64(const RlVmInstruction &s)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(s.a)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(s.b)) << 32);
}

// The tolerance grows with the operands, and the + 1 keeps it from vanishing near zero. With
// 0.00001, 1000 and 1000.01 differ by 0.01, under 2001.01 * 0.00001 = 0.0200101, so they count as
// equal; 0 and 0.00002 do not, as the limit there is about 0.00001. NaN makes the comparison
// false, so the negated jumps and tests treat it as unequal.
inline bool Equalish(double s, double t, double tolerance)
{
    return std::fabs(s - t) < (std::fabs(s) + std::fabs(t) + 1) * tolerance;
}

// A double as a 32-bit integer: through a 64-bit integer, NaN giving 0
// and values past the 64-bit range saturating, then its low 32 bits.
inline uint32_t ToInt(double d)
{
    // NaN and out-of-range values are handled before the cast because converting them to int64_t
    // is undefined in C++. Negative input wraps: -1.0 gives 0xFFFFFFFF, and 4294967297.0 gives 1.
    if (std::isnan(d))
        return 0;
    // As a double this literal rounds up to 2^63, the first value int64_t cannot hold, so >=
    // catches exactly the values too large for the cast. The low half of INT64_MAX is 0xFFFFFFFF,
    // while the low half of INT64_MIN below is 0.
    if (d >= 9223372036854775807.0)
        return static_cast<uint32_t>(INT64_MAX);
    if (d <= -9223372036854775808.0)
        return static_cast<uint32_t>(INT64_MIN);
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
}

// Rounds to nearest with halves moving away from zero: 2.5 gives 3 and -2.5 gives -3. Splitting
// with modf avoids adding 0.5 to the value, which would itself round and turn the largest double
// below 0.5 into 1.
inline double RoundHalfAway(double t)
{
    double whole;
    double fraction = std::modf(t, &whole);
    if (t > 0 && fraction >= 0.5)
        whole += 1;
    else if (t < 0 && fraction <= -0.5)
        whole -= 1;
    return whole;
}

inline double RoundUpHalf(double t)
{
    double whole;
    double fraction = std::modf(t, &whole);
    return fraction >= 0.5 ? whole + 1 : whole;
}

// Width in bytes and signedness of the load kinds, in the order of 146-155.
constexpr uint8_t kLoadWidth[10] = {1, 1, 2, 2, 4, 4, 8, 4, 8, 4};
// Widths in bytes for the four store families, 196-202, 203-209, 210-216 and 217-223, which share
// this order. A new store kind has to be added to all of them in step.
constexpr uint8_t kStoreWidth[7] = {1, 2, 4, 8, 4, 8, 4};

// Tells which record kinds keep their data pointer at byte 12 of the record instead of byte 8.
// PlaceGlobal writes that word and opcode 584 reads it, so both depend on this one list. The case
// ranges are a GNU extension that GCC and Clang accept.
bool IsArrayKind(LtNat32 type)
{
    switch (type) {
    case 23 ... 27:
    case 30:
    case 32:
    case 37:
    case 38:
    case 41:
    case 47:
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns a string literal, so the caller neither frees it nor worries about its lifetime. The
// switch has no default, which lets the compiler warn when an enumerator lacks a name; a value
// outside the enumeration falls through to "unknown".
const char *RlVmFaultName(RlVmFault fault)
{
    switch (fault) {
    case RlVmFault::None:
        return "none";
    case RlVmFault::BadFunction:
        return "no such function";
    case RlVmFault::BadAddress:
        return "address outside the arena";
    case RlVmFault::StackOverflow:
        return "stack overflow";
    case RlVmFault::StackUnderflow:
        return "stack underflow";
    case RlVmFault::BadOpcode:
        return "slot without a handler";
    case RlVmFault::BadJump:
        return "jump outside the function";
    case RlVmFault::DivideByZero:
        return "division by zero";
    case RlVmFault::BadOperand:
        return "operand out of range";
    case RlVmFault::Budget:
        return "slot budget spent";
    case RlVmFault::Interrupted:
        return "interrupted";
    case RlVmFault::BadNative:
        return "native answered against its result kind";
    }
    return "unknown";
}

// The arena starts with the fixed areas alone and Place extends it for a module. The value stack
// is allocated once at full size, and frames take consecutive stretches of it.
RlVmMachine::RlVmMachine() : m_arena(kModuleArea, 0), m_values(kValueSlots)
{
    // Opcode 474 refuses a call once the list holds kRlVmMaxCallDepth frames, so within this
    // reservation a push does not reallocate the list.
    m_frames.reserve(kRlVmMaxCallDepth + 1);
}

// Both arguments are arena addresses that opcode 505 hands to byte code: fields 0 to 50 come from
// the table, any higher number gives the record itself.
void RlVmMachine::SetShadingGlobals(uint32_t record, const std::vector<uint32_t> &fields)
{
    m_shading = record;
    m_shadingFields = fields;
}

// Gives 0 for an index the placed module does not have, and for every index before a module has
// been placed. An address stays valid until Place lays the module out afresh, which can move every
// global.
uint32_t RlVmMachine::GlobalAddress(uint32_t index) const
{
    return index < m_globalAt.size() ? m_globalAt[index] : 0;
}

uint32_t RlVmMachine::ConstantAddress(uint32_t index) const
{
    return index < m_constantAt.size() ? m_constantAt[index] : 0;
}

// Copies the module's constants and its globals' first values into the
// arena after the fixed areas; the globals then live on in this machine's
// arena from run to run of the same module.
void RlVmMachine::PlaceGlobal(const RlVmGlobal &global, uint32_t at)
{
    // The storage begins with the record, optionally followed by the data it points to. The caller
    // has already reserved the rounded size at this address.
    std::memcpy(&m_arena[at], global.storage.data(), global.storage.size());
    // A string's or an array's bytes follow the record; its pointer word
    // becomes their arena address.
    if (global.storage.size() > kDataSize) {
        uint32_t bytes = at + kDataSize;
        uint32_t word = IsArrayKind(global.type) ? 12 : 8;
        std::memcpy(&m_arena[at + word], &bytes, 4);
    }
}

bool RlVmMachine::Place(const RlVmModule &module)
{
    // Rounds up to a multiple of 8 so each block starts 8-aligned relative to the module area: 13
    // bytes take 16, and 16 stay 16.
    auto room = [](uint64_t bytes) { return (bytes + 7) & ~uint64_t(7); };
    // Both the module's address and its serial must match, because a different module can later
    // occupy the same address. Serial 0 counts as unidentified and is placed again on every run.
    if (m_module == &module && m_placedSerial == module.serial && module.serial != 0) {
        // Globals set since the last run take their new values in their
        // places, when they still fit; the others keep what byte code
        // left in them.
        bool fits = true;
        // Checks every changed global before touching any, so the arena is not left half updated
        // when one has outgrown its room. In that case the full placement below runs, and it
        // resets all globals to their stored values, including those byte code had changed.
        for (size_t i = 0; i < module.globals.size() && fits; ++i)
            fits = module.globals[i].version == m_globalVersion[i] ||
                   room(module.globals[i].storage.size()) <= m_globalRoom[i];
        if (fits) {
            for (size_t i = 0; i < module.globals.size(); ++i)
                if (module.globals[i].version != m_globalVersion[i]) {
                    // The whole room is cleared first so a shorter value leaves no tail of the
                    // previous one. m_globalRoom keeps its size, so a later, longer value can
                    // still use the original room.
                    std::memset(&m_arena[m_globalAt[i]], 0, m_globalRoom[i]);
                    PlaceGlobal(module.globals[i], m_globalAt[i]);
                    m_globalVersion[i] = module.globals[i].version;
                }
            return true;
        }
    }
    // The total is summed in 64 bits and bounded before anything is allocated, so the 32-bit
    // offsets computed below cannot wrap. A refusal here leaves the previous placement as it was.
    uint64_t size = kModuleArea;
    for (const auto &block : module.constants)
        size += room(block.size());
    for (const auto &global : module.globals)
        size += room(global.storage.size());
    if (size > 0x7FFFFFF0u)
        return false;
    // Zeroes the entire arena, fixed areas included, and may move its memory. Raw pointers into
    // the arena taken before this line are therefore invalid after it.
    m_arena.assign(size, 0);
    m_constantAt.clear();
    m_globalAt.clear();
    uint32_t at = kModuleArea;
    for (const auto &block : module.constants) {
        m_constantAt.push_back(at);
        if (!block.empty())
            std::memcpy(&m_arena[at], block.data(), block.size());
        at += static_cast<uint32_t>(room(block.size()));
    }
    m_globalVersion.clear();
    m_globalRoom.clear();
    for (const auto &global : module.globals) {
        m_globalAt.push_back(at);
        PlaceGlobal(global, at);
        m_globalVersion.push_back(global.version);
        m_globalRoom.push_back(static_cast<uint32_t>(room(global.storage.size())));
        at += static_cast<uint32_t>(room(global.storage.size()));
    }
    // Recorded last, once constants and globals are in place, because the quick path above trusts
    // these two fields to mean a complete placement.
    m_module = &module;
    m_placedSerial = module.serial;
    return true;
}

// First fit: the free ranges are searched from the lowest address, and new space is taken from
// m_heapTop when none is large enough. Returns the arena address, or 0 when the block does not
// fit. The bytes are not cleared, so a reused block shows its former contents. Sizes are computed
// in 64 bits, so rounding up a request near 2^32 does not wrap to a small one.
uint32_t RlVmMachine::HeapAllocate(uint64_t bytes)
{
    // Every block takes at least one word, so no two live blocks share an
    // address.
    const uint64_t room = bytes == 0 ? 8 : (bytes + 7) & ~uint64_t(7);
    for (auto it = m_heapFree.begin(); it != m_heapFree.end(); ++it)
        if (it->second >= room) {
            const uint32_t address = it->first;
            // The unused tail stays free under its own address. A request of 10 bytes becomes 16;
            // taken from a free range of 32 at address A, it returns A and leaves 16 free at A +
            // 16.
            const uint32_t left = it->second - static_cast<uint32_t>(room);
            m_heapFree.erase(it);
            if (left)
                m_heapFree.emplace(address + static_cast<uint32_t>(room), left);
            m_heapLive.emplace(address, static_cast<uint32_t>(room));
            return address;
        }
    constexpr uint32_t end = kHeap + kHeapBytes;
    // Compared as room against what is left rather than as top + room against the end, so the sum
    // cannot overflow.
    if (room > end - m_heapTop)
        return 0;
    const uint32_t address = m_heapTop;
    m_heapTop += static_cast<uint32_t>(room);
    m_heapLive.emplace(address, static_cast<uint32_t>(room));
    return address;
}

// Accepts exactly the start address of a live block and returns false for anything else, which
// opcode 379 turns into a fault. Afterwards no two free ranges touch and none ends at m_heapTop;
// HeapAllocate relies on this merging to find large ranges again.
bool RlVmMachine::HeapFree(uint32_t address)
{
    auto live = m_heapLive.find(address);
    if (live == m_heapLive.end())
        return false;
    uint32_t start = address, size = live->second;
    m_heapLive.erase(live);
    // Joined with the free ranges on either side; a range ending at the
    // top lowers the top instead.
    auto after = m_heapFree.find(start + size);
    if (after != m_heapFree.end()) {
        size += after->second;
        m_heapFree.erase(after);
    }
    // lower_bound gives the first free range at or after start, so the one before it is the only
    // candidate that can end exactly at start. With free ranges at A (16 bytes) and A + 32 (16
    // bytes), freeing the 16 bytes at A + 16 joins all three into 48 bytes at A.
    auto before = m_heapFree.lower_bound(start);
    if (before != m_heapFree.begin()) {
        --before;
        if (before->first + before->second == start) {
            start = before->first;
            size += before->second;
            m_heapFree.erase(before);
        }
    }
    // Checked after both merges, so one free can return several ranges to the untouched space at
    // once.
    if (start + size == m_heapTop)
        m_heapTop = start;
    else
        m_heapFree.emplace(start, size);
    return true;
}

// Records the fault and ends the run; it returns false so that callers can write return Stop(...).
// The loop advances pc at the end of a slot, so while a slot is being checked the top frame still
// points at it.
bool RlVmMachine::Stop(RlVmFault fault)
{
    m_fault = fault;
    // With no frame yet, as when FrameCreate fails for the entry function, the function index and
    // slot 0 that Run stored remain the reported position.
    if (!m_frames.empty()) {
        m_faultFunction = m_frames.back().function;
        m_faultSlot = m_frames.back().pc;
    }
    m_running = false;
    return false;
}

// Prepares m_pending for a function without entering it. Opcode 453 calls this, the argument
// opcodes then fill the area, and opcode 474 pushes the frame; Run uses it for the entry function
// and fills the arguments itself. There is one pending frame, so creating another replaces it.
bool RlVmMachine::FrameCreate(uint32_t function)
{
    if (!m_module || function >= m_module->functions.size())
        return Stop(RlVmFault::BadFunction);
    const RlVmFunction &f = m_module->functions[function];
    if (!f.hasCode)
        return Stop(RlVmFault::BadFunction);
    // The new frame's values start after the caller's full capacity, not its current depth,
    // because the caller may still push while it prepares arguments. A caller at base 100 with
    // capacity 20 puts the callee at 120, however many slots are in use.
    uint32_t base = 0;
    if (!m_frames.empty())
        base = m_frames.back().valueBase + m_frames.back().capacity;
    if (f.maxDepth > kValueSlots - base)
        return Stop(RlVmFault::StackOverflow);
    Frame &p = m_pending;
    p = Frame{};
    p.function = function;
    p.valueBase = base;
    p.capacity = f.maxDepth;
    // The argument area starts empty at the current top. Whoever reserves it then moves argEnd,
    // and argWrite follows as values are written.
    p.argBase = p.argEnd = p.argWrite = m_argTop;
    p.localBase = p.localTop = m_localTop;
    m_hasPending = true;
    return true;
}

// Runs one function from start to finish: place the module, reset the stacks and heap, lay out the
// caller's arguments, loop, then fetch a result. Returns 0 on success or kRlVmFailed with the
// fault fields set. A budget of 0 means no limit on slots. Globals keep their values between runs
// of a placed module; heap blocks and frames do not outlive the run.
LtStatus RlVmMachine::Run(const RlVmModule &module, uint32_t index, const LtData *arguments, uint32_t count,
                          LtData *result, uint64_t budget)
{
    m_fault = RlVmFault::None;
    m_faultFunction = index;
    m_faultSlot = 0;
    m_slotsRun = 0;
    if (index >= module.functions.size()) {
        m_fault = RlVmFault::BadFunction;
        return kRlVmFailed;
    }
    const RlVmFunction &function = module.functions[index];
    if (!function.hasCode) {
        // A function without code and without slots is an empty body and succeeds at once, leaving
        // result untouched. One that claims slots but has no code is a fault.
        if (function.slotCount != 0) {
            m_fault = RlVmFault::BadFunction;
            return kRlVmFailed;
        }
        return 0;
    }
    // The one reason Place refuses a module is its size, which is reported under the stack
    // overflow fault.
    if (!Place(module)) {
        m_fault = RlVmFault::StackOverflow;
        return kRlVmFailed;
    }
    // Resets what an earlier run may have left behind. The stack and heap bytes themselves are not
    // cleared here, just the positions and the block lists.
    m_frames.clear();
    m_hasPending = false;
    m_nativeArgCount = 0;
    m_argTop = kArgStack;
    m_localTop = kLocalStack;
    m_heapTop = kHeap;
    m_heapLive.clear();
    m_heapFree.clear();
    if (!FrameCreate(index))
        return kRlVmFailed;
    // Works on a copy because the entry frame is not entered through opcode 474, and the pending
    // mark must be clear before byte code starts its first call.
    Frame frame = m_pending;
    m_hasPending = false;
    // Values the caller passes by reference (composites and texts) are
    // copied to the bottom of the local stack; the frame's locals follow.
    for (uint32_t i = 0; i < count; ++i) {
        const LtData &arg = arguments[i];
        uint8_t bytes[8] = {};
        uint32_t width = 0;
        uint32_t copied = 0;
        const void *source = nullptr;
        // Sorts the argument kinds by how they travel. Scalars set bytes and width directly;
        // records set copied, and the code after the switch moves them to the local stack and
        // passes their arena address instead. Kinds 1, 2 and their group take 4 bytes, 3 and 4
        // take 8, 33 and 34 take 2, and 45 takes 1.
        switch (arg.type) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 21:
        case 22:
        case 39:
            std::memcpy(bytes, &arg.value.n32, 4);
            width = 4;
            break;
        case 3:
        case 4:
            std::memcpy(bytes, &arg.value.d, 8);
            width = 8;
            break;
        case 33:
        case 34:
            std::memcpy(bytes, &arg.value.n16, 2);
            width = 2;
            break;
        case 45:
            bytes[0] = arg.value.n8;
            width = 1;
            break;
        case 7:
        case 8:
        case 9:
        case 42:
        case 43:
            copied = 24;
            break;
        case 31:
        case 49:
            copied = 32;
            break;
        case 44:
            copied = 48;
            break;
        case 48:
            copied = 16;
            break;
        // Texts are copied with their terminator. A null text leaves copied at 0 and bytes zeroed,
        // so the function receives address 0 in the usual 8-byte cell.
        case 10:
            if (arg.value.str)
                copied = static_cast<uint32_t>(std::strlen(arg.value.str)) + 1;
            source = arg.value.str;
            width = 8;
            break;
        case 11 ... 19:
        case 23 ... 27:
        case 29:
        case 30:
        case 32:
        case 35:
        case 36:
        case 37:
        case 38:
        case 40:
        case 41:
        case 46:
        case 47:
        case 50:
            // Pointer kinds carry arena addresses already.
            std::memcpy(bytes, &arg.value.n32, 4);
            width = 8;
            break;
        // A kind not listed adds no bytes to the argument area, yet is still counted in argCount.
        default:
            break;
        }
        if (copied) {
            if (!source)
                source = arg.value.v;
            if (copied > kLocalStack + kLocalStackBytes - frame.localTop) {
                m_fault = RlVmFault::StackOverflow;
                return kRlVmFailed;
            }
            // The address is stored before localTop moves on, so it points at the start of the
            // copy. A 5-byte text takes 8 bytes of local stack, which keeps the next copy
            // 8-aligned.
            std::memcpy(bytes, &frame.localTop, 4);
            std::memcpy(&m_arena[frame.localTop], source, copied);
            frame.localTop += (copied + 7) & ~7u;
            width = 8;
        }
        // The argument stack ends where the local stack begins, so this difference is the room
        // left.
        if (width > kLocalStack - frame.argEnd) {
            m_fault = RlVmFault::StackOverflow;
            return kRlVmFailed;
        }
        // Arguments are packed without padding, the same way argAppend packs them for calls inside
        // byte code: a 1-byte value followed by a 4-byte one occupies offsets 0 and 1 to 4. Opcode
        // 504 addresses them by these offsets.
        std::memcpy(&m_arena[frame.argEnd], bytes, width);
        frame.argEnd += width;
        frame.argWrite = frame.argEnd;
        frame.argCount++;
    }
    // The frame's locals begin after the copied records, so local offset 0 cannot overwrite an
    // argument, and opcode 451 cannot shrink the locals down into the copies.
    frame.localBase = frame.localTop;
    m_argTop = frame.argEnd;
    m_localTop = frame.localTop;
    m_frames.push_back(frame);
    m_running = true;
    // ShadingIn and ShadingOut bracket the loop, and ShadingOut runs even when the loop failed.
    // Opcode 475 uses the pair the other way round about each native call.
    ShadingIn();
    bool ok = Loop(budget);
    ShadingOut();
    // A value can be fetched only if a frame is still present. Opcode 112 ends the run with its
    // frame in place, whereas a return through opcode 111 from the entry function removes the last
    // frame and leaves result as it was.
    if (ok && result && !m_frames.empty()) {
        const Frame &top = m_frames.back();
        if (top.depth > 0) {
            uint64_t value = m_values[top.valueBase + top.depth - 1];
            LtNat32 type = module.functions[top.function].returnType;
            // Results of these kinds are 32 bits wide; kinds 3 and 4 are copied as doubles. For
            // any other return type result is not written, so the caller should initialise it.
            if (type == 1 || type == 2 || type == 11 || type == 22) {
                result->type = type;
                result->value.n32 = U(value);
            } else if (type == 3 || type == 4) {
                result->type = type;
                std::memcpy(&result->value.d, &value, 8);
            }
        }
    }
    m_frames.clear();
    m_hasPending = false;
    return ok ? 0 : kRlVmFailed;
}

// Executes one slot per turn until the function ends or Stop is called. A handler leaves the
// following slot in next, and pc takes it at the bottom; handlers that change the frame list
// continue or return instead, because f and depth then refer to the wrong frame.
bool RlVmMachine::Loop(uint64_t budget)
{
    // Held for the whole loop, which works because just Place resizes the arena and Run calls it
    // beforehand. A handler that resized m_arena would leave this pointer dangling.
    uint8_t *arena = m_arena.data();
    const uint32_t arenaSize = static_cast<uint32_t>(m_arena.size());
    // Tests a whole byte range. Addresses are taken as 64-bit values, so a negative offset arrives
    // as a huge number and fails, and comparing bytes with the remaining space avoids an
    // overflowing sum. Four bytes starting four before the end pass, eight do not; a zero-length
    // range right at the end passes.
    auto in = [&](uint64_t address, uint64_t bytes) {
        return address >= kRlVmArenaFirst && address <= arenaSize && bytes <= arenaSize - address;
    };

    while (m_running) {
        Frame *f = &m_frames.back();
        const RlVmFunction &fn = m_module->functions[f->function];
        // Jump targets are not checked where they are computed; they are caught here on the next
        // turn. Running past the last slot ends the same way.
        if (f->pc >= fn.code.size())
            return Stop(RlVmFault::BadJump);
        // Tested before the slot is counted, so a budget of 5 runs five slots and stops in front
        // of the sixth.
        if (budget && m_slotsRun >= budget)
            return Stop(RlVmFault::Budget);
        // The callback is asked once every kInterruptSlots slots to keep its cost out of the
        // common path. Any nonzero answer ends the run.
        if (++m_slotsRun % kInterruptSlots == 0 && m_interrupt && m_interrupt() != 0)
            return Stop(RlVmFault::Interrupted);
        const RlVmInstruction &s = fn.code[f->pc];
        // v starts at this frame's own stretch of the value stack, and depth is a reference, so
        // pushes and pops are written straight into the frame.
        uint64_t *v = &m_values[f->valueBase];
        uint32_t &depth = f->depth;
        const uint32_t op = s.opcode;
        // The default successor. Handlers that jump overwrite it; the rest leave it alone.
        uint32_t next = f->pc + 1;

// Must come before T, S or R is used, since those index v relative to depth and would reach below
// the frame on a short stack. It expands to a bare if, so do not follow it with an else.
#define NEED(n)                                                                                              \
    if (depth < (n))                                                                                         \
    return Stop(RlVmFault::StackUnderflow)
// Relies on depth staying at or below capacity, as the unsigned difference would otherwise wrap
// and appear to be plenty of room.
#define ROOM(n)                                                                                              \
    if (f->capacity - depth < (n))                                                                           \
    return Stop(RlVmFault::StackOverflow)
// The top three values, T the topmost. They are recomputed from depth at each use, so after
// --depth the same letter means another slot.
#define T v[depth - 1]
#define S v[depth - 2]
#define R v[depth - 3]
#define PUSH(x)                                                                                              \
    do {                                                                                                     \
        ROOM(1);                                                                                             \
        v[depth++] = (x);                                                                                    \
    } while (0)
// The distance is counted from the jumping slot itself. Casting to unsigned lets backward jumps
// work by wraparound: pc 10 with operand -3 gives 7.
#define JUMP_IF(cond)                                                                                        \
    do {                                                                                                     \
        if (cond)                                                                                            \
            next = f->pc + static_cast<uint32_t>(s.a);                                                       \
    } while (0)
// Copies both operands before writing, with a the lower one and b the top, so expr can name them
// freely. The result goes into the low half of the lower slot and the top is dropped. Unsigned
// arithmetic gives two's complement wraparound, which also serves the signed opcodes.
#define BIN32(expr)                                                                                          \
    do {                                                                                                     \
        NEED(2);                                                                                             \
        uint32_t a = U(S), b = U(T);                                                                         \
        Set32(S, (expr));                                                                                    \
        --depth;                                                                                             \
    } while (0)
#define CHECK(address, bytes)                                                                                \
    if (!in((address), (bytes)))                                                                             \
    return Stop(RlVmFault::BadAddress)

        // Loads width bytes at an arena address into a slot value, extending
        // 8- and 16-bit values by sign for the signed kinds.
        auto load = [&](uint32_t kind, uint64_t address, uint64_t &out) {
            // kind is the position in kLoadWidth. Kinds 0 and 2 sign-extend to 32 bits, 1 and 3
            // zero-extend, 6 and 8 fill the whole slot, and the others copy 4 bytes. A byte 0xFF
            // becomes 0xFFFFFFFF as kind 0 and 0x000000FF as kind 1.
            uint32_t width = kLoadWidth[kind];
            if (!in(address, width))
                return false;
            const uint8_t *p = arena + address;
            switch (kind) {
            case 0:
                out = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
                break;
            case 1:
                out = *p;
                break;
            case 2: {
                int16_t h;
                std::memcpy(&h, p, 2);
                out = static_cast<uint32_t>(static_cast<int32_t>(h));
                break;
            }
            case 3: {
                uint16_t h;
                std::memcpy(&h, p, 2);
                out = h;
                break;
            }
            case 6:
            case 8:
                std::memcpy(&out, p, 8);
                break;
            default: {
                uint32_t w;
                std::memcpy(&w, p, 4);
                out = w;
                break;
            }
            }
            return true;
        };
        // Writes the first width bytes of the slot, which are its low-order bytes on a
        // little-endian host.
        auto store = [&](uint32_t width, uint64_t address, uint64_t value) {
            if (!in(address, width))
                return false;
            std::memcpy(arena + address, &value, width);
            return true;
        };
        // The value a store leaves on the stack, sign-extended from what was written: storing
        // 0x1FF as one byte leaves 0xFFFFFFFF. Widths of 4 and 8 return the slot unchanged.
        auto widened = [](uint32_t width, uint64_t value) -> uint64_t {
            if (width == 1)
                return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value)));
            if (width == 2)
                return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)));
            return value;
        };
        // Reads three consecutive doubles, 24 bytes, into a local copy.
        auto triple = [&](uint64_t address, double *out) {
            if (!in(address, 24))
                return false;
            std::memcpy(out, arena + address, 24);
            return true;
        };
        // Makes no range check of its own; each caller has checked the same 24 bytes first.
        auto putTriple = [&](uint64_t address, const double *values) {
            std::memcpy(arena + address, values, 24);
        };
        auto scaleTriple = [&](uint64_t address, double by) {
            double t[3];
            if (!triple(address, t))
                return false;
            for (double &x : t)
                x *= by;
            putTriple(address, t);
            return true;
        };
        // Appends one value to the pending call's area. bytes is how much is copied and width how
        // far the write position moves. It fails without a pending call, or when the value would
        // pass the size reserved by opcode 453.
        auto argAppend = [&](uint64_t value, uint32_t bytes, uint32_t width) {
            if (!m_hasPending || width > m_pending.argEnd - m_pending.argWrite)
                return false;
            std::memcpy(arena + m_pending.argWrite, &value, bytes);
            m_pending.argWrite += width;
            m_pending.argCount++;
            return true;
        };
        // Builds a complete record in the next native argument cell. The count limit matches the
        // size reserved for kNativeArea, so a record cannot run into the argument stack behind it.
        auto nativeArg = [&](LtNat32 type, uint64_t value) {
            if (m_nativeArgCount >= kNativeArgs)
                return false;
            LtData record{};
            record.type = type;
            std::memcpy(&record.value, &value, 8);
            std::memcpy(arena + kNativeArea + m_nativeArgCount * kDataSize, &record, kDataSize);
            m_nativeArgCount++;
            return true;
        };

        switch (op) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 446 ... 449:
        case 426:
        case 429:
            break;
        case 4 ... 5:
            JUMP_IF(true);
            break;
        // The one jump here with an absolute target; the others add a distance to the current
        // slot.
        case 6:
            next = static_cast<uint32_t>(s.a);
            break;
        case 7 ... 8:
        case 13 ... 16:
            NEED(1);
            --depth;
            JUMP_IF(U(v[depth]) != 0);
            break;
        // A real condition counts as true from the tolerance upward, not for every nonzero value:
        // 0.000005 does not jump here, but does in the next group. NaN fails both this test and
        // its inverse at 19 to 22, so it falls through in either case.
        case 9 ... 10:
            NEED(1);
            --depth;
            JUMP_IF(std::fabs(Real(v[depth])) >= 0.00001);
            break;
        case 11 ... 12:
            NEED(1);
            --depth;
            JUMP_IF(std::fabs(Real(v[depth])) >= 0.000001);
            break;
        case 17 ... 18:
        case 23 ... 26:
            NEED(1);
            --depth;
            JUMP_IF(U(v[depth]) == 0);
            break;
        case 19 ... 20:
            NEED(1);
            --depth;
            JUMP_IF(std::fabs(Real(v[depth])) < 0.00001);
            break;
        case 21 ... 22:
            NEED(1);
            --depth;
            JUMP_IF(std::fabs(Real(v[depth])) < 0.000001);
            break;
        // From here to opcode 86 the compare-and-jump forms leave both operands on the stack,
        // whether or not the jump is taken, unlike the conditional jumps above, which pop their
        // condition.
        case 27 ... 28:
        case 33 ... 36:
            NEED(2);
            JUMP_IF(U(S) == U(T));
            break;
        case 29 ... 30:
            NEED(2);
            JUMP_IF(Equalish(Real(S), Real(T), 0.00001));
            break;
        case 31 ... 32:
            NEED(2);
            JUMP_IF(Equalish(Real(S), Real(T), 0.000001));
            break;
        case 37 ... 38:
        case 43 ... 46:
            NEED(2);
            JUMP_IF(U(S) != U(T));
            break;
        case 39 ... 40:
            NEED(2);
            JUMP_IF(!Equalish(Real(S), Real(T), 0.00001));
            break;
        case 41 ... 42:
            NEED(2);
            JUMP_IF(!Equalish(Real(S), Real(T), 0.000001));
            break;
        case 47 ... 48:
            NEED(2);
            JUMP_IF(I(S) >= I(T));
            break;
        case 49 ... 52:
            NEED(2);
            JUMP_IF(Real(S) >= Real(T));
            break;
        case 53 ... 56:
            NEED(2);
            JUMP_IF(U(S) >= U(T));
            break;
        case 57 ... 58:
            NEED(2);
            JUMP_IF(I(S) > I(T));
            break;
        case 59 ... 62:
            NEED(2);
            JUMP_IF(Real(S) > Real(T));
            break;
        case 63 ... 66:
            NEED(2);
            JUMP_IF(U(S) > U(T));
            break;
        case 67 ... 68:
            NEED(2);
            JUMP_IF(I(S) <= I(T));
            break;
        case 69 ... 72:
            NEED(2);
            JUMP_IF(Real(S) <= Real(T));
            break;
        case 73 ... 76:
            NEED(2);
            JUMP_IF(U(S) <= U(T));
            break;
        case 77 ... 78:
            NEED(2);
            JUMP_IF(I(S) < I(T));
            break;
        case 79 ... 82:
            NEED(2);
            JUMP_IF(Real(S) < Real(T));
            break;
        case 83 ... 86:
            NEED(2);
            JUMP_IF(U(S) < U(T));
            break;
        case 87 ... 89:
        case 93 ... 95:
            f->counter[s.a] = static_cast<uint32_t>(s.b);
            break;
        case 90 ... 92:
            NEED(1);
            f->counter[s.a] = U(T);
            break;
        case 96 ... 98:
            PUSH(f->counter[s.a]);
            break;
        // Counts down and jumps by b when the counter reaches 0 or below as a signed number;
        // otherwise execution goes on with the next slot. Starting at 3, the first two passes fall
        // through and the third jumps. In this group operand a picks the counter.
        case 99 ... 104: {
            uint32_t &c = f->counter[s.a];
            c -= 1;
            if (static_cast<int32_t>(c) <= 0)
                next = f->pc + static_cast<uint32_t>(s.b);
            break;
        }
        // The counter comes from the opcode itself, since operand a is needed for the step, or for
        // the upper limit in the next group.
        case 105 ... 107: {
            uint32_t &c = f->counter[op - 105];
            c -= static_cast<uint32_t>(s.a);
            if (static_cast<int32_t>(c) <= 0)
                next = f->pc + static_cast<uint32_t>(s.b);
            break;
        }
        case 108 ... 110: {
            uint32_t &c = f->counter[op - 108];
            c += 1;
            if (static_cast<int32_t>(c) >= s.a)
                next = f->pc + static_cast<uint32_t>(s.b);
            break;
        }
        case 111: {
            // The leaving frame gives back its locals and its argument area,
            // so a loop of calls runs in constant stack.
            Frame leaving = *f;
            if (s.a != 0)
                NEED(1);
            m_localTop = leaving.localBase;
            m_argTop = leaving.argBase;
            // A call prepared but not made by the leaving function had its area above the argument
            // top just given back, so it must not be completed by the caller.
            m_hasPending = false;
            m_frames.pop_back();
            if (m_frames.empty()) {
                m_running = false;
                return true;
            }
            Frame &caller = m_frames.back();
            if (s.a != 0) {
                if (caller.depth >= caller.capacity)
                    return Stop(RlVmFault::StackOverflow);
                // Popping a frame does not erase its values, so the result is still in the leaving
                // frame's top slot. It lands on top of what the caller had; the capacity check
                // above keeps it from spilling into the next stretch.
                m_values[caller.valueBase + caller.depth++] = m_values[leaving.valueBase + leaving.depth - 1];
            }
            // The caller's pc was advanced before the call was made, so it resumes at the slot
            // after opcode 474.
            continue;
        }
        case 112:
            m_running = false;
            f->pc = next;
            return true;
        case 113: {
            NEED(1);
            // The value is copied before PUSH because T depends on depth, which PUSH changes in
            // the same expression.
            uint64_t top = T;
            PUSH(top);
            break;
        }
        case 114:
            NEED(2);
            std::swap(S, T);
            break;
        case 115:
            NEED(1);
            --depth;
            break;
        case 116:
            // The operand is read as unsigned, so a negative count becomes a huge one and is
            // refused as an underflow.
            NEED(static_cast<uint32_t>(s.a));
            depth -= static_cast<uint32_t>(s.a);
            break;
        case 117 ... 137:
        case 533:
            PUSH(static_cast<uint32_t>(s.a));
            break;
        case 138 ... 145:
            PUSH(Operand64(s));
            break;
        case 146 ... 155: {
            NEED(1);
            uint64_t out;
            if (!load(op - 146, U(T), out))
                return Stop(RlVmFault::BadAddress);
            T = out;
            break;
        }
        case 156 ... 175: {
            NEED(1);
            // Two runs of ten opcodes share one handler, hence the remainder. Operand a counts
            // elements, not bytes, and may be negative; the offset is widened to 64 bits so the
            // range check sees the true result.
            uint32_t kind = (op - 156) % 10;
            uint64_t out;
            if (!load(kind, U(T) + static_cast<int64_t>(s.a) * kLoadWidth[kind], out))
                return Stop(RlVmFault::BadAddress);
            T = out;
            break;
        }
        case 176 ... 185: {
            NEED(2);
            uint32_t kind = op - 176;
            uint64_t out;
            // The address is the base plus a * index * width, so a = 3, index 5 and width 8 reach
            // 120 bytes past the base. The loaded value replaces the index while the base stays
            // below it.
            if (!load(kind, U(S) + static_cast<int64_t>(s.a) * I(T) * kLoadWidth[kind], out))
                return Stop(RlVmFault::BadAddress);
            T = out;
            break;
        }
        case 186 ... 195: {
            NEED(3);
            uint32_t kind = op - 186;
            uint64_t out;
            // A two-level index: a elements per row, S the row and T the column. With a = 4, row 2
            // and column 3 it is element 11, 44 bytes in for a 4-byte kind. The result replaces
            // the column; base and row remain on the stack.
            int64_t element = static_cast<int64_t>(s.a) * I(S) + I(T);
            if (!load(kind, U(R) + element * kLoadWidth[kind], out))
                return Stop(RlVmFault::BadAddress);
            T = out;
            break;
        }
        // The four store families differ in what they leave behind. This one replaces the address
        // with the stored value.
        case 196 ... 202: {
            NEED(2);
            uint32_t width = kStoreWidth[op - 196];
            if (!store(width, U(S), T))
                return Stop(RlVmFault::BadAddress);
            S = widened(width, T);
            --depth;
            break;
        }
        // Here the address is on top and the value beneath it, so dropping the address leaves the
        // value as it was, without widening.
        case 203 ... 209:
            NEED(2);
            if (!store(kStoreWidth[op - 203], U(T), S))
                return Stop(RlVmFault::BadAddress);
            --depth;
            break;
        case 210 ... 216: {
            NEED(2);
            uint32_t width = kStoreWidth[op - 210];
            if (!store(width, U(S), T))
                return Stop(RlVmFault::BadAddress);
            // Leaves the address advanced past the stored value, so a run of these opcodes fills
            // consecutive cells.
            Set32(S, U(S) + width);
            --depth;
            break;
        }
        case 217 ... 223:
            NEED(2);
            if (!store(kStoreWidth[op - 217], U(S), T))
                return Stop(RlVmFault::BadAddress);
            depth -= 2;
            break;
        // Stores an immediate, in three groups of five: 224 to 228 keep the address, 229 to 233
        // advance it by the width, and 234 to 238 drop it. The 8-byte kinds use both operands as
        // one value.
        case 224 ... 238: {
            NEED(1);
            static constexpr uint8_t widths[5] = {1, 2, 4, 8, 8};
            uint32_t width = widths[(op - 224) % 5];
            uint64_t value = width == 8 ? Operand64(s) : static_cast<uint32_t>(s.a);
            if (!store(width, U(T), value))
                return Stop(RlVmFault::BadAddress);
            if (op >= 234)
                --depth;
            else if (op >= 229)
                Set32(T, U(T) + width);
            break;
        }
        case 239:
        case 508 ... 509:
            NEED(1);
            Set32(T, U(T) + 1);
            break;
        case 240 ... 244:
        case 502:
        case 511:
            NEED(1);
            Set32(T, U(T) + static_cast<uint32_t>(s.a));
            break;
        case 245 ... 246:
            NEED(1);
            T = Bits(Real(T) + Real(Operand64(s)));
            break;
        // Signed and unsigned addition share this handler because the 32-bit result bits are the
        // same.
        case 247:
        case 249:
        case 498 ... 499:
            BIN32(a + b);
            break;
        case 248:
        case 250:
            NEED(2);
            S = Bits(Real(S) + Real(T));
            --depth;
            break;
        case 251:
        case 513 ... 514:
            NEED(1);
            Set32(T, U(T) - 1);
            break;
        case 252 ... 256:
        case 516:
            NEED(1);
            Set32(T, U(T) - static_cast<uint32_t>(s.a));
            break;
        case 257 ... 258:
            NEED(1);
            T = Bits(Real(T) - Real(Operand64(s)));
            break;
        case 259:
        case 261:
        case 500 ... 501:
        case 503:
            BIN32(a - b);
            break;
        case 260:
        case 262:
            NEED(2);
            S = Bits(Real(S) - Real(T));
            --depth;
            break;
        case 263 ... 264:
            NEED(1);
            Set32(T, U(T) * static_cast<uint32_t>(s.a));
            break;
        case 265:
        case 270:
            NEED(1);
            T = Bits(Real(T) * Real(Operand64(s)));
            break;
        case 266:
        case 268:
            BIN32(a * b);
            break;
        case 267:
        case 269:
            NEED(2);
            S = Bits(Real(S) * Real(T));
            --depth;
            break;
        case 271 ... 272:
        case 285 ... 286: {
            NEED(1);
            int32_t a = I(T), b = s.a;
            // Besides zero, INT_MIN / -1 is refused, as its result does not fit and the division
            // would trap on common processors. A remainder by -1 is answered as 0 without
            // performing it, for the same reason: C++ leaves INT_MIN % -1 undefined.
            if (b == 0 || (op <= 272 && a == INT_MIN && b == -1))
                return Stop(RlVmFault::DivideByZero);
            Set32(T, static_cast<uint32_t>(op <= 272 ? a / b : (b == -1 ? 0 : a % b)));
            break;
        }
        case 273:
        case 278:
            NEED(1);
            T = Bits(Real(T) / Real(Operand64(s)));
            break;
        case 274:
        case 291: {
            NEED(2);
            int32_t a = I(S), b = I(T);
            if (b == 0 || (op == 274 && a == INT_MIN && b == -1))
                return Stop(RlVmFault::DivideByZero);
            Set32(S, static_cast<uint32_t>(op == 274 ? a / b : (b == -1 ? 0 : a % b)));
            --depth;
            break;
        }
        case 275:
        case 277:
            NEED(2);
            S = Bits(Real(S) / Real(T));
            --depth;
            break;
        case 276:
        case 292:
            NEED(2);
            if (U(T) == 0)
                return Stop(RlVmFault::DivideByZero);
            Set32(S, op == 276 ? U(S) / U(T) : U(S) % U(T));
            --depth;
            break;
        case 279 ... 280:
            NEED(1);
            // Negates by unsigned subtraction, so INT_MIN yields itself instead of overflowing.
            Set32(T, 0u - U(T));
            break;
        case 281 ... 282:
            NEED(1);
            T = Bits(-Real(T));
            break;
        case 283 ... 284:
        case 289 ... 290:
            NEED(1);
            if (s.a == 0)
                return Stop(RlVmFault::DivideByZero);
            Set32(T, op <= 284 ? U(T) / static_cast<uint32_t>(s.a) : U(T) % static_cast<uint32_t>(s.a));
            break;
        case 287 ... 288:
            NEED(1);
            T = Bits(std::fmod(Real(T), Real(Operand64(s))));
            break;
        case 293 ... 294:
            NEED(2);
            S = Bits(std::fmod(Real(S), Real(T)));
            --depth;
            break;
        case 295:
            BIN32(a & b);
            break;
        case 296 ... 297:
            NEED(1);
            Set32(T, U(T) & static_cast<uint32_t>(s.a));
            break;
        case 298:
            BIN32(a | b);
            break;
        case 299 ... 300:
            NEED(1);
            Set32(T, U(T) | static_cast<uint32_t>(s.a));
            break;
        case 301:
            BIN32(a ^ b);
            break;
        case 302 ... 303:
            NEED(1);
            Set32(T, U(T) ^ static_cast<uint32_t>(s.a));
            break;
        case 304:
            NEED(1);
            Set32(T, ~U(T));
            break;
        case 305 ... 306:
        case 308:
        case 310:
            NEED(1);
            Set32(T, U(T) == 0);
            break;
        case 307:
        case 309:
            NEED(1);
            Set32(T, Real(T) == 0.0);
            break;
        case 311:
            // The count is masked to 0..31 because shifting a 32-bit value by 32 or more is
            // undefined in C++; a count of 33 shifts by 1.
            BIN32(a << (b & 31));
            break;
        case 312:
            BIN32(static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31)));
            break;
        case 313:
            BIN32(a >> (b & 31));
            break;
        case 314:
            NEED(1);
            Set32(T, U(T) << (s.a & 31));
            break;
        case 315:
            NEED(1);
            Set32(T, static_cast<uint32_t>(I(T) >> (s.a & 31)));
            break;
        case 316:
            NEED(1);
            Set32(T, U(T) >> (s.a & 31));
            break;
        case 317 ... 376: {
            NEED(2);
            // Comparisons: which relation, on which kind, and whether the
            // operands stay (the Test forms push the answer).
            bool test = op >= 347;
            bool answer = false;
            // Both slots are read as doubles even for integer relations. This just reinterprets
            // bits, and the integer cases ignore the result.
            double rs = Real(S), rt = Real(T);
            switch (op) {
            case 317:
            case 319:
            case 321:
            case 347:
            case 350 ... 351:
                answer = U(S) == U(T);
                break;
            case 318:
            case 348:
                answer = Equalish(rs, rt, 0.00001);
                break;
            case 320:
            case 349:
                answer = Equalish(rs, rt, 0.000001);
                break;
            case 322:
            case 324:
            case 326:
            case 352:
            case 355 ... 356:
                answer = U(S) != U(T);
                break;
            case 323:
            case 353:
                answer = !Equalish(rs, rt, 0.00001);
                break;
            case 325:
            case 354:
                answer = !Equalish(rs, rt, 0.000001);
                break;
            case 327:
            case 357:
                answer = I(S) > I(T);
                break;
            case 328:
            case 331:
            case 358 ... 359:
                answer = rs > rt;
                break;
            case 329 ... 330:
            case 360 ... 361:
                answer = U(S) > U(T);
                break;
            case 332:
            case 362:
                answer = I(S) < I(T);
                break;
            case 333:
            case 336:
            case 363 ... 364:
                answer = rs < rt;
                break;
            case 334 ... 335:
            case 365 ... 366:
                answer = U(S) < U(T);
                break;
            case 337:
            case 367:
                answer = I(S) >= I(T);
                break;
            case 338:
            case 341:
            case 368 ... 369:
                answer = rs >= rt;
                break;
            case 339 ... 340:
            case 370 ... 371:
                answer = U(S) >= U(T);
                break;
            case 342:
            case 372:
                answer = I(S) <= I(T);
                break;
            case 343:
            case 346:
            case 373 ... 374:
                answer = rs <= rt;
                break;
            default: // 344-345, 375-376
                answer = U(S) <= U(T);
                break;
            }
            if (test) {
                PUSH(answer ? 1u : 0u);
            } else {
                S = answer ? 1u : 0u;
                --depth;
            }
            break;
        }
        case 377:
        case 378: {
            // Blocks come from the run's heap; what the run does not free
            // is given back when it ends. A block the heap cannot hold
            // answers 0.
            uint64_t bytes = op == 377 ? static_cast<uint32_t>(s.a) : (depth ? U(T) : 0);
            if (op == 378)
                NEED(1);
            uint32_t address = HeapAllocate(bytes);
            if (op == 377)
                PUSH(address);
            else
                T = address;
            break;
        }
        case 379:
            NEED(1);
            // Freeing 0 does nothing, as the C library's does; anything
            // but a live block of this run (freed twice, never allocated,
            // inside a block) stops the run.
            if (U(T) != 0 && !HeapFree(U(T)))
                return Stop(RlVmFault::BadAddress);
            --depth;
            break;
        case 380:
            NEED(3);
            // Checks the whole range before the first byte is written: R holds the address, S the
            // fill byte and T the length. All three operands stay on the stack.
            CHECK(U(R), U(T));
            std::memset(arena + U(R), static_cast<uint8_t>(S), U(T));
            break;
        case 381:
            NEED(2);
            CHECK(U(S), U(T));
            std::memset(arena + U(S), static_cast<uint8_t>(s.a), U(T));
            break;
        case 382:
            NEED(1);
            CHECK(U(T), static_cast<uint32_t>(s.b));
            std::memset(arena + U(T), static_cast<uint8_t>(s.a), static_cast<uint32_t>(s.b));
            break;
        case 383:
        case 385:
            NEED(3);
            // Source and destination are both checked before anything is copied, and memmove
            // allows them to overlap. S is the source and R the destination; in the next group T
            // is the source and S the destination.
            CHECK(U(S), U(T));
            CHECK(U(R), U(T));
            std::memmove(arena + U(R), arena + U(S), U(T));
            break;
        case 384:
        case 386:
            NEED(2);
            CHECK(U(T), static_cast<uint32_t>(s.a));
            CHECK(U(S), static_cast<uint32_t>(s.a));
            std::memmove(arena + U(S), arena + U(T), static_cast<uint32_t>(s.a));
            if (op == 384)
                --depth;
            break;
        case 387 ... 391:
        case 393 ... 423: {
            // The double forms follow the float forms' order without Random.
            uint32_t kind = op <= 405 ? op - 387 : op - 406 + (op >= 411 ? 1 : 0);
            NEED(1);
            double t = Real(T);
            // Power and atan2 are the two kinds with two operands: the lower one is the base or
            // the y argument, the top one the exponent or x.
            if (kind == 3 || kind == 13) {
                NEED(2);
                double sv = Real(S);
                S = Bits(kind == 3 ? std::pow(sv, t) : std::atan2(sv, t));
                --depth;
                break;
            }
            double out = 0;
            switch (kind) {
            case 0:
                out = std::sin(t);
                break;
            case 1:
                out = std::cos(t);
                break;
            case 2:
                out = std::tan(t);
                break;
            case 4:
                out = std::exp(t);
                break;
            case 6:
                out = std::floor(t);
                break;
            case 7:
                out = std::ceil(t);
                break;
            case 8:
                out = RoundHalfAway(t);
                break;
            case 9:
                out = std::fabs(t);
                break;
            case 10:
                out = std::asin(t);
                break;
            case 11:
                out = std::acos(t);
                break;
            case 12:
                out = std::atan(t);
                break;
            case 14:
                out = std::sinh(t);
                break;
            case 15:
                out = std::cosh(t);
                break;
            case 16:
                out = std::tanh(t);
                break;
            case 17:
                out = std::log(t);
                break;
            default:
                out = std::log10(t);
                break;
            }
            T = Bits(out);
            break;
        }
        case 392: {
            NEED(1);
            int32_t t = I(T);
            if (t == 0)
                return Stop(RlVmFault::DivideByZero);
            int32_t r = LiRandomInt32();
            // The result lies strictly between -|t| and |t| and takes the sign of the random
            // number, as C++ remainders follow the dividend. A divisor of -1 is answered directly
            // to avoid INT_MIN % -1.
            Set32(T, static_cast<uint32_t>(t == -1 ? 0 : r % t));
            break;
        }
        case 424:
        case 427:
            NEED(1);
            T = Bits(static_cast<double>(I(T)));
            break;
        case 425:
        case 428:
            NEED(1);
            T = Bits(static_cast<double>(U(T)));
            break;
        case 430:
        // The conversions to integer differ in the rounding done before ToInt: nearest here, then
        // down, up and toward zero. For -2.5 they give -3, -3, -2 and -2. ToInt handles NaN and
        // range, so none of these opcodes faults on its value.
        case 434:
            NEED(1);
            T = ToInt(RoundHalfAway(Real(T)));
            break;
        case 431:
        case 435:
        case 439:
        case 443:
            NEED(1);
            T = ToInt(std::floor(Real(T)));
            break;
        case 432:
        case 436:
        case 440:
        case 444:
            NEED(1);
            T = ToInt(std::ceil(Real(T)));
            break;
        case 433:
        case 437:
        case 441:
        case 445:
            NEED(1);
            T = ToInt(std::trunc(Real(T)));
            break;
        case 438:
        case 442:
            NEED(1);
            T = ToInt(RoundUpHalf(Real(T)));
            break;
        case 450:
            PUSH(static_cast<uint32_t>(f->localBase + static_cast<uint32_t>(s.a)));
            break;
        case 451: {
            // Summed in 64 bits so a large operand of either sign cannot wrap. The frame can give
            // back no more than it took, since its base is the lower limit.
            int64_t top = static_cast<int64_t>(f->localTop) + s.a;
            if (top < f->localBase || top > kLocalStack + kLocalStackBytes)
                return Stop(RlVmFault::StackOverflow);
            f->localTop = static_cast<uint32_t>(top);
            // The machine-wide top follows the frame's, because the next FrameCreate starts the
            // callee's locals there.
            m_localTop = f->localTop;
            break;
        }
        case 452:
            if (static_cast<uint32_t>(s.a) >= m_constantAt.size())
                return Stop(RlVmFault::BadOperand);
            PUSH(m_constantAt[static_cast<uint32_t>(s.a)]);
            break;
        case 453: {
            uint32_t bytes = static_cast<uint32_t>(s.a);
            // Checked against the end of the argument stack before the frame is created, so
            // m_argTop stays within its area.
            if (bytes > kLocalStack - m_argTop)
                return Stop(RlVmFault::StackOverflow);
            if (!FrameCreate(static_cast<uint32_t>(s.b)))
                return false;
            // Reserves the whole argument area at once. argWrite still stands at its start, and
            // the call is accepted only after the append opcodes have moved it to exactly this
            // end.
            m_pending.argEnd = m_pending.argBase + bytes;
            m_argTop = m_pending.argEnd;
            break;
        }
        case 454 ... 459: {
            static constexpr uint8_t widths[6] = {1, 2, 4, 1, 2, 4};
            uint32_t w = widths[op - 454];
            if (!argAppend(static_cast<uint32_t>(s.a), w, w))
                return Stop(RlVmFault::BadOperand);
            break;
        }
        case 460 ... 461:
            if (!argAppend(Operand64(s), 8, 8))
                return Stop(RlVmFault::BadOperand);
            break;
        case 462:
        case 473: {
            uint32_t bytes = op == 462 ? static_cast<uint32_t>(s.a) : 0;
            // Opcode 462 carries the size in its operand and has the address on top; 473 has the
            // size on top and the address beneath. Either way the address stays on the stack, and
            // 473 drops just the size.
            NEED(op == 462 ? 1u : 2u);
            if (op == 473)
                bytes = U(T);
            // A block argument (a record passed by value) is copied from its
            // address into the argument area; copying the other way would
            // leave the argument unfilled and overwrite the caller's record.
            uint32_t from = op == 462 ? U(T) : U(S);
            if (!m_hasPending || bytes > m_pending.argEnd - m_pending.argWrite)
                return Stop(RlVmFault::BadOperand);
            CHECK(from, bytes);
            std::memmove(arena + m_pending.argWrite, arena + from, bytes);
            m_pending.argWrite += bytes;
            m_pending.argCount++;
            if (op == 473)
                --depth;
            break;
        }
        case 463 ... 472: {
            // bytes is what is copied and widths what the cell occupies. They differ for opcode
            // 471, a 4-byte value in an 8-byte cell, the same cell size Run gives to pointer
            // kinds.
            static constexpr uint8_t bytes[10] = {1, 2, 4, 1, 2, 4, 8, 8, 4, 4};
            static constexpr uint8_t widths[10] = {1, 2, 4, 1, 2, 4, 8, 8, 8, 4};
            NEED(1);
            if (!argAppend(T, bytes[op - 463], widths[op - 463]))
                return Stop(RlVmFault::BadOperand);
            --depth;
            break;
        }
        case 474:
            // The callee reads its arguments where they should be: a call
            // whose area is not filled to its end (ArgBlockTop's width is
            // known only now) is refused.
            if (!m_hasPending || m_pending.argWrite != m_pending.argEnd)
                return Stop(RlVmFault::BadOperand);
            // Tested before the push, so the frame list stays within the capacity reserved in the
            // constructor.
            if (m_frames.size() >= kRlVmMaxCallDepth)
                return Stop(RlVmFault::StackOverflow);
            // The caller's position is saved before the push; the return in opcode 111 resumes
            // from it.
            f->pc = next;
            m_frames.push_back(m_pending);
            m_hasPending = false;
            continue;
        case 475: {
            uint32_t index = static_cast<uint32_t>(s.a);
            if (index >= m_module->natives.size())
                return Stop(RlVmFault::BadOperand);
            RlVmStub stub = m_module->natives[index];
            // An import left unresolved (a module read without verifying
            // it) is skipped; a verified module resolves every one.
            if (!stub)
                break;
            RlVmCall call;
            call.arena = arena;
            call.arenaSize = arenaSize;
            call.count = m_nativeArgCount;
            call.handles = &m_handles;
            LtData answer{};
            // Starts as a nonzero kind, so a native declared to have a result must set the type to
            // 0. One that leaves the record untouched is stopped with BadNative below.
            answer.type = 1;
            ShadingOut();
            stub(reinterpret_cast<LtData *>(arena + kNativeArea), &call, &answer);
            ShadingIn();
            f = &m_frames.back();
            // A native pushes by its declared kind, whatever it answered,
            // so the depth the verifier worked out holds after the call.
            if (m_module->nativeKinds.size() > index && m_module->nativeKinds[index] == RlVmResultKind::None)
                break;
            if (answer.type != 0)
                return Stop(RlVmFault::BadNative);
            uint64_t value;
            std::memcpy(&value, &answer.value, 8);
            PUSH(value);
            break;
        }
        // The argument count is reset by this opcode and not by the native call, so records pile
        // up until byte code clears them.
        case 476:
            m_nativeArgCount = 0;
            break;
        case 477 ... 484: {
            static constexpr LtNat32 types[8] = {45, 33, 1, 45, 34, 2, 3, 4};
            LtNat32 type = types[op - 477];
            uint64_t value = op >= 483 ? Operand64(s) : static_cast<uint32_t>(s.a);
            // Narrow unsigned kinds are cut to their width, so the record holds no stray upper
            // bits.
            if (type == 45)
                value &= 0xFF;
            else if (type == 34)
                value &= 0xFFFF;
            if (!nativeArg(type, value))
                return Stop(RlVmFault::StackOverflow);
            break;
        }
        case 485 ... 494: {
            static constexpr LtNat32 types[10] = {45, 33, 1, 45, 34, 2, 3, 4, 11, 22};
            NEED(1);
            LtNat32 type = types[op - 485];
            uint64_t value = T;
            if (type == 45)
                value &= 0xFF;
            else if (type == 34)
                value &= 0xFFFF;
            else if (type == 33)
                value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)));
            else if (type != 3 && type != 4)
                value &= 0xFFFFFFFF;
            if (!nativeArg(type, value))
                return Stop(RlVmFault::StackOverflow);
            --depth;
            break;
        }
        case 495:
            if (static_cast<uint32_t>(s.a) >= kNativeArgs)
                return Stop(RlVmFault::BadOperand);
            PUSH(kNativeArea + static_cast<uint32_t>(s.a) * kDataSize);
            break;
        case 496: {
            NEED(1);
            const std::vector<uint32_t> &words = fn.switches[static_cast<uint32_t>(s.a)];
            // The table starts with the default distance, followed by pairs of value and distance;
            // the first match wins. With {9, 1, 4, 2, 6}, selector 2 jumps by 6 and selector 3 by
            // 9. Distances count from this slot, and the selector stays on the stack.
            uint32_t offset = words[0];
            for (size_t w = 1; w + 1 < words.size(); w += 2)
                if (words[w] == U(T)) {
                    offset = words[w + 1];
                    break;
                }
            next = f->pc + offset;
            break;
        }
        case 497:
            NEED(2);
            // Adds an index times a stride to an address: base 1000 with stride 24 and index 3
            // gives 1072. Nothing is checked here, since the range is tested when the address is
            // used.
            Set32(S, U(S) + static_cast<uint32_t>(s.a) * U(T));
            --depth;
            break;
        case 504:
            PUSH(static_cast<uint32_t>(f->argBase + static_cast<uint32_t>(s.a)));
            break;
        case 505: {
            uint32_t field = static_cast<uint32_t>(s.a);
            uint32_t address = m_shading;
            // Fields up to 50 use the table and give 0 when it is too short; higher numbers give
            // the address of the whole record.
            if (field <= 50)
                address = field < m_shadingFields.size() ? m_shadingFields[field] : 0;
            PUSH(address);
            break;
        }
        case 506:
        case 531 ... 532:
        case 534:
        case 539:
        case 546:
        case 548:
            PUSH(0u);
            break;
        case 507:
            PUSH(m_vertex);
            break;
        case 510:
        case 512:
            NEED(1);
            T = Bits(Real(T) + 1.0);
            break;
        case 515:
        case 517:
            NEED(1);
            T = Bits(Real(T) - 1.0);
            break;
        case 518:
        case 520:
        case 522:
            PUSH(4u);
            break;
        case 519:
        case 521:
            PUSH(8u);
            break;
        case 523:
        case 525:
            NEED(1);
            Set32(T, U(T) + 4);
            break;
        case 524:
        case 526:
        case 577:
            NEED(1);
            Set32(T, U(T) + 8);
            break;
        case 527:
        case 529:
            NEED(1);
            Set32(T, U(T) - 4);
            break;
        case 528:
        case 530:
            NEED(1);
            Set32(T, U(T) - 8);
            break;
        case 535 ... 536:
        case 545:
        case 547:
            NEED(1);
            Set32(T, 0);
            break;
        case 537 ... 538: {
            NEED(2);
            double t[3];
            if (!triple(U(T), t))
                return Stop(RlVmFault::BadAddress);
            // The source was read into t first and the destination is checked before the write, so
            // overlapping triples copy correctly and a bad address leaves memory unchanged.
            CHECK(U(S), 24);
            putTriple(U(S), t);
            --depth;
            break;
        }
        case 540:
        case 543 ... 544:
            NEED(1);
            Set32(T, U(T) + 4 * static_cast<uint32_t>(s.a));
            break;
        case 541 ... 542:
            NEED(1);
            Set32(T, U(T) + 8 * static_cast<uint32_t>(s.a));
            break;
        case 549 ... 552:
        case 561 ... 564: {
            NEED(2);
            // The factor is on top of the address and is read as signed, unsigned or real
            // depending on the opcode. The triple is scaled in place.
            double by = (op == 549 || op == 561) ? I(T) : (op == 550 || op == 562) ? U(T) : Real(T);
            if (!scaleTriple(U(S), by))
                return Stop(RlVmFault::BadAddress);
            depth -= op == 564 ? 2 : 1;
            break;
        }
        case 553 ... 556:
        case 565 ... 568: {
            NEED(1);
            double by = (op == 553 || op == 565)   ? static_cast<double>(s.a)
                        : (op == 554 || op == 566) ? static_cast<double>(static_cast<uint32_t>(s.a))
                                                   : Real(Operand64(s));
            if (!scaleTriple(U(T), by))
                return Stop(RlVmFault::BadAddress);
            if (op >= 567)
                --depth;
            break;
        }
        case 557 ... 560:
        case 569 ... 572: {
            NEED(2);
            // Same operation with the operands swapped: factor below, address on top. Both are
            // popped.
            double by = (op == 557 || op == 569) ? I(S) : (op == 558 || op == 570) ? U(S) : Real(S);
            if (!scaleTriple(U(T), by))
                return Stop(RlVmFault::BadAddress);
            depth -= 2;
            break;
        }
        case 573 ... 576: {
            NEED(2);
            double a[3], b[3];
            // Both triples are read before the result is written over the first, so an address may
            // be combined with itself. Opcodes 573 and 575 add; 574 and 576 subtract the top from
            // the lower.
            if (!triple(U(S), a) || !triple(U(T), b))
                return Stop(RlVmFault::BadAddress);
            for (int k = 0; k < 3; ++k)
                a[k] = (op == 573 || op == 575) ? a[k] + b[k] : a[k] - b[k];
            putTriple(U(S), a);
            --depth;
            break;
        }
        case 578:
        case 581 ... 582:
            NEED(2);
            Set32(S, U(S) + 4 * U(T));
            --depth;
            break;
        case 579 ... 580:
            NEED(2);
            Set32(S, U(S) + 8 * U(T));
            --depth;
            break;
        case 583:
        case 584: {
            uint32_t index = static_cast<uint32_t>(s.a);
            if (index >= m_globalAt.size())
                return Stop(RlVmFault::BadOperand);
            uint32_t address = m_globalAt[index];
            // 583 pushes the address of the global's record, 584 the address of its data plus b.
            // For array kinds the pointer word is read from the arena, so a pointer changed by
            // byte code is followed. For other kinds the data address is the fixed cell at byte 8.
            if (op == 584) {
                if (IsArrayKind(m_module->globals[index].type))
                    std::memcpy(&address, arena + address + 12, 4);
                else
                    address += 8;
                address += static_cast<uint32_t>(s.b);
            }
            PUSH(address);
            break;
        }
        default:
            return Stop(RlVmFault::BadOpcode);
        }
        // Reached by every handler that stays in the same frame. Because pc moves only here, a
        // fault raised earlier in the slot reports the slot itself.
        f->pc = next;
    }
    return m_fault == RlVmFault::None;
#undef NEED
#undef ROOM
#undef T
#undef S
#undef R
#undef PUSH
#undef JUMP_IF
#undef CHECK
#undef BIN32
}
