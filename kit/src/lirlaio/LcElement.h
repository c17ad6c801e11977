// An element of the tag model: a code word and an owned copy of a name.
// Tag classes, attribute declarations and attribute values are elements,
// kept in element hash tables keyed by their code.
#pragma once

#include "LcRLObject.h"

class LcElement : public LcRLObject
{
public:
    // Copies the name; NameValid() is false when that copy ran out of memory.
    LcElement(LtNat32 code, const char *name);
    LcElement(const LcElement &other);
    LcElement &operator=(const LcElement &) = delete;
    ~LcElement() override;
    // 1 when both names exist and are equal byte for byte, else 0.
    virtual int NameIs(const char *name) const;
    LtNat32 Code() const { return m_code; }
    const char *Name() const { return m_name; }
    bool NameValid() const { return !m_nameFailed; }
    // A kit-memory copy of a text, or none for none or without memory.
    static char *CopyText(const char *text);

protected:
    LtNat32 m_code;
    char *m_name = nullptr;
    bool m_nameFailed = false;
};
