/*
 * Exposes a publish attribute's texts, password, dates and flags to scripts. Text members share
 * GetText and PutText, which take the kernel getter or setter as a member pointer, and both date
 * setters share PutDate. The attribute's flags, not the stored values, decide whether a password
 * or an expiry date counts as present. The password itself is never handed out, only a mask of its
 * length.
 */
#include "attribute/tkOaPublishAttribute.h"

#include <ctime>
#include <new>

#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/tkAttrText.h"
#include "convert/LcOcomValueConvert.h"

namespace
{

// The date form of stored seconds; 500 when they have none.
void DateOf(long seconds, VARIANT *result)
{
    std::time_t t = seconds;
    // On failure the result is reset to empty before the throw, so the caller is not left with a
    // half-made date.
    if (!TimeToVariantDate(&t, result)) {
        VariantInit(result);
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
}
} // namespace

LcOcomAttributeRef *tkOaPublishAttribute::NewStandalone()
{
    auto *attribute = new LcOaExPublishAttribute();
    if (!attribute)
        return nullptr;
    attribute->SetFlags(LcOaPublishAttribute::eNOT_WRITTEN);
    LcOcomAttributeRef *ref = Holding(attribute);
    if (!ref) {
        // Nothing holds the attribute when no reference object was made; taking and dropping one
        // count lets its own counting dispose of it.
        attribute->Ref();
        attribute->Unref();
    }
    return ref;
}

LcOcomAttributeRef *tkOaPublishAttribute::Holding(LcOaPublishAttribute *attribute)
{
    // A publish attribute is never taken over by a node's attributes.
    return new (std::nothrow) LcOcomAttributeRef(attribute, LcOaPublishAttribute::GetClassType(), false);
}

HRESULT tkOaPublishAttribute::GetText(Getter get, BSTR *result)
{
    return Guard([&] {
        *result = NewTextBstr((Read()->*get)().GetString());
        return S_OK;
    });
}

HRESULT tkOaPublishAttribute::PutText(Setter set, BSTR value)
{
    // A null text is stored as an empty one.
    return Write([&](LcOaPublishAttribute *a) { (a->*set)(LcUWideString(value ? value : kEmptyText)); });
}

HRESULT tkOaPublishAttribute::put_Password(BSTR value)
{
    return Write([&](LcOaPublishAttribute *a) {
        // Null and empty both remove the password, so protection with an empty password cannot be
        // set here.
        if (value && *value)
            a->SetPassword(LcUWideString(value));
        else
            a->RemovePassword();
    });
}

HRESULT tkOaPublishAttribute::get_Password(BSTR *result)
{
    return Guard([&] {
        const LcOaPublishAttribute *a = Read();
        // One "*" per character: a pair of surrogates is one character.
        unsigned count = 0;
        if (a->GetFlags() & LcOaPublishAttribute::ePASSWORD_PROTECTED) {
            const unsigned short *p = a->GetPassword().GetString();
            // Low surrogates are skipped: the units 0061 D83D DE00 are two characters and give
            // "**". Without protection the count stays 0 and the result is an empty text.
            for (; p && *p; ++p)
                if (*p < 0xDC00 || *p > 0xDFFF)
                    ++count;
        }
        // With a null source the characters are left unset, though the terminator is written; the
        // loop below fills them.
        BSTR b = SysAllocStringLen(nullptr, count);
        if (!b)
            throw std::bad_alloc();
        for (unsigned i = 0; i < count; ++i)
            b[i] = u'*';
        *result = b;
        return S_OK;
    });
}

HRESULT tkOaPublishAttribute::PutDate(const VARIANT &value, bool expiry)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        LcOaPublishAttribute *a = ResolveKind();
        // Only the expiry date can be removed this way; an empty publish date falls through to the
        // type check and is refused.
        if (expiry && (value.vt == VT_EMPTY || value.vt == VT_NULL)) {
            a->RemoveExpiryDate();
            return S_OK;
        }
        std::time_t seconds = 0;
        // Nothing is coerced: a date given as a string is refused, even a well-formed one.
        if (value.vt != VT_DATE || !VariantDateToTime(value, &seconds))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        if (expiry)
            a->SetExpiryDate(static_cast<long>(seconds));
        else
            a->SetPublishDate(static_cast<long>(seconds));
        return S_OK;
    });
}

HRESULT tkOaPublishAttribute::put_ExpiryDate(VARIANT value)
{
    return PutDate(value, true);
}

HRESULT tkOaPublishAttribute::get_ExpiryDate(VARIANT *result)
{
    return Guard([&] {
        const LcOaPublishAttribute *a = Read();
        // Emptied before the flag test, so a missing expiry date throws and leaves an empty
        // result.
        VariantClear(result);
        if (!(a->GetFlags() & LcOaPublishAttribute::eHAS_EXPIRY_DATE))
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        DateOf(a->GetExpiryDate(), result);
        return S_OK;
    });
}

HRESULT tkOaPublishAttribute::put_PublishDate(VARIANT value)
{
    return PutDate(value, false);
}

HRESULT tkOaPublishAttribute::get_PublishDate(VARIANT *result)
{
    return Guard([&] {
        const LcOaPublishAttribute *a = Read();
        // Stays empty, with S_OK, when there is no publish date, whereas a missing expiry date is
        // an error.
        VariantClear(result);
        // 0 is the date of an attribute never published: no date.
        if (a->GetPublishDate() != 0)
            DateOf(a->GetPublishDate(), result);
        return S_OK;
    });
}

HRESULT tkOaPublishAttribute::put_Flags(std::int32_t value)
{
    // The value goes to SetFlags as given, not merged here with the current flags, two of which
    // get_Password and get_ExpiryDate test.
    return Write([&](LcOaPublishAttribute *a) { a->SetFlags(static_cast<unsigned>(value)); });
}

HRESULT tkOaPublishAttribute::get_Flags(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(Read()->GetFlags());
        return S_OK;
    });
}
