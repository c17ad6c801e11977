// The call convention between the kit's interpreter (module 154) and the
// kit's C functions, shared by every module's table of call stubs.
//
// A stub takes the argument block (consecutive typed-data records, one a
// parameter), the calling program's memory (RlVmCall) and the result
// record. It reads parameter k from record k as a 32-bit word, a 64-bit
// real, or the low 16 or 8 bits of the value field, calls its function and
// stores the result: first word 0 and the 32-bit value or 64-bit real in
// the value field, or first word 1 and the value field untouched for a
// function without result.
//
// Interpreted code is data from plug-in archives and documents, so a word
// it hands over never becomes a host pointer directly. A word that the
// function takes as a pointer is either an address in the program's
// bounds-checked 32-bit arena (0, the null pointer, only where the function
// takes none) or, for a kit
// object, a live key of the program's handle table (keys start at 4000). Every
// address and key is checked before the call; an argument block shorter
// than the function's parameters, an address whose span leaves the arena
// or is misaligned, a string without its terminator inside the arena, and
// a key that is stale, out of range or of another kind of object make the
// stub answer 0x20000012 (also stored as the result) and call nothing.
#pragma once

#include "lisystem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// The status of a refused call.
inline constexpr LtStatus kRlVmRefused = 0x20000012;
// The first handle key; smaller words are never keys.
inline constexpr LtNat32 kRlVmFirstKey = 4000;

// Kit objects an interpreted program holds, by key. Keys are handed out
// once and never reused, so a key whose object was destroyed stays stale
// for the life of the table. Each key remembers the kind of object it was
// made for; asking for another kind fails like a stale key. A table
// belongs to one running program and is used by the thread that runs it;
// it takes no lock.
class RlVmHandles
{
public:
    // The kind tag of a C++ object type.
    template <typename T>
    static const void *Kind()
    {
        static const char tag = 0;
        return &tag;
    }

    typedef void (*Destroy)(void *object);

    RlVmHandles() = default;
    RlVmHandles(const RlVmHandles &) = delete;
    RlVmHandles &operator=(const RlVmHandles &) = delete;
    ~RlVmHandles();

    // A new key for object, or 0 when object is none or the keys ran out;
    // destroy frees the object if the program leaves it behind.
    LtNat32 Add(void *object, const void *kind, Destroy destroy);
    // The object of key when it is live and of the kind, else none.
    void *Find(LtNat32 key, const void *kind) const;
    // Forgets key; answers whether it was live.
    bool Remove(LtNat32 key);
    // Destroys every object the program left behind; the keys go stale.
    // The kit must still run.
    void Clear();
    size_t Count() const { return m_objects.size(); }
    // Whether key is live, of the kind, and names an object the program
    // owns: one added with a destroy function.
    bool Owned(LtNat32 key, const void *kind) const
    {
        auto found = m_objects.find(key);
        return found != m_objects.end() && found->second.kind == kind && found->second.destroy != nullptr;
    }
    // Forgets every key added without a destroy function: objects the kit
    // lent the program, which destroying one of the program's own objects
    // may free with it.
    void ForgetLent()
    {
        std::erase_if(m_objects, [](const auto &entry) { return entry.second.destroy == nullptr; });
    }

private:
    struct Entry
    {
        void *object;
        const void *kind;
        Destroy destroy;
    };
    std::unordered_map<LtNat32, Entry> m_objects;
    LtNat32 m_next = kRlVmFirstKey;
};

// The calling program's memory, the stubs' second parameter: its arena,
// the number of argument records the call supplies and its handle table.
struct RlVmCall
{
    uint8_t *arena = nullptr;
    LtNat32 arenaSize = 0;
    LtNat32 count = 0;
    RlVmHandles *handles = nullptr;
};

typedef LtStatus (*RlVmStub)(LtData *arguments, void *call, LtData *result);

// One row of a module's table: the name and its stub; a row without a stub
// is registered with RlVmRefuse.
struct RlVmTableRow
{
    const char *name;
    RlVmStub stub;
};

// The stub of a name interpreted code may not call: answers 0x20000012.
LtStatus RlVmRefuse(LtData *arguments, void *call, LtData *result);

// Registers a module's table with the interpreter: nothing (0) when the
// interpreter's register operation (callback 0x9A0014) is absent or its
// look-up (0x9A0016) already knows the first name, the table's probe;
// otherwise every row in order, answering the OR of the statuses.
LtStatus RlVmRegisterTable(const RlVmTableRow *rows, size_t count);

template <size_t N>
LtStatus RlVmRegisterTable(const RlVmTableRow (&rows)[N])
{
    return RlVmRegisterTable(rows, N);
}

// A module's table as it is registered: a name outside the kit's allow-list
// keeps its row without a stub, so it is registered with RlVmRefuse whatever
// the row held. The caller keeps the copy while the interpreter may call it.
std::vector<RlVmTableRow> RlVmAllowedTable(const RlVmTableRow *rows, size_t count);

// --- Parameter kinds -------------------------------------------------------
// Each kind reads one parameter: `type` is what the function receives, Get
// answers false when the word must be refused.

namespace rlvm
{

inline uint64_t Word(const LtData &d)
{
    return d.value.n32;
}

// An integer, enumeration, bitfield, boolean or status word.
template <typename T>
struct W
{
    using type = T;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        const LtData &d = a[i];
        out = static_cast<T>(d.value.n32);
        return true;
    }
};

// Whether a typed value of this type carries no host pointer, so that its
// value may cross between byte code and the kit.
inline bool PlainType(LtNat32 type)
{
    switch (type) {
    case LtTypeInt32:
    case LtTypeNat32:
    case LtTypeFloat:
    case LtTypeDouble:
    case LtTypeEnum:
    case LtTypeBoolean:
    case LtTypeColour:
    case LtTypeVector:
    case LtTypePoint:
    case LtTypeStatus:
    case LtTypeBitfield:
    case LtTypeNat8:
    case LtTypeSingle:
        return true;
    default:
        return false;
    }
}

// Copies a typed value the kit answers to the program, a host pointer's
// value cleared; answers status.
inline LtStatus Give(LtStatus status, const LtData &value, LtData *out)
{
    *out = value;
    if (!PlainType(value.type))
        out->value = {};
    return status;
}

// A 64-bit real.
struct R
{
    using type = double;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = a[i].value.d;
        return true;
    }
};

// The low 16 bits.
template <typename T>
struct H16
{
    using type = T;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        uint16_t low = static_cast<uint16_t>(a[i].value.n32 & 0xFFFF);
        std::memcpy(&out, &low, sizeof out);
        return true;
    }
};

// The low 8 bits.
struct H8
{
    using type = uint8_t;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = static_cast<uint8_t>(a[i].value.n32 & 0xFF);
        return true;
    }
};

// The host address of count elements of T at arena address word, or false
// when they leave the arena or are misaligned. Word 0, the null pointer, is
// false too unless the parameter is optional: most kit functions write
// through their pointers without testing them.
template <typename T>
bool Span(const RlVmCall &call, uint64_t word, uint64_t count, T *&out, bool optional = false)
{
    if (word == 0) {
        out = nullptr;
        return optional;
    }
    uint64_t bytes = count * sizeof(T);
    if (!call.arena || word >= call.arenaSize || bytes > call.arenaSize - word)
        return false;
    uint8_t *at = call.arena + word;
    if (reinterpret_cast<uintptr_t>(at) % alignof(T) != 0)
        return false;
    out = reinterpret_cast<T *>(at);
    return true;
}

// N elements of T in the arena (N 0: any address inside it); Optional
// lets 0 through as a null pointer.
template <typename T, size_t N = 1, bool Optional = false>
struct P
{
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        using Element = std::remove_const_t<T>;
        Element *at = nullptr;
        if (!Span<Element>(call, Word(a[i]), N == 0 ? 1 : N, at, Optional))
            return false;
        out = at;
        return true;
    }
};

// A text in the arena, its terminator inside the arena too.
struct S
{
    using type = const char *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        uint64_t word = Word(a[i]);
        if (!call.arena || word == 0 || word >= call.arenaSize)
            return false;
        const void *end = std::memchr(call.arena + word, 0, call.arenaSize - word);
        if (!end)
            return false;
        out = reinterpret_cast<const char *>(call.arena + word);
        return true;
    }
};

// Count elements of T in the arena, the count being the word of parameter
// CountIndex.
template <typename T, size_t CountIndex>
struct A
{
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        using Element = std::remove_const_t<T>;
        Element *at = nullptr;
        if (!Span<Element>(call, Word(a[i]), Word(a[CountIndex]), at))
            return false;
        out = at;
        return true;
    }
};

// A kit object of type T by handle key. 0 is no key either: the
// functions taking an object do not all accept none.
template <typename T>
struct K
{
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        LtNat32 key = a[i].value.n32;
        if (key < kRlVmFirstKey || !call.handles)
            return false;
        out = static_cast<T *>(call.handles->Find(key, RlVmHandles::Kind<T>()));
        return out != nullptr;
    }
};

// Like K, and the key is forgotten after the call: the function destroys
// the object. Only an object the program owns: a key the kit lent (added
// without a destroy function) names an object the kit frees itself.
template <typename T>
struct KDrop
{
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        return K<T>::Get(call, a, i, out) && call.handles->Owned(a[i].value.n32, RlVmHandles::Kind<T>());
    }
};

template <typename Kind>
struct IsDrop : std::false_type
{};
template <typename T>
struct IsDrop<KDrop<T>> : std::true_type
{};

// --- Result kinds ------------------------------------------------------------

// A 32-bit result: status, count, word.
struct RWord
{
    static constexpr bool needsHandles = false;
    template <typename V>
    static LtStatus Put(const RlVmCall &, LtData *r, V value)
    {
        r->type = 0;
        r->value.n32 = static_cast<LtNat32>(value);
        return r->value.n32;
    }
};

// A 64-bit real (a function answering a 32-bit float is widened).
struct RReal
{
    static constexpr bool needsHandles = false;
    static LtStatus Put(const RlVmCall &, LtData *r, double value)
    {
        r->type = 0;
        r->value.d = value;
        return 0;
    }
};

// A new kit object of type T: stored as a handle key (0 for none). Free
// destroys it when the program ends without doing so; when no key is left
// the object is destroyed at once and the result is 0.
template <typename T, auto Free>
struct RKey
{
    static constexpr bool needsHandles = true;
    static LtStatus Put(const RlVmCall &call, LtData *r, T *object)
    {
        auto destroy = [](void *o) { Free(static_cast<T *>(o)); };
        r->type = 0;
        r->value.n32 = call.handles->Add(object, RlVmHandles::Kind<T>(), destroy);
        if (object && r->value.n32 == 0)
            destroy(object);
        return r->value.n32;
    }
};

// No result: the first word 1 and the value field left as it was.
struct RNone
{
    static constexpr bool needsHandles = false;
};

inline LtStatus Refuse(LtData *r)
{
    r->type = 0;
    r->value.n32 = kRlVmRefused;
    return kRlVmRefused;
}

template <auto F, typename Result, typename... Kinds>
LtStatus Call(LtData *a, void *callPointer, LtData *r)
{
    if (!callPointer)
        return Refuse(r);
    const RlVmCall &call = *static_cast<const RlVmCall *>(callPointer);
    if (call.count < sizeof...(Kinds))
        return Refuse(r);
    if constexpr (Result::needsHandles)
        if (!call.handles)
            return Refuse(r);
    return [&]<size_t... I>(std::index_sequence<I...>)->LtStatus
    {
        std::tuple<typename Kinds::type...> values{};
        if (!(Kinds::Get(call, a, I, std::get<I>(values)) && ...))
            return Refuse(r);
        auto drop = [&] {
            ((IsDrop<Kinds>::value && call.handles ? (void)call.handles->Remove(a[I].value.n32) : (void)0),
             ...);
        };
        if constexpr (std::is_same_v<Result, RNone>) {
            F(std::get<I>(values)...);
            drop();
            r->type = 1;
            return 0;
        } else {
            auto value = F(std::get<I>(values)...);
            drop();
            return Result::Put(call, r, value);
        }
    }
    (std::index_sequence_for<Kinds...>{});
}

// A module's entry (query, out answer) called from byte code: the second
// argument is the program's answer slot, which gets the entry's answer
// with no host address in it (functions and texts carry addresses: the
// program sees their type alone); the result is the entry's status.
template <LtStatus (*Entry)(LtNat32, LtData *)>
LtStatus EntryStub(LtData *arguments, void *callPointer, LtData *result)
{
    if (!result)
        return kRlVmRefused;
    if (!arguments || !callPointer)
        return Refuse(result);
    const RlVmCall &call = *static_cast<const RlVmCall *>(callPointer);
    LtData *answer = nullptr;
    if (call.count < 2 || !Span<LtData>(call, arguments[1].value.n32, 1, answer))
        return Refuse(result);
    LtData got{};
    const LtStatus status = Entry(arguments[0].value.n32, &got);
    Give(status, got, answer);
    result->type = 0;
    result->value.n32 = status;
    return status;
}

} // namespace rlvm

// The stub of F: result kind first, then one kind a parameter.
#define RL_VM_STUB(F, ...) (&rlvm::Call<F, __VA_ARGS__>)
