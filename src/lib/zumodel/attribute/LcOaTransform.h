// LcOaTransform: the attribute that places a node in its parent's
// coordinates. A subclass writes its transform in Execute; nodes and path
// links compose these into an instance's local-to-world transform.
#pragma once

#include "attribute/LcOaRenderAttribute.h"

class LcLTransform3f;

class LcOaTransform : public LcOaRenderAttribute
{
public:
    ~LcOaTransform() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part; documents of version 3 and older never carry the
    // internal mark.
    void WriteContents(LcUWriteStream *stream) const override;
    // Every transform is internal whatever the document held.
    void ReadContents(LcUReadStream *stream) override;
    unsigned GetModifyFlag() const override { return eMODIFY_TRANSFORM; }
    static unsigned GetClassModifyFlag() { return eMODIFY_TRANSFORM; }

    // Writes the transform into out; non-zero when it reverses orientation.
    virtual int Execute(LcLTransform3f *out) const = 0;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaTransform();
};
