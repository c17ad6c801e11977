// LcOaExGeometryAttribute: a passive attribute of a geometry node that owns
// one geometry result and stores it with the document. Bits 16-23 of its
// flags word hold the execute-once byte: a node executing such an attribute
// hands its result to the geometry store and drops the attribute.
#pragma once

#include "attribute/LcOaAttribute.h"

class LcOaGeometryResult;

class LcOaExGeometryAttribute : public LcOaAttribute
{
public:
    LcOaExGeometryAttribute();
    ~LcOaExGeometryAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Refuses (stream error 16) an attribute without a result.
    void WriteContents(LcUWriteStream *stream) const override;
    // Documents of version 22 and older hold no readable result: error 16.
    void ReadContents(LcUReadStream *stream) override;
    // A passive attribute raises no change kind.
    unsigned GetModifyFlag() const override { return 0; }

    LcOaGeometryResult *GetResult() const { return m_result; }
    // Deletes the old result and keeps result.
    void SetResult(LcOaGeometryResult *result);
    // The result, now the caller's; the attribute holds none afterwards.
    LcOaGeometryResult *TakeResult();
    int IsExecuteOnce() const { return GetChildFlags(); }
    void SetExecuteOnce(int value) { SetChildFlags((unsigned char)value); }

    static void *Create(LcUReadStream *stream, int classId);
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

private:
    LcOaGeometryResult *m_result = nullptr;
};
