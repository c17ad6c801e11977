// LcOaExTransRot: an explicit rigid transform: a rotation, then a
// translation.
#pragma once

#include "attribute/LcOaExBaseTransform.h"
#include "rotation/LcLRotation3f.h"
#include "vector/LcLVec3f.h"

// Holds a translation and a quaternion rotation and replays them as Rotate followed by Translate,
// so the translation itself is not rotated. Both setters mark the object modified, whereas reading
// from a stream fills both members directly.
class LcOaExTransRot : public LcOaExBaseTransform
{
public:
    LcOaExTransRot();
    LcOaExTransRot(const LcLVec3f &translation, const LcLRotation3f &rotation);
    ~LcOaExTransRot() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The base part, the translation (3 floats) and the quaternion (4).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    using LcOaTransform::Execute;

    const LcLVec3f &GetTranslation() const { return m_translation; }
    void SetTranslation(const LcLVec3f &translation);
    const LcLRotation3f &GetRotation() const { return m_rotation; }
    void SetRotation(const LcLRotation3f &rotation);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

protected:
    void Execute() const override;

private:
    LcLVec3f m_translation;
    // Four quaternion numbers; the default constructor sets (0, 0, 0, 1), which is no rotation.
    LcLRotation3f m_rotation;
};
