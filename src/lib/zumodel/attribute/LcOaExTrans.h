// LcOaExTrans: an explicit transform that only translates.
#pragma once

#include "attribute/LcOaExBaseTransform.h"
#include "vector/LcLVec3f.h"

// Holds one translation vector and replays it as a single Translate call when the transform is
// executed. SetTranslation marks the object modified, whereas reading from a stream fills the
// vector directly.
class LcOaExTrans : public LcOaExBaseTransform
{
public:
    LcOaExTrans();
    explicit LcOaExTrans(const LcLVec3f &translation);
    ~LcOaExTrans() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The base part and the translation (3 floats).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    using LcOaTransform::Execute;

    const LcLVec3f &GetTranslation() const { return m_translation; }
    void SetTranslation(const LcLVec3f &translation);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

protected:
    // Declaring this overload would hide the ones inherited under the same name, which is why the
    // using declaration above brings them back.
    void Execute() const override;

private:
    LcLVec3f m_translation;
};
