/*
 * Forwards to the platform condition and posts a failed create or destroy under LcULock's
 * component, with ids 4 and 7.
 */
#include "thread/LcUCondition.h"

#include "error/LcUError.h"
#include "thread/LcULock.h"

LcUCondition::LcUCondition()
{
    if (!m_condition.Create())
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 4, this, "LcUCondition::LcUCondition");
}

LcUCondition::~LcUCondition()
{
    if (!m_condition.Destroy())
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 7, this, "%s", "");
}

void LcUCondition::Wait(LcULock &lock)
{
    // The platform wait takes the system lock held inside LcULock.
    m_condition.Wait(lock.m_lock);
}

void LcUCondition::Signal()
{
    m_condition.Signal();
}
