// The byte-code assembler and disassembler: a module's text (imports,
// constants, globals and functions of instructions) to its compiled image
// and back. Disassembling an image and assembling the text again gives the
// same bytes.
//
// Text, one item a line, ';' starting a comment:
//   import NAME
//   constant HEX            (the block's bytes, '-' for none)
//   global NAME TYPE VALUE...
//   function NAME RETURNTYPE DEPTH   then instructions, then: end
//   function NAME RETURNTYPE absent  (an entry without a body)
// An instruction is MNEMONIC.OPCODE with its operands; 'label:' names the
// next slot and '@label' stands for the slot offset from the instruction to
// it (jumps, counters, switch offsets; JumpTo takes the slot itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The image of text, or false with the line and reason in error.
bool VmAssemble(const std::string &text, std::vector<uint8_t> &image, std::string &error);
// The text of an image, or false with the reason.
bool VmDisassemble(const std::vector<uint8_t> &image, std::string &text, std::string &error);
