// Passive attributes: registered once under the attribute base.
#include "attribute/LcOaPassiveAttribute.h"

#include "error/LcUComponent.h"

// Registers the passive attribute type below LcOaAttribute and reports its type and size. Other
// families call Initialise before they use its type number as their parent.
int LcOaPassiveAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

} // namespace

LcOaPassiveAttribute::~LcOaPassiveAttribute() = default;

int LcOaPassiveAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaPassiveAttribute::InternalSizeOf() const
{
    return sizeof(LcOaPassiveAttribute);
}

int LcOaPassiveAttribute::Initialise()
{
    if (s_component.Initialise("LcOaPassiveAttribute", "LcOaPassiveAttribute.cpp")) {
        LcOaAttribute::Initialise();
        // Passes no creator, and needs the base initialised first so that the parent's number is
        // set.
        RegisterSubClass(&m_class_type, "LcOaPassiveAttribute", LcOaAttribute::GetClassType(), nullptr);
    }
    return 1;
}

int LcOaPassiveAttribute::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaAttribute::Terminate();
    }
    return 1;
}

int LcOaPassiveAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}
