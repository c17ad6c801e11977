// tkOpFindCondition: one condition of a find for scripts and hosts: the
// attribute and property it looks at (each by internal name, user name or
// both), the kind of test, the operand and the flags that negate it, fold
// case and start a new group. A condition from the object factory or from
// Copy owns its kernel condition until a conditions collection adopts it.
//
// tkOpFindConditionsColl: the conditions of one condition vector, one-based.
// Clear deletes the conditions (every wrapper of them is detached first, so
// it answers 513 instead of reaching freed memory); Remove hands a
// condition it takes out to the collection's wrapper of it, which owns it
// from then on as a standalone condition under the permanent lock. The
// collection holds the wrapper whose object holds the vector: a change
// through it after that object went (released or invalidated) answers 513.
#pragma once

#include "ItkOpFindCondition.h"
#include "ItkOpFindConditionsColl.h"
#include "collection/tkOwnedItemsColl.h"
#include "find/LcOpFindConditionVector.h"
#include "wrapper/tkWrapper.h"

class tkOpFindCondition : public tkWrapper<tkOpFindCondition, ItkOpFindCondition, LcOpFindCondition>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpFindCondition";
    static constexpr const char *kKernelType = "LcOpFindCondition";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpFindConditionTable; }

    tkOpFindCondition() : tkWrapper(Table()) {}

    HRESULT put_value(VARIANT value) override;
    HRESULT get_value(VARIANT *result) override;
    HRESULT put_Condition(std::int32_t value) override;
    HRESULT get_Condition(std::int32_t *result) override;
    HRESULT SetAttributeNames(BSTR internal_name, VARIANT user_name) override;
    HRESULT SetPropertyNames(BSTR internal_name, VARIANT user_name) override;
    HRESULT get_AttributeInternalName(BSTR *result) override;
    HRESULT get_AttributeUserName(BSTR *result) override;
    HRESULT get_PropertyInternalName(BSTR *result) override;
    HRESULT get_PropertyUserName(BSTR *result) override;
    HRESULT put_ValueCaseSensitive(VARIANT_BOOL value) override;
    HRESULT get_ValueCaseSensitive(VARIANT_BOOL *result) override;
    HRESULT put_NegateCondition(VARIANT_BOOL value) override;
    HRESULT get_NegateCondition(VARIANT_BOOL *result) override;
    HRESULT put_StartGroup(VARIANT_BOOL value) override;
    HRESULT get_StartGroup(VARIANT_BOOL *result) override;

private:
    // Sets the attribute (property) name from the pair and the flags that
    // say which of the two it is matched by.
    HRESULT SetNames(bool property, BSTR internal_name, const VARIANT &user_name);
    HRESULT GetName(bool property, bool user, BSTR *result);
    // Sets or clears `bit` under the write prologue.
    HRESULT PutFlag(unsigned bit, bool set);
    HRESULT GetFlag(unsigned bit, bool whenSet, VARIANT_BOOL *result);
};

// The conditions collection of a find specification `spec` held by the
// wrapper `owner`, once `check` (the owner's guarded read prologue,
// answering its result) passed; the owner stays held by the collection.
template <class Owner, class Spec, class Check>
HRESULT tkMakeConditionsColl(Owner *owner, Spec *spec, Check &&check, IDispatch **result);

class tkOpFindConditionsColl : public tkOwnedItemsColl<tkOpFindConditionsColl, ItkOpFindConditionsColl,
                                                       tkOpFindCondition, LcOpFindConditionVector>
{
public:
    static const LcAuMemberTable &Table() { return kItkOpFindConditionsCollTable; }

    tkOpFindConditionsColl() = default;

private:
    ~tkOpFindConditionsColl() override = default;
};

template <class Owner, class Spec, class Check>
HRESULT tkMakeConditionsColl(Owner *owner, Spec *spec, Check &&check, IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!spec)
        return E_FAIL;
    HRESULT checked = check();
    if (checked != S_OK)
        return checked;
    return tkOpFindConditionsColl::Make(owner, spec, spec->EditConditions(), owner->GetLockRef(), result) ==
                   S_OK
               ? S_OK
               : E_FAIL;
}
