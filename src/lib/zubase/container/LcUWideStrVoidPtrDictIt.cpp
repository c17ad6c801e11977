// Iterator over the wide text dictionaries.

#include "container/LcUWideStrVoidPtrDictIt.h"

#include "container/LcUDictOps.h"

// Walks a text dictionary through one heap-allocated state with a single owner: constructing from
// another iterator takes its state and nulls the source, so that two destructors never delete the
// same state.
LcUWideStrVoidPtrDictIt::LcUWideStrVoidPtrDictIt(const LcUWideStrVoidPtrDictTable *table)
    : m_state(LcUDictOps::Begin(table))
{}

LcUWideStrVoidPtrDictIt::LcUWideStrVoidPtrDictIt(LcUWideStrVoidPtrDictIt &other) : m_state(other.m_state)
{
    other.m_state = nullptr;
}

LcUWideStrVoidPtrDictIt::LcUWideStrVoidPtrDictIt(LcUWideStrVoidPtrDictIt &&other) : m_state(other.m_state)
{
    other.m_state = nullptr;
}

LcUWideStrVoidPtrDictIt::~LcUWideStrVoidPtrDictIt()
{
    delete m_state;
}

void LcUWideStrVoidPtrDictIt::Next()
{
    LcUDictOps::Next(m_state);
}
