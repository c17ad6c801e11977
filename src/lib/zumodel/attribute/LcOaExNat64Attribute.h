// LcOaExNat64Attribute: the stored 64-bit number attribute; below version
// 22 its user name and class name follow the value.
#pragma once

#include "attribute/LcOaNat64Attribute.h"

class LcOaName;

class LcOaExNat64Attribute : public LcOaNat64Attribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    explicit LcOaExNat64Attribute(std::uint64_t value = 0) : LcOaNat64Attribute(value) {}
    ~LcOaExNat64Attribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    // Documents of version 2 and older name the entity-handle category by
    // user name only; it gets its internal name here.
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
