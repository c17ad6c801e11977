// Mutates valid compiled modules an instruction at a time: an image is
// disassembled, one instruction replaced, removed, doubled or added with
// operands of its opcode's form, and assembled again. Most such programs
// still read as modules, so the verifier, not the image reader, decides
// whether they load; a program that passed it must run without popping
// more than its frame holds, and nothing may reach outside the machine.
#include "VmAsm.h"
#include "FuzzVmNatives.h"
#include "livm.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace
{

const RlVmNatives &Natives()
{
    static RlVmNatives natives = [] {
        RlVmNatives n;
        n.Register("sum", FuzzSumNative);
        RlVmBuiltinsRegister(n);
        return n;
    }();
    return natives;
}

// A random instruction line whose operands fit its opcode's form; small
// numbers, so jumps land near and indices name entries that exist.
std::string RandomInstruction(std::minstd_rand &rng)
{
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (;;) {
        const uint32_t opcode = static_cast<uint32_t>(pick(0, static_cast<int>(kRlVmLastOpcode)));
        const RlVmOpcodeInfo *info = RlVmOpcode(opcode);
        std::string line = "  " + std::string(info->mnemonic) + "." + std::to_string(opcode);
        auto add = [&](int value) { line += " " + std::to_string(value); };
        switch (info->form) {
        case RlVmForm::None:
        case RlVmForm::Implicit:
        case RlVmForm::Counter:
            return line;
        case RlVmForm::S8:
        case RlVmForm::S16:
        case RlVmForm::I32:
        case RlVmForm::CounterS16:
        case RlVmForm::CounterI32:
            add(pick(-4, 8));
            return line;
        case RlVmForm::U8:
        case RlVmForm::U16:
        case RlVmForm::Pow2Int:
        case RlVmForm::Pow2Real:
        case RlVmForm::Pow2RealLess:
            add(pick(0, 8));
            return line;
        case RlVmForm::F64:
            line += pick(0, 1) ? " 0.5" : " -2";
            return line;
        case RlVmForm::U16I32:
        case RlVmForm::I32I32:
            add(pick(0, 8));
            add(pick(-4, 8));
            return line;
        case RlVmForm::I32U16:
            add(4 * pick(0, 3));
            add(pick(0, 3));
            return line;
        case RlVmForm::Note:
        case RlVmForm::NoteData:
        case RlVmForm::Switch:
            break; // their inline data is left to the byte mutations
        }
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand rng(seed);
    std::string text, error;
    if (!VmDisassemble(std::vector<uint8_t>(data, data + size), text, error))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<size_t> slots;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("  ", 0) == 0)
            slots.push_back(i);
    if (slots.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t at = slots[std::uniform_int_distribution<size_t>(0, slots.size() - 1)(rng)];
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        lines[at] = RandomInstruction(rng);
        break;
    case 1:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    case 2:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
        break;
    default:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), RandomInstruction(rng));
        break;
    }
    std::string mutated;
    for (const std::string &line : lines)
        mutated += line + "\n";
    std::vector<uint8_t> image;
    if (!VmAssemble(mutated, image, error) || image.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, image.data(), image.size());
    return image.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RlVmModule module;
    RlVmError error;
    if (!RlVmModuleParse(data, size, &Natives(), module, error))
        return 0;
    static RlVmMachine machine;
    LtData args[2] = {RlDataNat32(7, LtTypeInt32), RlDataReal(0.5)};
    for (uint32_t i = 0; i < module.functions.size() && i < 8; ++i) {
        LtData result{};
        machine.Run(module, i, args, 2, &result, 100000);
        if (machine.Fault() == RlVmFault::StackUnderflow)
            __builtin_trap();
    }
    return 0;
}
