// The attribute wrappers of the kinds that carry one plain value: a name
// (tkOaNameAttribute), a labelled text (tkOaTextAttribute), an unsigned
// 64-bit number (tkOaNat64Attribute) and a block of bytes
// (tkOaBinaryAttribute). Each resolves its attribute anew on every call, as
// every attribute wrapper does (tkOaAttributeImpl).
//
// Texts cross between UTF-16 and the 8-bit form through UTF-8 conversions
// sized from the converted text itself, so names of characters outside the
// Basic Multilingual Plane convert whole.
//
// A binary attribute never hands a memory address to a script: `RawData`
// answers the handle-table key of the wrapper's attribute reference (the
// key `tkHandle` answers, which `tkInit` takes back), or 0 when there are
// no bytes.
#pragma once

#include <cstdint>
#include <string>

#include "ItkOaBinaryAttribute.h"
#include "ItkOaNameAttribute.h"
#include "ItkOaNat64Attribute.h"
#include "ItkOaTextAttribute.h"
#include "attribute/LcOaAttribute.h"
#include "scene/tkOaAttribute.h"

// What the attribute kinds of this library share beyond the plain
// attribute: the resolved attribute as its own kernel class, for reading
// and under a checked write.
template <class Derived, class Interface, class Attribute, bool Renamable>
class tkOaAttributeKind : public tkOaAttributeImpl<Derived, Interface, Renamable>
{
protected:
    tkOaAttributeKind() = default;

    // The attribute a reading member works on (513, 500).
    Attribute *Read() const { return static_cast<Attribute *>(this->ReadAttribute()); }

    // The write prologue (513, 503, 504), then the attribute (500).
    template <class Body>
    HRESULT Write(Body &&body)
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            write.Check(LcOcomLock::eCHECK_WRITE);
            body(ResolveKind());
            return S_OK;
        });
    }

    // The attribute now; 500 when the reference names none.
    Attribute *ResolveKind() const
    {
        const LcOcomAttributeRef *ref = this->GetKernel();
        LcOaAttribute *attribute = ref ? ref->Resolve() : nullptr;
        if (!attribute)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return static_cast<Attribute *>(attribute);
    }
};

class LcOaNameAttribute;
class LcOaTextAttribute;
class LcOaNat64Attribute;
class LcOaBinaryAttribute;

class tkOaNameAttribute
    : public tkOaAttributeKind<tkOaNameAttribute, ItkOaNameAttribute, LcOaNameAttribute, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaNameAttribute";
    static const LcAuMemberTable &Table() { return kItkOaNameAttributeTable; }
};

class tkOaTextAttribute
    : public tkOaAttributeKind<tkOaTextAttribute, ItkOaTextAttribute, LcOaTextAttribute, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaTextAttribute";
    static const LcAuMemberTable &Table() { return kItkOaTextAttributeTable; }
    static bool AnswersBase(REFIID iid)
    {
        return iid == IID_ItkOaNameAttribute || iid == IID_ItkOaAttribute || iid == IID_ItkOaSceneBase;
    }

    HRESULT get_Text(BSTR *result) override;
    HRESULT put_Text(BSTR value) override;
};

class tkOaNat64Attribute
    : public tkOaAttributeKind<tkOaNat64Attribute, ItkOaNat64Attribute, LcOaNat64Attribute, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaNat64Attribute";
    static const LcAuMemberTable &Table() { return kItkOaNat64AttributeTable; }

    HRESULT get_Nat64Hex(BSTR *result) override;
    HRESULT put_Nat64Hex(BSTR value) override;

    // The value as upper-case hexadecimal digits without prefix or leading
    // zeros ("0" for zero).
    static std::string FormatHex(std::uint64_t value);
    // Reads one number as the scanning conversion "%llX" does: leading white
    // space, an optional sign, an optional 0x or 0X, hexadecimal digits of
    // either case up to the first other character (a value too large for 64
    // bits reads as the largest). False when no digit can be read.
    static bool ParseHex(const std::string &text, std::uint64_t *out);
};

class tkOaBinaryAttribute
    : public tkOaAttributeKind<tkOaBinaryAttribute, ItkOaBinaryAttribute, LcOaBinaryAttribute, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaBinaryAttribute";
    static const LcAuMemberTable &Table() { return kItkOaBinaryAttributeTable; }

    HRESULT get_NumBytes(std::int32_t *result) override;
    HRESULT get_StringByteData(BSTR *result) override;
    HRESULT get_ArrayData(VARIANT *result) override;
    HRESULT get_RawData(std::int32_t *result) override;
};
