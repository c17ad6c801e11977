// Qt's part of the module's test helpers.
#include "ZurenderTestSupport.h"

#include <QThreadPool>

void EndQtPoolThreads()
{
    // Waits for the pool's work and removes its threads; the pool starts
    // new ones when it is given work again.
    QThreadPool::globalInstance()->waitForDone();
}
