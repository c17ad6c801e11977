/*
 * Lets scripts read and change one find condition: its operand, kind of test, attribute and
 * property names, and flags. Each member does its work inside Guard; writers take a scoped lock
 * reference and get the kernel condition from WriteKernel, readers get it from ReadKernel. The
 * attribute and property members share SetNames and GetName, the boolean ones PutFlag and GetFlag.
 * All of these work on the condition's one flags word, so a writer must keep the bits it does not
 * own.
 */
#include "find/tkOpFindCondition.h"

#include <string>

#include "convert/LcOcomValueConvert.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "state/LcOpState.h"

namespace
{
constexpr unsigned kAttribInternal = LcOpFindCondition::eATTRIB_INTERNAL;
constexpr unsigned kAttribUser = LcOpFindCondition::eATTRIB_USER;
constexpr unsigned kPropInternal = LcOpFindCondition::ePROP_INTERNAL;
constexpr unsigned kPropUser = LcOpFindCondition::ePROP_USER;

// Gives an allocated string of length zero, not null. SysAllocString can still fail, so callers
// pass the result through Checked.
BSTR Empty()
{
    static const OLECHAR none[] = {0};
    return SysAllocString(none);
}

// Turns a failed allocation (null) into error 500. It throws, so it may only be called inside a
// Guard body.
BSTR Checked(BSTR text)
{
    if (!text)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return text;
}
} // namespace

HRESULT tkOpFindCondition::put_value(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpFindCondition *c = WriteKernel(write);
        LcOaData data;
        // Converted before the condition is touched: a variant that cannot be converted answers
        // 508 and leaves the old operand in place.
        if (!VariantToData(value, &data))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        c->SetValue(data);
        return S_OK;
    });
}

HRESULT tkOpFindCondition::get_value(VARIANT *result)
{
    return Guard([&] {
        LcOpFindCondition *c = ReadKernel();
        // The caller's variant may hold anything on entry; it must be initialised before the
        // conversion writes to it and before VariantClear could run on it.
        VariantInit(result);
        if (!DataToVariant(c->GetValue(), result)) {
            VariantClear(result);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        return S_OK;
    });
}

HRESULT tkOpFindCondition::put_Condition(std::int32_t value)
{
    // Stored as given: a script may keep a kind this build does not know.
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // The casts here and in get_Condition undo each other: -1 goes in as 0xFFFFFFFF and reads
        // back as -1.
        WriteKernel(write)->SetCondition(static_cast<unsigned>(value));
        return S_OK;
    });
}

HRESULT tkOpFindCondition::get_Condition(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetCondition());
        return S_OK;
    });
}

// Everything that can be refused (text conversion, name lookup) comes before the first change to
// the condition, so an error thrown there leaves its name and flags as they were.
HRESULT tkOpFindCondition::SetNames(bool property, BSTR internal_name, const VARIANT &user_name)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpFindCondition *c = WriteKernel(write);

        // A user name that is missing or does not read as text is no name.
        std::u16string user;
        // VT_ERROR with DISP_E_PARAMNOTFOUND is how automation passes an optional argument that
        // was left out.
        if (!(user_name.vt == VT_ERROR && user_name.scode == DISP_E_PARAMNOTFOUND)) {
            LcAuVariant text;
            if (VariantChangeType(&text, &user_name, 0, VT_BSTR) == S_OK && text.vt == VT_BSTR &&
                text.bstrVal)
                user.assign(reinterpret_cast<const char16_t *>(text.bstrVal), SysStringLen(text.bstrVal));
        }
        std::string internal;
        // A null internal name is accepted and counts as empty; text that does not convert to
        // UTF-8 answers 508.
        if (internal_name && !LcAuBstrToUtf8(internal_name, &internal))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // A name stops at its first NUL, as the dictionary reads it.
        internal.resize(std::char_traits<char>::length(internal.c_str()));
        // A BSTR carries its length and may hold NULs inside: five units "ab", NUL, "cd" shrink to
        // "ab", and text that starts with a NUL becomes empty and counts as no name below.
        user.resize(std::char_traits<char16_t>::length(user.c_str()));

        unsigned internalOnly = property ? kPropInternal : kAttribInternal;
        unsigned userOnly = property ? kPropUser : kAttribUser;
        // Both match bits are cleared first, so nothing remains from an earlier pair, while the
        // negate, case and group bits stay. An internal name alone then sets internalOnly, a user
        // name alone sets userOnly, a full pair sets neither, and an empty pair sets both and
        // stores a null name.
        unsigned flags = c->GetFlags() & ~(internalOnly | userOnly);
        if (internal.empty())
            flags |= userOnly;
        if (user.empty())
            flags |= internalOnly;

        LcOaName *name = nullptr;
        if (!internal.empty() || !user.empty()) {
            LcOpState *state = GetLockRef().GetState();
            // An empty half is passed as null rather than as an empty string. The state may be
            // missing, in which case no dictionary is given.
            name = LcOaNameDict::Find(
                user.empty() ? nullptr : reinterpret_cast<const unsigned short *>(user.c_str()),
                internal.empty() ? nullptr : internal.c_str(), state ? state->EditNameDict() : nullptr);
            if (!name)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        // A name no dictionary holds goes with the condition's last
        // reference to it.
        if (name)
            name->Ref();
        if (property)
            c->SetPropA(name);
        else
            c->SetAttrib(name);
        // Balances the Ref above, which kept the name alive while it was handed over; this method
        // keeps no reference.
        if (name)
            name->Unref();
        c->SetFlags(flags);
        return S_OK;
    });
}

HRESULT tkOpFindCondition::SetAttributeNames(BSTR internal_name, VARIANT user_name)
{
    return SetNames(false, internal_name, user_name);
}

HRESULT tkOpFindCondition::SetPropertyNames(BSTR internal_name, VARIANT user_name)
{
    return SetNames(true, internal_name, user_name);
}

// Reads back what SetNames stored. A half that the condition is not matched by reads as an empty
// string, even if the name object itself has one.
HRESULT tkOpFindCondition::GetName(bool property, bool user, BSTR *result)
{
    return Guard([&] {
        LcOpFindCondition *c = ReadKernel();
        LcOaName *name = property ? c->GetPropA() : c->GetAttrib();
        // The bit that hides a half is the "only" bit of the other half: after SetAttributeNames
        // with just an internal name, kAttribInternal is set and the user name reads as empty.
        unsigned hidden =
            user ? (property ? kPropInternal : kAttribInternal) : (property ? kPropUser : kAttribUser);
        if (!name || (c->GetFlags() & hidden)) {
            *result = Checked(Empty());
            return S_OK;
        }
        if (user) {
            const unsigned short *text = name->GetUserNameA();
            *result = Checked(text && *text ? SysAllocString(text) : Empty());
            return S_OK;
        }
        const char *text = name->GetInternalName();
        BSTR out = nullptr;
        if (!LcAuUtf8ToBstr(text ? text : "", text ? std::char_traits<char>::length(text) : 0, &out))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = Checked(out);
        return S_OK;
    });
}

HRESULT tkOpFindCondition::get_AttributeInternalName(BSTR *result)
{
    return GetName(false, false, result);
}
HRESULT tkOpFindCondition::get_AttributeUserName(BSTR *result)
{
    return GetName(false, true, result);
}
HRESULT tkOpFindCondition::get_PropertyInternalName(BSTR *result)
{
    return GetName(true, false, result);
}
HRESULT tkOpFindCondition::get_PropertyUserName(BSTR *result)
{
    return GetName(true, true, result);
}

HRESULT tkOpFindCondition::PutFlag(unsigned bit, bool set)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpFindCondition *c = WriteKernel(write);
        // Changes this one bit and writes the others back as read; the lock reference taken above
        // covers both the read and the write.
        c->SetFlags(set ? c->GetFlags() | bit : c->GetFlags() & ~bit);
        return S_OK;
    });
}

HRESULT tkOpFindCondition::GetFlag(unsigned bit, bool whenSet, VARIANT_BOOL *result)
{
    return Guard([&] {
        bool set = (ReadKernel()->GetFlags() & bit) != 0;
        *result = set == whenSet ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpFindCondition::put_ValueCaseSensitive(VARIANT_BOOL value)
{
    // The stored bit has the opposite sense, hence the negated test. Only VARIANT_TRUE (-1) clears
    // it; a plain 1 sets it, like VARIANT_FALSE.
    return PutFlag(LcOpFindCondition::eIGNORE_CASE, value != VARIANT_TRUE);
}
HRESULT tkOpFindCondition::get_ValueCaseSensitive(VARIANT_BOOL *result)
{
    // With whenSet false a clear bit answers VARIANT_TRUE, which turns the stored sense round
    // again.
    return GetFlag(LcOpFindCondition::eIGNORE_CASE, false, result);
}
HRESULT tkOpFindCondition::put_NegateCondition(VARIANT_BOOL value)
{
    return PutFlag(LcOpFindCondition::eNEGATE, value == VARIANT_TRUE);
}
HRESULT tkOpFindCondition::get_NegateCondition(VARIANT_BOOL *result)
{
    return GetFlag(LcOpFindCondition::eNEGATE, true, result);
}
HRESULT tkOpFindCondition::put_StartGroup(VARIANT_BOOL value)
{
    return PutFlag(LcOpFindCondition::eNEW_GROUP, value != VARIANT_TRUE);
}
HRESULT tkOpFindCondition::get_StartGroup(VARIANT_BOOL *result)
{
    return GetFlag(LcOpFindCondition::eNEW_GROUP, false, result);
}
