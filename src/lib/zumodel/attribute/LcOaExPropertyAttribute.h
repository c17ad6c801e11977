// LcOaExPropertyAttribute: the stored property set; below version 22 its
// class name follows the properties.
#pragma once

#include "attribute/LcOaPropertyAttribute.h"

class LcOaName;

class LcOaExPropertyAttribute : public LcOaPropertyAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    explicit LcOaExPropertyAttribute(const unsigned short *userName = nullptr)
        : LcOaPropertyAttribute(userName)
    {}
    LcOaExPropertyAttribute(const LcOaExPropertyAttribute &other) : LcOaPropertyAttribute(other) {}
    ~LcOaExPropertyAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
