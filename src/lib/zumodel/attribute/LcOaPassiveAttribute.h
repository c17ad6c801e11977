// LcOaPassiveAttribute: the base of attributes that only carry data (names,
// texts, numbers, property sets, publishing data). Changing one changes
// nothing that is drawn, so it reports no modification and has no owners.
#pragma once

#include "attribute/LcOaAttribute.h"

class LcOaPassiveAttribute : public LcOaAttribute
{
public:
    LcOaPassiveAttribute() = default;
    ~LcOaPassiveAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    unsigned GetModifyFlag() const override { return 0; }
    static unsigned GetClassModifyFlag() { return 0; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
};
