/*
 * Forwards to the system semaphore, posting a failed creation as eERROR id 8 and a failed
 * destruction as id 11; Inc and Dec report nothing.
 */
#include "thread/LcUSemaphore.h"

#include "error/LcUError.h"
#include "thread/LcULock.h"

LcUSemaphore::LcUSemaphore()
{
    if (!m_semaphore.Create())
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 8, this, "LcUSemaphore::LcUSemaphore");
}

LcUSemaphore::~LcUSemaphore()
{
    if (!m_semaphore.Destroy())
        LcUError::Post(LcUError::eERROR, LcULock::GetComponent(), 11, this, "LcUSemaphore::~LcUSemaphore");
}

void LcUSemaphore::Inc()
{
    m_semaphore.Inc();
}

void LcUSemaphore::Dec()
{
    m_semaphore.Dec();
}
