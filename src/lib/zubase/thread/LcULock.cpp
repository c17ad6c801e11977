/*
 * Forwards locking to the platform lock and owns the component under which lock and condition
 * failures are posted.
 */
#include "thread/LcULock.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
// Constant initialisation makes it usable before the constructor of a static lock runs.
constinit LcUComponent s_lock_component;
}

LcUComponent *LcULock::GetComponent()
{
    return &s_lock_component;
}

int LcULock::Initialise()
{
    LcUComponent::Start start(&s_lock_component, "LcULock", nullptr);
    // Only the first start initialises LcUError; later ones just return 1.
    if (start.IsFirst())
        LcUError::Initialise();
    return 1;
}

int LcULock::Terminate()
{
    if (!s_lock_component.Terminate())
        return 0;
    // Reached only when the component's own Terminate succeeds; otherwise LcUError is left alone.
    LcUError::Terminate();
    return 1;
}

int LcULock::IsInitialised()
{
    return s_lock_component.IsInitialised();
}

LcULock::LcULock()
{
    if (!m_lock.Create())
        LcUError::Post(LcUError::eERROR, GetComponent(), 0, this, "LcULock::LcULock");
}

LcULock::~LcULock()
{
    if (!m_lock.Destroy())
        LcUError::Post(LcUError::eERROR, GetComponent(), 3, this, "LcULock::~LcULock");
}

void LcULock::Lock()
{
    m_lock.Lock();
}

void LcULock::Unlock()
{
    m_lock.Unlock();
}
