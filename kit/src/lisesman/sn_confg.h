// The configuration reader: line-oriented text files (message catalogues,
// shader index sources) read as significant lines or as tokens. A caller
// opens a file, pushes it, reads, and pops it; files nest up to ten deep
// and only one owner has files on the reader at a time. Internal to the
// kit; one reader per process, not re-entrant across owners.
#pragma once

#include "lisystem.h"

#include <cstdio>

constexpr int kRlConfigDepth = 10;
constexpr size_t kRlConfigLineBuffer = 1024;

LtStatus RlConfigInitialise();
LtStatus RlConfigTerminate();
// 0, or 2 for no file, ten files pushed, or another owner's files present.
LtStatus RlConfigFilePush(FILE *file, LtNat32 owner);
// The enclosing record's file, none when nothing is left (or for another
// owner, which changes nothing). The popped file is not closed.
FILE *RlConfigFilePop(LtNat32 owner);
int RlConfigFileSkipBOM();
char *RlConfigReadLine();
char *RlConfigReadToken();
long RlConfigGetLineNumber();
long RlConfigGetLineOffset();
