// LcOaExTextAttribute: the stored text attribute; below version 22 its
// user name and class name come before the text.
#pragma once

#include "attribute/LcOaTextAttribute.h"

class LcOaName;

class LcOaExTextAttribute : public LcOaTextAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    explicit LcOaExTextAttribute(const unsigned short *name = nullptr, const unsigned short *text = nullptr);
    LcOaExTextAttribute(const unsigned short *name, const LcUWideString &text);
    ~LcOaExTextAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
