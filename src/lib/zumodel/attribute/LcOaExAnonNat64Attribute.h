// LcOaExAnonNat64Attribute: the anonymous 64-bit numbers of documents older
// than version 22 (a class name but no user name). Read only: reading
// replaces each by an LcOaExNat64Attribute, and nothing writes one.
#pragma once

#include "attribute/LcOaNat64Attribute.h"

class LcOaName;

class LcOaExAnonNat64Attribute : public LcOaNat64Attribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    LcOaExAnonNat64Attribute() = default;
    ~LcOaExAnonNat64Attribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
