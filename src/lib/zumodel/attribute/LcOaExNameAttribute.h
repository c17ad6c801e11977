// LcOaExNameAttribute: the stored name attribute; below version 22 its
// class name follows the name attribute's part.
#pragma once

#include "attribute/LcOaNameAttribute.h"

class LcOaName;

class LcOaExNameAttribute : public LcOaNameAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    explicit LcOaExNameAttribute(const unsigned short *name = nullptr);
    ~LcOaExNameAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    // Documents of version 2 and older name two categories by user name
    // only; they get their internal names here.
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
