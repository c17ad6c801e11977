/*
 * Blocks are taken from and returned to LcUMemory one at a time; Create links and numbers each
 * against its older neighbour, and Destroy leaves that neighbour alone.
 */
#include "undo/LcOpUndoBlock.h"

#include <new>

#include "memory/LcUMemory.h"

LcOpUndoBlock *LcOpUndoBlock::Create(LcOpUndoBlock *older)
{
    void *memory = LcUMemory::Alloc(sizeof(LcOpUndoBlock), alignof(LcOpUndoBlock));
    if (!memory)
        return nullptr;
    // Default initialisation leaves the byte image unset; only the words at 0 and 4 are zeroed
    // below.
    LcOpUndoBlock *block = new (memory) LcOpUndoBlock;
    block->m_older = older;
    block->m_serial = older ? older->m_serial + 1 : 0;
    block->WriteWord(0, 0);
    block->WriteWord(eDATA_START, 0);
    return block;
}

void LcOpUndoBlock::Destroy(LcOpUndoBlock *block)
{
    if (block)
        LcUMemory::Dealloc(block, sizeof(LcOpUndoBlock), alignof(LcOpUndoBlock));
}
