// Scoped replacement of one error handler slot.

#include "error/LcUErrorOverride.h"

namespace
{

int AcceptAndIgnore(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

LcUErrorOverride::LcUErrorOverride() : m_severity(-1), m_component(nullptr), m_id(-1)
{
    Install(nullptr);
}

LcUErrorOverride::LcUErrorOverride(LcUError::Handler handler, int severity, LcUComponent *component, int id)
    : m_severity(severity), m_component(component), m_id(id)
{
    Install(handler);
}

LcUErrorOverride::LcUErrorOverride(LcUError::Handler handler, int severity, const char *componentName, int id)
    : m_severity(severity), m_component(LcUError::FindComponent(componentName)), m_id(id)
{
    Install(handler);
}

LcUErrorOverride::LcUErrorOverride(LcUError::Handler handler, int severity, std::nullptr_t, int id)
    : m_severity(severity), m_component(nullptr), m_id(id)
{
    Install(handler);
}

void LcUErrorOverride::Install(LcUError::Handler handler)
{
    m_previous = LcUError::GetHandler(m_severity, m_component, m_id);
    LcUError::SetHandler(handler ? handler : AcceptAndIgnore, m_severity, m_component, m_id);
}

LcUErrorOverride::~LcUErrorOverride()
{
    // A null previous handler clears the slot again; an id node made for the
    // override stays in the component's list, empty.
    LcUError::SetHandler(m_previous, m_severity, m_component, m_id);
}
