// Iterator over the 8-bit text dictionaries.

#include "container/LcUStrVoidPtrDictIt.h"

#include "container/LcUDictOps.h"

LcUStrVoidPtrDictIt::LcUStrVoidPtrDictIt(const LcUStrVoidPtrDictTable *table)
    : m_state(LcUDictOps::Begin(table))
{}

LcUStrVoidPtrDictIt::LcUStrVoidPtrDictIt(LcUStrVoidPtrDictIt &other) : m_state(other.m_state)
{
    other.m_state = nullptr;
}

LcUStrVoidPtrDictIt::LcUStrVoidPtrDictIt(LcUStrVoidPtrDictIt &&other) : m_state(other.m_state)
{
    other.m_state = nullptr;
}

LcUStrVoidPtrDictIt::~LcUStrVoidPtrDictIt()
{
    delete m_state;
}

void LcUStrVoidPtrDictIt::Next()
{
    LcUDictOps::Next(m_state);
}
