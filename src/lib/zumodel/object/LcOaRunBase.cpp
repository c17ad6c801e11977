// The abstract base of run-time scene objects.
#include "object/LcOaRunBase.h"

// Registers an abstract type above LcOaBase and keeps its id in m_class_type, which is zero while
// unregistered.
int LcOaRunBase::m_class_type = 0;

LcOaRunBase::~LcOaRunBase() = default;

int LcOaRunBase::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunBase::InternalSizeOf() const
{
    return sizeof(LcOaRunBase);
}

int LcOaRunBase::Initialise()
{
    LcOaBase::Initialise();
    RegisterSubClass(&m_class_type, "LcOaRunBase", LcOaBase::GetClassType(), nullptr);
    return 1;
}

int LcOaRunBase::Terminate()
{
    if (!m_class_type)
        return 0;
    // A copy is passed, so m_class_type still holds the id for the validity check below.
    int type = m_class_type;
    UnregisterSubClass(&type);
    if (!IsTypeValid(m_class_type))
        m_class_type = 0;
    LcOaBase::Terminate();
    return 1;
}

int LcOaRunBase::IsInitialised()
{
    return m_class_type != 0;
}
