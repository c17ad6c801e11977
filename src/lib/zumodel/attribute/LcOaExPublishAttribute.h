// LcOaExPublishAttribute: the stored publish attribute; below version 22
// its names follow the publishing data.
#pragma once

#include "attribute/LcOaPublishAttribute.h"

class LcOaName;

class LcOaExPublishAttribute : public LcOaPublishAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    LcOaExPublishAttribute() = default;
    ~LcOaExPublishAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);
};
