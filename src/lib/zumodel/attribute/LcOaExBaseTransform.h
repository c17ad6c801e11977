// LcOaExBaseTransform: the common base of the explicit (stored) transforms.
// Below version 22 an explicit transform keeps its names in its own part.
#pragma once

#include "attribute/LcOaTransform.h"

class LcOaExBaseTransform : public LcOaTransform
{
public:
    ~LcOaExBaseTransform() override;
    int GetType() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaExBaseTransform() = default;
};
