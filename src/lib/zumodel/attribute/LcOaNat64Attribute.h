// LcOaNat64Attribute: an unsigned 64-bit identifier, typically the source
// application's handle or element identifier. Its category (class name)
// says whether users see it in decimal or in hexadecimal.
#pragma once

#include <cstdint>

#include "attribute/LcOaPassiveAttribute.h"

class LcUWideStringBuffer;

class LcOaNat64Attribute : public LcOaPassiveAttribute
{
public:
    explicit LcOaNat64Attribute(std::uint64_t value = 0) : m_value(value) {}
    ~LcOaNat64Attribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part and the value.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // One property: the formatted value.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    std::uint64_t GetValue() const { return m_value; }
    void SetValue(std::uint64_t value) { m_value = value; }
    // Signed decimal for element identifiers of the categories that are
    // numbers ("LcDgnElementId", "LcAcRevitElementId"); otherwise upper-case
    // hexadecimal without leading zeros.
    void GetFormatedValue(LcUWideStringBuffer *out) const;
    void SetStableId(int id) { SetChildFlags((unsigned char)id); }
    int IsStableId() const { return GetChildFlags(); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    std::uint64_t m_value;
};
