// The constraints of argument definitions, made the one way the
// dictionary and the shaders' own definitions make them (st_dict.h): a
// constraint of the data type's default constraint type, modified with its
// items and attached to the definition. Apart from the dictionary, so that
// a program that builds a few shaders of the set without the dictionary
// links them.
#include "st_dict.h"
#include "limemman.h"

#include <cstring>
#include <limits>

namespace
{

// A real bound as a word of type T, held inside T's range.
template <typename T>
T Word(double v)
{
    constexpr double low = double(std::numeric_limits<T>::min()),
                     high = double(std::numeric_limits<T>::max());
    return !(v > low)  ? std::numeric_limits<T>::min()
           : v >= high ? std::numeric_limits<T>::max()
                       : static_cast<T>(v);
}

constexpr LtStatus kNoMemory = 0x20000006;

// A constraint of the type's default constraint type; none when the type
// has none, which skips the constraint without an error. The default
// constraint types are the kit's own, registered as it starts: when one of
// them gives no constraint, its memory ran out (status).
RlParamConstraint *NewConstraint(RlParameter *p, LtStatus &status)
{
    status = 0;
    LtData type{};
    if (LiParameterEnquire(p, 1, &type))
        return nullptr;
    const LtNat32 kind = LiTypeGetDefaultConstraintType(type.value.n32);
    if (kind == 0)
        return nullptr;
    RlParamConstraint *c = LiParamConstraintCreate(type.value.n32, kind);
    if (!c)
        status = kNoMemory;
    return c;
}

LtStatus Finish(RlParameter *p, LtNat32 kind, RlParamConstraint *c, const LtData *const *items, void *a,
                void *b)
{
    LtStatus status = LiParamConstraintModify(c, items);
    if (status) {
        // The constraint took neither array.
        LiDeallocate(a);
        LiDeallocate(b);
        LiParamConstraintDestroy(c);
        return status;
    }
    LtData held = RlDataPointer(c);
    status = LiParameterOverride(p, kind, &held);
    if (status)
        LiParamConstraintDestroy(c);
    return status;
}

} // namespace

LtStatus RlStAttachRange(RlParameter *p, LtNat32 kind, const RlStRange &range)
{
    LtStatus made = 0;
    RlParamConstraint *c = NewConstraint(p, made);
    if (!c)
        return made;
    LtData type{};
    LiParameterEnquire(p, 1, &type);
    // Three components, each with its own (minimum, maximum) pair; type 43
    // is the vector of three 64-bit reals.
    constexpr LtNat32 kTypeDoubleVector = 43;
    const bool triple = type.value.n32 == LtTypeColour || type.value.n32 == LtTypePoint ||
                        type.value.n32 == LtTypeVector || type.value.n32 == kTypeDoubleVector;
    const LtNat32 n = triple ? 3 : 1;
    const bool words = type.value.n32 == LtTypeInt32 || type.value.n32 == LtTypeNat32;
    void *bounds = LiAllocate(2 * n * (words ? sizeof(int32_t) : sizeof(double)));
    auto *switches = static_cast<LtBoolean *>(LiAllocate(2 * n * sizeof(LtBoolean)));
    if (!bounds || !switches) {
        LiDeallocate(bounds);
        LiDeallocate(switches);
        LiParamConstraintDestroy(c);
        return kNoMemory;
    }
    for (LtNat32 i = 0; i < n; ++i) {
        // A bound that is off (1e20) does not fit a word: it is held at the
        // word's own limit.
        if (type.value.n32 == LtTypeInt32) {
            static_cast<int32_t *>(bounds)[2 * i] = Word<int32_t>(range.minimum);
            static_cast<int32_t *>(bounds)[2 * i + 1] = Word<int32_t>(range.maximum);
        } else if (type.value.n32 == LtTypeNat32) {
            static_cast<uint32_t *>(bounds)[2 * i] = Word<uint32_t>(range.minimum);
            static_cast<uint32_t *>(bounds)[2 * i + 1] = Word<uint32_t>(range.maximum);
        } else {
            static_cast<double *>(bounds)[2 * i] = range.minimum;
            static_cast<double *>(bounds)[2 * i + 1] = range.maximum;
        }
        switches[2 * i] = range.hasMinimum;
        switches[2 * i + 1] = range.hasMaximum;
    }
    // The switches travel as the pointer-to-boolean type.
    constexpr LtNat32 kBooleanPointer = 17;
    LtData count = RlDataNat32(n), pairs = RlDataPointer(bounds), flags{};
    flags.type = kBooleanPointer;
    flags.value.ptr = switches;
    const LtData *items[] = {&count, &pairs, &flags, nullptr};
    return Finish(p, kind, c, items, bounds, switches);
}

LtStatus RlStAttachValues(RlParameter *p, LtNat32 kind, std::span<const LtNat32> values)
{
    LtStatus made = 0;
    RlParamConstraint *c = NewConstraint(p, made);
    if (!c)
        return made;
    auto *copy = static_cast<LtNat32 *>(LiAllocate(values.size() * sizeof(LtNat32)));
    if (!copy) {
        LiParamConstraintDestroy(c);
        return kNoMemory;
    }
    std::memcpy(copy, values.data(), values.size() * sizeof(LtNat32));
    LtData count = RlDataNat32(static_cast<LtNat32>(values.size())), list = RlDataPointer(copy);
    const LtData *items[] = {&count, &list, nullptr, nullptr};
    return Finish(p, kind, c, items, copy, nullptr);
}
