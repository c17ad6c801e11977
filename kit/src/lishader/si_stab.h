// Named string tables that shaders register, and the copy of a string into
// kit memory that the texture and tile code uses.
//
// Each table is one block: a link word, the string count, the offset of
// the table's name, one offset per string, then the name and the strings,
// each with its terminating zero, so a table of n strings takes
// 13 + 5 n + (name and string lengths) bytes. Words are 32-bit
// little-endian and offsets count from the block's first byte, so a block
// reads the same wherever it lies. The process-wide list of tables links
// them newest first through a node ahead of each block (a 32-bit word
// cannot hold a pointer here), and the block's link word stays 0.
#pragma once

#include "lisystem.h"

#include <cstddef>

// Registers a table of count strings under name (case-sensitive). A count
// of 0 or a null name or array registers nothing and answers 0; a name
// already registered posts 249 and answers 0x20000012, keeping the old
// table; a null string in the array answers 0x20000012; a table that
// cannot be allocated (or that 32-bit offsets cannot address) posts 248
// and answers 0x20000006.
LI_EXPORT LtStatus LiStringTableCreate(const char *name, LtNat32 count, const char *const *strings);
// Kept for the callers that bind it; does nothing.
LI_EXPORT LtStatus LiStringTableRead(LtNat32 first, LtNat32 second);
// A copy of text in kit memory (LiAllocate), or null for a null text or
// when memory runs out.
LI_EXPORT char *RlStringDuplicate(const char *text);

// Module steps: initialise empties the list, terminate frees every table.
LI_EXPORT LtStatus RlStringTableInitialise(void);
LI_EXPORT LtStatus RlStringTableTerminate(void);

// A checked view of one block: its string count, its name and its
// strings, each pointing into the block.
struct RlStringTableView
{
    LtNat32 count;
    const char *name;
    const unsigned char *block;
    size_t size;
};

// Checks a block of size bytes and fills view. The count must fit what is
// left, the name must follow the offsets at once and every string the one
// before it, each ending in its zero, and the last one must end the block
// exactly; anything else (a truncated or corrupted block) answers
// 0x20000012 and leaves view zeroed.
LI_EXPORT LtStatus RlStringTableBlockRead(const void *block, size_t size, RlStringTableView *view);
// String index of a checked view, or null past the count.
LI_EXPORT const char *RlStringTableViewString(const RlStringTableView *view, LtNat32 index);
// The registered table of that name as a block and its size; 0x20000012
// (and null, 0) when there is none.
LI_EXPORT LtStatus RlStringTableFind(const char *name, const void **block, size_t *size);
