/*
 * Frees a container record's split history, but only while its flag marks it valid.
 */
#include "Utils/LcAppDataContainerDataChunk.h"

#include "Api/LcContainerHistory.h"

LcAppDataContainerDataChunk::~LcAppDataContainerDataChunk()
{
    DeleteHistory();
}

void LcAppDataContainerDataChunk::DeleteHistory()
{
    if (IsHistoryValid())
        delete m_history;
    m_history = nullptr;
}
