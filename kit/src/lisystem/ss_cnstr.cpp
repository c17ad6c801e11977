// Parameter constraints: the registry of constraint types (numbered tables
// of eight functions, kept in the collection "ParamConstraintTypes"), the
// one type record being built at a time, and the calls that create, count,
// check, modify, enquire and compare constraint instances through their
// type's functions.
#include "limemman.h"
#include "ss_cnstr.h"
#include "ss_state.h"

#include <cstring>
#include <new>

namespace
{

constexpr LtNat32 kTypeKind = 0x1200;

// Gives the diagnostic with the offending number as its one argument and returns the same status,
// so a caller can refuse in a single return.
LtStatus Refuse(LtNat32 message, LtNat32 argument)
{
    RlDiagnose(0x20000012, message, {static_cast<int32_t>(argument)});
    return 0x20000012;
}

// Finds committed types only, because the pending record is not in the collection yet. The search
// uses index 1, which is sorted by id, with mode 0 for an exact match. Its status can be ignored:
// LiCollectionSearchBy clears the result before anything else, so a miss gives null.
RlParamConstraintType *FindType(LtNat32 number)
{
    RlSystemState *st = g_rlState;
    if (!st || !st->constraintTypes)
        return nullptr;
    LtData key{};
    key.type = LtTypeNat32;
    key.value.n32 = number;
    LtNat32 position = 0;
    void *found = nullptr;
    LiCollectionSearchBy(st->constraintTypes, 1, &key, 0, &position, &found);
    return static_cast<RlParamConstraintType *>(found);
}

// Returns 0 for every element, so LiCollectionDestroy never stops half way through the types.
LtStatus FreeType(void *element, int)
{
    delete static_cast<RlParamConstraintType *>(element);
    return 0;
}

LtStatus StartPending(LtNat32 number)
{
    // The braces zero every slot, which is how later calls tell an unset function from a set one.
    auto *record = new (std::nothrow) RlParamConstraintType{};
    if (!record)
        return 0x20000006;
    record->kind = kTypeKind;
    record->id = number;
    // The pointer is overwritten without a look, so callers must first have checked that the state
    // exists and that nothing is pending.
    g_rlState->pendingConstraintType = record;
    return 0;
}

} // namespace

// Opens the sequence create or clone, set functions, commit. One record can be under way at a
// time, and constraints can't use its number before the commit.
LtStatus LiParamConstraintTypeCreate(LtNat32 number)
{
    RlSystemState *st = g_rlState;
    if (!st || st->pendingConstraintType)
        return 0x20000012;
    if (FindType(number))
        return Refuse(1266, number);
    return StartPending(number);
}

LtStatus LiParamConstraintTypeClone(LtNat32 newNumber, LtNat32 sourceNumber)
{
    RlSystemState *st = g_rlState;
    if (!st || st->pendingConstraintType || !st->constraintTypes)
        return 0x20000012;
    if (FindType(newNumber))
        return Refuse(1266, newNumber);
    RlParamConstraintType *source = FindType(sourceNumber);
    if (!source)
        return Refuse(1254, sourceNumber);
    if (LtStatus status = StartPending(newNumber))
        return status;
    // The slots are copied, so replacing one in the pending record leaves the committed source
    // type as it was.
    std::memcpy(st->pendingConstraintType->slots, source->slots, sizeof source->slots);
    return 0;
}

LtStatus LiParamConstraintTypeSetFunc(LtNat32 slot, LtFunc function)
{
    RlSystemState *st = g_rlState;
    if (!st || !st->pendingConstraintType)
        return 0x20000012;
    if (slot > 7)
        return Refuse(1268, slot);
    st->pendingConstraintType->slots[slot] = function;
    return 0;
}

LtStatus LiParamConstraintTypeCommit(void)
{
    RlSystemState *st = g_rlState;
    if (!st || !st->pendingConstraintType)
        return 0x20000012;
    RlParamConstraintType *record = st->pendingConstraintType;
    // LiParamConstraintCreate and LiParamConstraintCheckValue call these two functions without a
    // null test, so a type lacking either is not let in. The record stays pending after the
    // refusal, and the missing function can still be set.
    if (!record->slots[RlConstraintSlotCreate] || !record->slots[RlConstraintSlotCheck]) {
        RlDiagnose(0x20000012, 1267);
        return 0x20000012;
    }
    if (!st->constraintTypes) {
        st->constraintTypes = LiCollectionCreate("ParamConstraintTypes");
        if (!st->constraintTypes)
            return 0x20000006;
    }
    if (LtStatus status = LiCollectionAddElement(st->constraintTypes, record))
        return status;
    st->pendingConstraintType = nullptr;
    return 0;
}

// Constraints keep a plain pointer to their type record, so they must be destroyed before this
// runs. A type still pending is not in the collection and has to be deleted separately.
LtStatus RlParamConstraintTypesTerminate()
{
    RlSystemState *st = g_rlState;
    if (!st)
        return 0;
    LtStatus status = 0;
    if (st->constraintTypes)
        status = LiCollectionDestroy(st->constraintTypes, FreeType);
    st->constraintTypes = nullptr;
    delete st->pendingConstraintType;
    st->pendingConstraintType = nullptr;
    return status;
}

RlParamConstraint *LiParamConstraintCreate(LtNat32 dataType, LtNat32 typeNumber)
{
    RlParamConstraintType *type = FindType(typeNumber);
    if (!type) {
        Refuse(1269, typeNumber);
        return nullptr;
    }
    auto create = reinterpret_cast<LtConstraintCreateFunc>(type->slots[RlConstraintSlotCreate]);
    RlParamConstraint *constraint = create(dataType);
    if (constraint) {
        // The head is filled in here, so a type's create function need not set the holder count or
        // the type pointer.
        constraint->holders = 0;
        constraint->type = type;
    }
    return constraint;
}

void RlParamConstraintRetain(RlParamConstraint *constraint)
{
    if (constraint)
        ++constraint->holders;
}

// Gives up one holder and frees the constraint when none is left. With two holders the first call
// leaves one and returns, and the second frees; a constraint that was never retained is freed at
// once.
LtStatus LiParamConstraintDestroy(RlParamConstraint *constraint)
{
    if (!constraint)
        return 0x20000012;
    if (constraint->holders > 0 && --constraint->holders > 0)
        return 0;
    if (auto destroy =
            reinterpret_cast<LtConstraintDestroyFunc>(constraint->type->slots[RlConstraintSlotDestroy]))
        destroy(constraint);
    else
        LiDeallocate(constraint);
    return 0;
}

// Codes 0 (the text) and 1 (the type number) are answered here for every type, and other codes go
// to the type's own function. The text lies in the thread's buffer, so a caller must copy it
// before the next text enquiry on that thread.
LtStatus LiParamConstraintEnquire(RlParamConstraint *constraint, LtNat32 code, LtData *out)
{
    if (!constraint || !out)
        return 0x20000012;
    const RlParamConstraintType *type = constraint->type;
    if (code == 0) {
        // One text buffer per thread: another thread's enquiry never
        // overwrites this thread's answer.
        char *buffer = RlThreadBuffer(4, kRlConstraintTextSize);
        buffer[0] = 0;
        LtStatus status = 0;
        if (auto print = reinterpret_cast<LtConstraintPrintFunc>(type->slots[RlConstraintSlotPrint]))
            status = print(constraint, buffer);
        else
            std::strcpy(buffer, "NOT AVAILABLE");
        out->type = LtTypeString;
        out->value.str = buffer;
        return status;
    }
    if (code == 1) {
        out->type = LtTypeEnum;
        out->value.n32 = type->id;
        return 0;
    }
    if (auto enquire = reinterpret_cast<LtConstraintEnquireFunc>(type->slots[RlConstraintSlotEnquire]))
        return enquire(constraint, code, out);
    out->type = LtTypeNull;
    return 0x20000012;
}

LtStatus LiParamConstraintCheckValue(RlParamConstraint *constraint, const LtData *value, int *valid)
{
    if (!constraint || !value || !valid)
        return 0x20000012;
    // Conversion writes into this copy, so the caller's value keeps its type and contents. Without
    // a convert function the copy is checked as it came.
    LtData local = *value;
    if (auto convert =
            reinterpret_cast<LtConstraintConvertFunc>(constraint->type->slots[RlConstraintSlotConvert]))
        convert(value, &local);
    auto check = reinterpret_cast<LtConstraintCheckFunc>(constraint->type->slots[RlConstraintSlotCheck]);
    return check(constraint, &local, valid);
}

LtStatus LiParamConstraintModify(RlParamConstraint *constraint, const LtData *const *args)
{
    if (!constraint)
        return 0x20000012;
    auto modify = reinterpret_cast<LtConstraintModifyFunc>(constraint->type->slots[RlConstraintSlotModify]);
    return modify ? modify(constraint, args) : 0x20000012;
}

// Two null pointers count as equal, and constraints of different type numbers are unequal with
// status 0. Only a missing compare function makes the comparison itself fail here.
LtStatus RlParamConstraintCompare(RlParamConstraint *a, RlParamConstraint *b, int *equal)
{
    *equal = 0;
    if (a == b) {
        *equal = 1;
        return 0;
    }
    if (!a || !b || a->type->id != b->type->id)
        return 0;
    auto compare = reinterpret_cast<LtConstraintCompareFunc>(a->type->slots[RlConstraintSlotCompare]);
    return compare ? compare(a, b, equal) : 0x20000012;
}
