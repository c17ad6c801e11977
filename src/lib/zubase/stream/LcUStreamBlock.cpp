// One block of a block chain. Chains can be long, so destruction walks the
// chain in a loop instead of recursing through every successor.
#include "stream/LcUStreamBlock.h"

#include <cstring>

LcUStreamBlock::LcUStreamBlock(LcUStreamBlock *next) : m_next(next), m_data(m_storage) {}

LcUStreamBlock::~LcUStreamBlock()
{
    LcUStreamBlock *block = m_next;
    while (block) {
        LcUStreamBlock *next = block->m_next;
        block->m_next = nullptr;
        delete block;
        block = next;
    }
}

// Copies the data only: the successor link and the data pointer belong to
// each block, so copying them would make two blocks own one chain.
LcUStreamBlock &LcUStreamBlock::operator=(const LcUStreamBlock &other)
{
    if (this != &other)
        std::memcpy(m_storage, other.m_storage, sizeof(m_storage));
    return *this;
}

void LcUStreamBlock::SetNext(LcUStreamBlock *next)
{
    if (m_next == next)
        return;
    delete m_next;
    m_next = next;
}

LcUStreamBlock *LcUStreamBlock::DetachNext()
{
    LcUStreamBlock *next = m_next;
    m_next = nullptr;
    return next;
}
