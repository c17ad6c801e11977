// TkProgramArgs: what the command-line programs share in reading their
// arguments. File names and URLs arrive as 8-bit texts, which this system
// takes as UTF-8, and are handed to the libraries as UTF-16; both programs
// decode them here, through the base library's one UTF-8 decoder, so a name
// like "plänt.tkd" reaches the file system as the user typed it.
#pragma once

#include <string>

// The UTF-16 form of a command-line argument. False, with out empty, when
// the argument is not valid UTF-8: the program then says so instead of
// writing or reading a file under a mangled name.
bool TkArgumentToUtf16(const char *argument, std::u16string *out);
