// LcOaExBaseTransform: the common base of the explicit (stored) transforms.
// Below version 22 an explicit transform keeps its names in its own part.
#pragma once

#include "attribute/LcOaTransform.h"

class LcOaName;

class LcOaExBaseTransform : public LcOaTransform
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    ~LcOaExBaseTransform() override;
    int GetType() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    // The smallest explicit transform for a transform (count 0): a
    // translation, a rotation and translation, or a general affine matrix,
    // chosen once the transform is simplified within the linear tolerance;
    // the general form whenever it reverses orientation. Null for the
    // identity.
    static LcOaExBaseTransform *Create(const LcLTransform3f &transform, int reverses);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaExBaseTransform() = default;
    // Explicit when the object is exactly of the given class.
    LcOaSceneBase *MakeExplicitIfExactly(int type, LcOaExplicitDict *dict);
};
