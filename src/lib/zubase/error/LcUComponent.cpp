// The counted registration of a component with LcUError.

#include "error/LcUComponent.h"

#include <cstdlib>
#include <cstring>

#include "error/LcUError.h"

int LcUComponent::Initialise(const char *name, const char *info)
{
    LcUError::Lock();
    int first = 0;
    if (m_count == 0) {
        if (info != nullptr)
            LcUError::Log("Init: %s (%s)\n", name ? name : "", info);
        else
            LcUError::Log("Init: %s\n", name ? name : "");
        m_name = name;
        m_info = info;
        LcUError::LinkComponent(this);
        m_count = 1;
        first = 1;
    } else {
        ++m_count;
    }
    LcUError::Unlock();
    return first;
}

int LcUComponent::Terminate()
{
    LcUError::Lock();
    int last = 0;
    if (m_count != 0 && --m_count == 0) {
        if (m_info != nullptr)
            LcUError::Log("Term: %s (%s)\n", m_name ? m_name : "", m_info);
        else
            LcUError::Log("Term: %s\n", m_name ? m_name : "");
        DeleteHandlers();
        LcUError::UnlinkComponent(this);
        last = 1;
    }
    LcUError::Unlock();
    return last;
}

int LcUComponent::IsName(const char *name) const
{
    return m_name != nullptr && name != nullptr && strcmp(m_name, name) == 0;
}

void LcUComponent::DeleteHandlers()
{
    m_any_handler = nullptr;
    for (auto &handler : m_severity_handler)
        handler = nullptr;
    while (m_id_handlers != nullptr) {
        IdHandler *next = m_id_handlers->m_next;
        free(m_id_handlers);
        m_id_handlers = next;
    }
}
