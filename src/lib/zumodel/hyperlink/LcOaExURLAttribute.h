// LcOaExURLAttribute: the stored hyperlink attribute. Documents before
// version 5 keep only its first link, as two texts.
#pragma once

#include "hyperlink/LcOaURLAttribute.h"

class LcOaName;

class LcOaExURLAttribute : public LcOaURLAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    LcOaExURLAttribute() = default;
    ~LcOaExURLAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
