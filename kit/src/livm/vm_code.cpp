// The instruction table (encoding and mnemonic of every opcode) and the
// decoder that turns one function's byte code into instruction slots.
#include "livm.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{

// Builds one table of opcodes at start-up and uses it to decode a function's bytes. BuildTable
// expands the ranges in kRows, lays the single names of kNames over them and adds the operands
// implied by an opcode; RlVmOpcode hands out entries to other code. RlVmCodeDecode reads one
// opcode at a time through Reader, lets Operands fill the fixed-size forms, and handles notes and
// switches itself because they vary in length or add slots. Jump targets are checked in a second
// pass, once the slots and embedded flags are complete.
struct Row
{
    // Both ends are inclusive: {7, 8} covers two codes, {4, 4} one.
    uint16_t first, last;
    RlVmForm form;
    const char *mnemonic;
    // The codes come in pairs, the lower of each pair taking S16 and the
    // higher I32.
    bool pairs = false;
};

using F = RlVmForm;

// BuildTable writes the rows in order without looking for overlap, so a code in two rows would
// take the later one. No row may end past kRlVmLastOpcode, which bounds the table. Mnemonics
// repeat, as Jump does at 4 and 5, so the opcode number is what tells the encodings apart.
const Row kRows[] = {
    {0, 0, F::None, "Nop"},
    {1, 1, F::Note, "Note"},
    {2, 2, F::NoteData, "NoteData"},
    {3, 3, F::None, "Nop"},
    {4, 4, F::S16, "Jump"},
    {5, 5, F::I32, "Jump"},
    {6, 6, F::I32, "JumpTo"},
    {7, 8, F::S16, "JumpIfTrue", true},
    {9, 10, F::S16, "JumpIfTrueF", true},
    {11, 12, F::S16, "JumpIfTrueD", true},
    {13, 16, F::S16, "JumpIfTrue", true},
    {17, 18, F::S16, "JumpIfFalse", true},
    {19, 20, F::S16, "JumpIfFalseF", true},
    {21, 22, F::S16, "JumpIfFalseD", true},
    {23, 26, F::S16, "JumpIfFalse", true},
    {27, 28, F::S16, "JumpIfEqual", true},
    {29, 30, F::S16, "JumpIfEqualF", true},
    {31, 32, F::S16, "JumpIfEqualD", true},
    {33, 36, F::S16, "JumpIfEqual", true},
    {37, 38, F::S16, "JumpIfNotEqual", true},
    {39, 40, F::S16, "JumpIfNotEqualF", true},
    {41, 42, F::S16, "JumpIfNotEqualD", true},
    {43, 46, F::S16, "JumpIfNotEqual", true},
    {47, 48, F::S16, "JumpIfGreaterEqualI", true},
    {49, 50, F::S16, "JumpIfGreaterEqualF", true},
    {51, 52, F::S16, "JumpIfGreaterEqualD", true},
    {53, 56, F::S16, "JumpIfGreaterEqualU", true},
    {57, 58, F::S16, "JumpIfGreaterI", true},
    {59, 60, F::S16, "JumpIfGreaterF", true},
    {61, 62, F::S16, "JumpIfGreaterD", true},
    {63, 66, F::S16, "JumpIfGreaterU", true},
    {67, 68, F::S16, "JumpIfLessEqualI", true},
    {69, 70, F::S16, "JumpIfLessEqualF", true},
    {71, 72, F::S16, "JumpIfLessEqualD", true},
    {73, 76, F::S16, "JumpIfLessEqualU", true},
    {77, 78, F::S16, "JumpIfLessI", true},
    {79, 80, F::S16, "JumpIfLessF", true},
    {81, 82, F::S16, "JumpIfLessD", true},
    {83, 86, F::S16, "JumpIfLessU", true},
    {87, 89, F::CounterS16, "CounterSet"},
    {90, 92, F::Counter, "CounterFromTop"},
    {93, 95, F::CounterI32, "CounterSet"},
    {96, 98, F::Counter, "CounterPush"},
    {99, 101, F::CounterS16, "CounterDown"},
    {102, 104, F::CounterI32, "CounterDown"},
    {105, 107, F::U16I32, "CounterStepDown"},
    {108, 110, F::I32I32, "CounterUp"},
    {111, 111, F::U8, "Return"},
    {112, 112, F::None, "Stop"},
    {113, 113, F::None, "Dup"},
    {114, 114, F::None, "Swap"},
    {115, 115, F::None, "Pop"},
    {116, 116, F::U16, "PopN"},
    {117, 118, F::I32, "PushInt"},
    {119, 119, F::S16, "PushInt"},
    {120, 136, F::Implicit, "PushInt"},
    {137, 137, F::Pow2Int, "PushInt"},
    {138, 138, F::F64, "PushReal"},
    {139, 139, F::Implicit, "PushReal"},
    {140, 140, F::Pow2Real, "PushReal"},
    {141, 141, F::Pow2RealLess, "PushReal"},
    {142, 142, F::F64, "PushReal"},
    {143, 143, F::Implicit, "PushReal"},
    {144, 144, F::Pow2Real, "PushReal"},
    {145, 145, F::Pow2RealLess, "PushReal"},
    {146, 155, F::None, "Load"},
    {156, 165, F::S16, "LoadElement"},
    {166, 175, F::I32, "LoadElement"},
    {176, 185, F::S16, "LoadIndexed"},
    {186, 195, F::S16, "LoadIndexed2"},
    {196, 202, F::None, "Store"},
    {203, 209, F::None, "StoreReverse"},
    {210, 216, F::None, "StoreAdvance"},
    {217, 223, F::None, "StorePop"},
    {224, 225, F::S16, "StoreConst"},
    {226, 226, F::I32, "StoreConst"},
    {227, 228, F::F64, "StoreConst"},
    {229, 230, F::S16, "StoreConstAdvance"},
    {231, 231, F::I32, "StoreConstAdvance"},
    {232, 233, F::F64, "StoreConstAdvance"},
    {234, 235, F::S16, "StoreConstPop"},
    {236, 236, F::I32, "StoreConstPop"},
    {237, 238, F::F64, "StoreConstPop"},
    {239, 239, F::None, "Inc"},
    {240, 242, F::Implicit, "AddConst"},
    {243, 243, F::S16, "AddConst"},
    {244, 244, F::I32, "AddConst"},
    {245, 246, F::F64, "AddConstReal"},
    {247, 250, F::None, "Add"},
    {251, 251, F::None, "Dec"},
    {252, 254, F::Implicit, "SubConst"},
    {255, 255, F::S16, "SubConst"},
    {256, 256, F::I32, "SubConst"},
    {257, 258, F::F64, "SubConstReal"},
    {259, 262, F::None, "Sub"},
    {263, 263, F::S16, "MulConst"},
    {264, 264, F::I32, "MulConst"},
    {265, 265, F::F64, "MulConstReal"},
    {266, 269, F::None, "Mul"},
    {270, 270, F::F64, "MulConstReal"},
    {271, 271, F::S16, "DivConstI"},
    {272, 272, F::I32, "DivConstI"},
    {273, 273, F::F64, "DivConstReal"},
    {274, 277, F::None, "Div"},
    {278, 278, F::F64, "DivConstReal"},
    {279, 282, F::None, "Neg"},
    {283, 283, F::U16, "DivConstU"},
    {284, 284, F::I32, "DivConstU"},
    {285, 285, F::S16, "RemConstI"},
    {286, 286, F::I32, "RemConstI"},
    {287, 288, F::F64, "RemConstReal"},
    {289, 289, F::U16, "RemConstU"},
    {290, 290, F::I32, "RemConstU"},
    {291, 294, F::None, "Rem"},
    {295, 295, F::None, "And"},
    {296, 296, F::S16, "AndConst"},
    {297, 297, F::I32, "AndConst"},
    {298, 298, F::None, "Or"},
    {299, 299, F::S16, "OrConst"},
    {300, 300, F::I32, "OrConst"},
    {301, 301, F::None, "Xor"},
    {302, 302, F::S16, "XorConst"},
    {303, 303, F::I32, "XorConst"},
    {304, 304, F::None, "Not"},
    {305, 310, F::None, "LogicalNot"},
    {311, 313, F::None, "Shift"},
    {314, 316, F::S16, "ShiftConst"},
    {317, 326, F::None, "Equality"},
    {327, 346, F::None, "Compare"},
    {347, 376, F::None, "Test"},
    {377, 377, F::I32, "Allocate"},
    {378, 378, F::None, "AllocateTop"},
    {379, 379, F::None, "Free"},
    {380, 380, F::None, "Fill"},
    {381, 381, F::U16, "FillConst"},
    {382, 382, F::U16I32, "FillConst2"},
    {383, 383, F::None, "Copy"},
    {384, 384, F::I32, "CopyConst"},
    {385, 385, F::None, "Move"},
    {386, 386, F::I32, "MoveConst"},
    {387, 423, F::None, "Maths"},
    {424, 445, F::None, "Convert"},
    {446, 449, F::None, "Nop"},
    {450, 450, F::I32, "LocalAddress"},
    {451, 451, F::I32, "LocalReserve"},
    {452, 452, F::I32, "ConstantAddress"},
    {453, 453, F::I32U16, "CallBegin"},
    {454, 454, F::S8, "ArgConst"},
    {455, 455, F::S16, "ArgConst"},
    {456, 456, F::I32, "ArgConst"},
    {457, 457, F::U8, "ArgConst"},
    {458, 458, F::U16, "ArgConst"},
    {459, 459, F::I32, "ArgConst"},
    {460, 461, F::F64, "ArgConst"},
    {462, 462, F::I32, "ArgBlock"},
    {463, 472, F::None, "Arg"},
    {473, 473, F::None, "ArgBlockTop"},
    {474, 474, F::None, "Call"},
    {475, 475, F::U16, "CallNative"},
    {476, 476, F::None, "NativeArgsClear"},
    {477, 477, F::S8, "NativeArgConst"},
    {478, 478, F::S16, "NativeArgConst"},
    {479, 479, F::I32, "NativeArgConst"},
    {480, 480, F::U8, "NativeArgConst"},
    {481, 481, F::U16, "NativeArgConst"},
    {482, 482, F::I32, "NativeArgConst"},
    {483, 484, F::F64, "NativeArgConst"},
    {485, 494, F::None, "NativeArg"},
    {495, 495, F::I32, "NativeArgAddress"},
    {496, 496, F::Switch, "Switch"},
    {497, 497, F::I32, "IndexScale"},
    {498, 501, F::None, "AddSub"},
    {502, 502, F::I32, "AddConst"},
    {503, 503, F::I32, "Sub"},
    {504, 504, F::I32, "ArgAddress"},
    {505, 505, F::U16, "ShaderGlobalAddress"},
    {506, 506, F::I32, "PushZero"},
    {507, 507, F::None, "VertexAddress"},
    {508, 510, F::None, "Inc"},
    {511, 511, F::I32, "AddConst"},
    {512, 515, F::None, "IncDec"},
    {516, 516, F::I32, "SubConst"},
    {517, 530, F::None, "Size"},
    {531, 532, F::I32, "PushZero"},
    {533, 533, F::I32, "PushInt"},
    {534, 539, F::None, "Misc"},
    {540, 544, F::I32, "AddScaled"},
    {545, 552, F::None, "Triple"},
    {553, 554, F::I32, "TripleScaleConst"},
    {555, 556, F::F64, "TripleScaleConst"},
    {557, 564, F::None, "Triple"},
    {565, 566, F::I32, "TripleScaleConst"},
    {567, 568, F::F64, "TripleScaleConst"},
    {569, 582, F::None, "Triple"},
    {583, 583, F::I32, "GlobalAddress"},
    {584, 584, F::I32I32, "GlobalStorage"},
};

// Mnemonics of single codes inside the rows above that group them.
const std::pair<uint16_t, const char *> kNames[] = {
    {247, "Add"},
    {248, "Add"},
    {249, "Add"},
    {250, "Add"},
    {259, "Sub"},
    {260, "Sub"},
    {261, "Sub"},
    {262, "Sub"},
    {266, "Mul"},
    {267, "Mul"},
    {268, "Mul"},
    {269, "Mul"},
    {274, "Div"},
    {275, "Div"},
    {276, "Div"},
    {277, "Div"},
    {279, "Neg"},
    {280, "Neg"},
    {281, "Neg"},
    {282, "Neg"},
    {291, "Rem"},
    {292, "Rem"},
    {293, "Rem"},
    {294, "Rem"},
    {305, "LogicalNot"},
    {306, "LogicalNot"},
    {307, "LogicalNot"},
    {308, "LogicalNot"},
    {309, "LogicalNot"},
    {310, "LogicalNot"},
    {311, "ShiftLeft"},
    {312, "ShiftRight"},
    {313, "ShiftRight"},
    {314, "ShiftLeftConst"},
    {315, "ShiftRightConst"},
    {316, "ShiftRightConst"},
    {317, "Equal"},
    {318, "EqualF"},
    {319, "Equal"},
    {320, "EqualD"},
    {321, "Equal"},
    {322, "NotEqual"},
    {323, "NotEqualF"},
    {324, "NotEqual"},
    {325, "NotEqualD"},
    {326, "NotEqual"},
    {327, "GreaterI"},
    {328, "GreaterF"},
    {329, "GreaterU"},
    {330, "GreaterU"},
    {331, "GreaterD"},
    {332, "LessI"},
    {333, "LessF"},
    {334, "LessU"},
    {335, "LessU"},
    {336, "LessD"},
    {337, "GreaterEqualI"},
    {338, "GreaterEqualF"},
    {339, "GreaterEqualU"},
    {340, "GreaterEqualU"},
    {341, "GreaterEqualD"},
    {342, "LessEqualI"},
    {343, "LessEqualF"},
    {344, "LessEqualU"},
    {345, "LessEqualU"},
    {346, "LessEqualD"},
    {347, "TestEqual"},
    {348, "TestEqualF"},
    {349, "TestEqualD"},
    {350, "TestEqual"},
    {351, "TestEqual"},
    {352, "TestNotEqual"},
    {353, "TestNotEqualF"},
    {354, "TestNotEqualD"},
    {355, "TestNotEqual"},
    {356, "TestNotEqual"},
    {357, "TestGreaterI"},
    {358, "TestGreaterF"},
    {359, "TestGreaterD"},
    {360, "TestGreaterU"},
    {361, "TestGreaterU"},
    {362, "TestLessI"},
    {363, "TestLessF"},
    {364, "TestLessD"},
    {365, "TestLessU"},
    {366, "TestLessU"},
    {367, "TestGreaterEqualI"},
    {368, "TestGreaterEqualF"},
    {369, "TestGreaterEqualD"},
    {370, "TestGreaterEqualU"},
    {371, "TestGreaterEqualU"},
    {372, "TestLessEqualI"},
    {373, "TestLessEqualF"},
    {374, "TestLessEqualD"},
    {375, "TestLessEqualU"},
    {376, "TestLessEqualU"},
    {387, "Sin"},
    {388, "Cos"},
    {389, "Tan"},
    {390, "Pow"},
    {391, "Exp"},
    {392, "Random"},
    {393, "Floor"},
    {394, "Ceil"},
    {395, "Round"},
    {396, "Abs"},
    {397, "Asin"},
    {398, "Acos"},
    {399, "Atan"},
    {400, "Atan2"},
    {401, "Sinh"},
    {402, "Cosh"},
    {403, "Tanh"},
    {404, "Log"},
    {405, "Log10"},
    {406, "Sin"},
    {407, "Cos"},
    {408, "Tan"},
    {409, "Pow"},
    {410, "Exp"},
    {411, "Floor"},
    {412, "Ceil"},
    {413, "Round"},
    {414, "Abs"},
    {415, "Asin"},
    {416, "Acos"},
    {417, "Atan"},
    {418, "Atan2"},
    {419, "Sinh"},
    {420, "Cosh"},
    {421, "Tanh"},
    {422, "Log"},
    {423, "Log10"},
    {424, "IntToReal"},
    {425, "NatToReal"},
    {426, "RealToReal"},
    {427, "IntToReal"},
    {428, "NatToReal"},
    {429, "RealToReal"},
    {430, "RoundToInt"},
    {431, "FloorToInt"},
    {432, "CeilToInt"},
    {433, "TruncToInt"},
    {434, "RoundToInt"},
    {435, "FloorToInt"},
    {436, "CeilToInt"},
    {437, "TruncToInt"},
    {438, "RoundToNat"},
    {439, "FloorToNat"},
    {440, "CeilToNat"},
    {441, "TruncToNat"},
    {442, "RoundToNat"},
    {443, "FloorToNat"},
    {444, "CeilToNat"},
    {445, "TruncToNat"},
    {463, "Arg"},
    {464, "Arg"},
    {465, "Arg"},
    {466, "Arg"},
    {467, "Arg"},
    {468, "Arg"},
    {469, "Arg"},
    {470, "Arg"},
    {471, "ArgWide"},
    {472, "Arg"},
    {498, "Add"},
    {499, "Add"},
    {500, "Sub"},
    {501, "Sub"},
    {512, "Inc"},
    {513, "Dec"},
    {514, "Dec"},
    {515, "Dec"},
    {517, "Dec"},
    {518, "PushSize"},
    {519, "PushSize"},
    {520, "PushSize"},
    {521, "PushSize"},
    {522, "PushSize"},
    {523, "AddSize"},
    {524, "AddSize"},
    {525, "AddSize"},
    {526, "AddSize"},
    {527, "SubSize"},
    {528, "SubSize"},
    {529, "SubSize"},
    {530, "SubSize"},
    {534, "PushZero"},
    {535, "Clear"},
    {536, "Clear"},
    {537, "CopyTriple"},
    {538, "CopyTriple"},
    {539, "PushZero"},
    {545, "Clear"},
    {546, "PushZero"},
    {547, "Clear"},
    {548, "PushZero"},
    {549, "TripleScale"},
    {550, "TripleScale"},
    {551, "TripleScale"},
    {552, "TripleScale"},
    {557, "TripleScaleBy"},
    {558, "TripleScaleBy"},
    {559, "TripleScaleBy"},
    {560, "TripleScaleBy"},
    {561, "TripleScale"},
    {562, "TripleScale"},
    {563, "TripleScale"},
    {564, "TripleScale"},
    {569, "TripleScaleBy"},
    {570, "TripleScaleBy"},
    {571, "TripleScaleBy"},
    {572, "TripleScaleBy"},
    {573, "TripleAdd"},
    {574, "TripleSub"},
    {575, "TripleAdd"},
    {576, "TripleSub"},
    {577, "AddSize"},
    {578, "IndexScale"},
    {579, "IndexScale"},
    {580, "IndexScale"},
    {581, "IndexScale"},
    {582, "IndexScale"},
};

// Later steps override earlier ones: ranges first, then single names, then implied values. kNames
// changes only the mnemonic, so 314 keeps the S16 form of its ShiftConst row but is called
// ShiftLeftConst.
std::array<RlVmOpcodeInfo, kRlVmLastOpcode + 1> BuildTable()
{
    std::array<RlVmOpcodeInfo, kRlVmLastOpcode + 1> table{};
    for (const Row &row : kRows)
        for (uint32_t code = row.first; code <= row.last; ++code) {
            // In a paired row the parity counts from the row's first code, not from zero: in {13,
            // 16}, 13 and 15 take S16 while 14 and 16 take I32.
            RlVmOpcodeInfo &info = table[code];
            info.mnemonic = row.mnemonic;
            info.form = row.form;
            if (row.pairs)
                info.form = (code - row.first) % 2 == 0 ? F::S16 : F::I32;
        }
    for (const auto &[code, mnemonic] : kNames)
        table[code].mnemonic = mnemonic;
    // Codes 120 to 136 are constants without operand bytes, running from -1 to 15; 130, for
    // example, stands for 9.
    table[120].implicit = -1;
    table[121].implicit = 0;
    for (uint32_t code = 122; code <= 136; ++code)
        table[code].implicit = static_cast<int32_t>(code - 121);
    // These two stand for the real 1.0. implicitReal makes Operands spread it over a and b as a
    // double instead of putting an integer in a.
    for (uint32_t code : {139u, 143u}) {
        table[code].implicit = 1;
        table[code].implicitReal = true;
    }
    // 240, 241 and 242 stand for 2, 3 and 4.
    for (uint32_t code = 240; code <= 242; ++code)
        table[code].implicit = static_cast<int32_t>(code - 238);
    // The same three constants for subtraction: 252 gives 2 and 254 gives 4.
    for (uint32_t code = 252; code <= 254; ++code)
        table[code].implicit = static_cast<int32_t>(code - 250);
    return table;
}

// Filled once during static initialisation, after kRows and kNames because they stand earlier in
// the file. It is constant from then on, so pointers into it stay valid.
const std::array<RlVmOpcodeInfo, kRlVmLastOpcode + 1> kTable = BuildTable();

// Reads little-endian values from the code, failing past its end.
class Reader
{
public:
    Reader(const uint8_t *bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    // On failure neither out nor the position changes. The value is copied bytewise because
    // operands need not be aligned: a four-byte operand can follow directly on a two-byte opcode.
    template <typename T>
    bool Get(T &out)
    {
        // m_at stays at or below m_size, so this subtraction cannot wrap.
        if (m_size - m_at < sizeof(T))
            return false;
        std::memcpy(&out, m_bytes + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    size_t At() const { return m_at; }
    bool Skip(size_t n)
    {
        // The length comes from the code itself, so it is compared with the bytes left and not
        // first added to m_at, where a huge value could wrap.
        if (m_size - m_at < n)
            return false;
        m_at += n;
        return true;
    }

private:
    const uint8_t *m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// The low 32 bits go to a and the high ones to b, the order in which the F64 form reads its
// halves. 1.0, with the bits 0x3FF0000000000000, gives a 0 and b 0x3FF00000.
void SetReal(RlVmInstruction &slot, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    slot.a = static_cast<int32_t>(static_cast<uint32_t>(bits));
    slot.b = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

// Fills a and b for the forms of fixed size and returns false when the bytes run out. The opcode
// must already be known to lie in the table, as it is used as an index unchecked. Narrow operands
// are widened here, so later code sees 32-bit values whatever the encoding.
bool Operands(Reader &in, uint32_t opcode, RlVmInstruction &slot)
{
    const RlVmOpcodeInfo &info = kTable[opcode];
    int8_t s8;
    uint8_t u8;
    int16_t s16;
    uint16_t u16;
    int32_t i32;
    switch (info.form) {
    case F::None:
        return true;
    case F::Implicit:
        if (info.implicitReal)
            SetReal(slot, info.implicit);
        else
            slot.a = info.implicit;
        return true;
    case F::S8:
        if (!in.Get(s8))
            return false;
        // The sign is kept: the byte 0xFF becomes -1 here, but 255 under U8.
        slot.a = s8;
        return true;
    case F::U8:
        if (!in.Get(u8))
            return false;
        slot.a = u8;
        return true;
    case F::S16:
        if (!in.Get(s16))
            return false;
        slot.a = s16;
        return true;
    case F::U16:
        if (!in.Get(u16))
            return false;
        slot.a = u16;
        return true;
    case F::I32:
        return in.Get(slot.a);
    case F::F64:
        // The halves are copied as bits and not turned into a double, so NaN patterns and signed
        // zeros survive.
        return in.Get(slot.a) && in.Get(slot.b);
    case F::Counter:
        // The counter's number is part of the opcode, as these codes run in groups of three from
        // 87: 97 gives 10 % 3, so 1.
        slot.a = static_cast<int32_t>((opcode - 87) % 3);
        return true;
    case F::CounterS16:
        slot.a = static_cast<int32_t>((opcode - 87) % 3);
        if (!in.Get(s16))
            return false;
        slot.b = s16;
        return true;
    case F::CounterI32:
        slot.a = static_cast<int32_t>((opcode - 87) % 3);
        return in.Get(slot.b);
    // Shared by 105 to 107, where b is a jump offset, and 382, where it is a plain operand.
    case F::U16I32:
        if (!in.Get(u16))
            return false;
        slot.a = u16;
        return in.Get(slot.b);
    case F::I32I32:
        return in.Get(slot.a) && in.Get(slot.b);
    case F::I32U16:
        if (!in.Get(i32) || !in.Get(u16))
            return false;
        slot.a = i32;
        slot.b = u16;
        return true;
    case F::Pow2Int:
        if (!in.Get(s16))
            return false;
        // The operand is an exponent: 5 gives 32. 31 sets the top bit, which reads as the lowest
        // int32_t, and an exponent outside 0 to 31 gives 0 in place of an undefined shift.
        slot.a = s16 >= 0 && s16 < 32 ? static_cast<int32_t>(1u << s16) : 0;
        return true;
    case F::Pow2Real:
    case F::Pow2RealLess:
        if (!in.Get(s16))
            return false;
        // Exponent 3 gives 8.0, or 7.0 for the form that takes one off. Negative exponents work
        // too: -1 gives 0.5 or -0.5.
        SetReal(slot, std::ldexp(1.0, s16) - (info.form == F::Pow2RealLess ? 1.0 : 0.0));
        return true;
    case F::Note:
    case F::NoteData:
    case F::Switch:
        return false; // read by the decoder itself
    }
    return false;
}

// Covers the codes whose a is an offset from their own slot. 6 is left out because its a is the
// target slot itself; counters and switches keep their offsets elsewhere.
bool IsBranch(uint32_t opcode)
{
    return (opcode >= 4 && opcode <= 5) || (opcode >= 7 && opcode <= 86);
}

} // namespace

// Gives null past the last opcode, so a caller can test a raw code before using its entry. The
// entry belongs to the table and must not be freed.
const RlVmOpcodeInfo *RlVmOpcode(uint32_t opcode)
{
    return opcode <= kRlVmLastOpcode ? &kTable[opcode] : nullptr;
}

// Decodes exactly slotCount slots, replacing what function held before. On false, error.text has
// the reason and function may hold a part-decoded body, so it must not be used. A slotCount of 0
// succeeds with empty code.
bool RlVmCodeDecode(const uint8_t *bytes, size_t size, uint32_t slotCount, RlVmFunction &function,
                    RlVmError &error)
{
    Reader in(bytes, size);
    std::vector<RlVmInstruction> &code = function.code;
    code.clear();
    function.switches.clear();
    // One flag for each slot, set where the instruction came out of a note, since no jump may
    // enter there.
    function.embedded.assign(slotCount, false);
    // A slot count the bytes cannot hold (every slot takes two bytes at
    // least) is refused before anything is reserved for it.
    if (slotCount > size / 2) {
        error.text = "code shorter than its slot count";
        return false;
    }
    code.reserve(slotCount);
    // Called at the point of failure, so code.size() is the number of the slot being read. It
    // returns false so that a caller can leave with its result.
    auto cut = [&] {
        error.text = "code cut short at slot " + std::to_string(code.size());
        return false;
    };
    // Counts slots, not bytes: one round may add two slots, and bytes after the last slot are left
    // unread.
    while (code.size() < slotCount) {
        uint16_t opcode;
        if (!in.Get(opcode))
            return cut();
        // Has to come before the table lookups below, which index by opcode without a check.
        if (opcode > kRlVmLastOpcode) {
            error.text =
                "No such opcode " + std::to_string(opcode) + " at slot " + std::to_string(code.size());
            return false;
        }
        // a and b start at 0, and instructions without operands keep that.
        RlVmInstruction slot{opcode, 0, 0};
        const RlVmForm form = kTable[opcode].form;
        if (form == F::Note) {
            // A note begins with a flag byte and a 24-bit length split into a high byte and a low
            // half: high 1 and low 2 mean 65538 bytes.
            uint8_t flag, high;
            uint16_t low;
            if (!in.Get(flag) || !in.Get(high) || !in.Get(low))
                return cut();
            // Without flag 1 the note is a single slot and its bytes are only stepped over.
            if (flag != 1) {
                if (!in.Skip((static_cast<uint32_t>(high) << 16) | low))
                    return cut();
                code.push_back(slot);
                continue;
            }
            // With flag 1 the 24-bit length goes unused. An instruction follows, then a 32-bit
            // length of its own and that many bytes to skip.
            uint16_t inner;
            RlVmInstruction embedded{0, 0, 0};
            if (!in.Get(inner))
                return cut();
            // Only these two codes may be embedded, and the operand read below relies on it: one
            // value for 583, two for 584.
            if (inner != 583 && inner != 584) {
                error.text =
                    "note embeds opcode " + std::to_string(inner) + " at slot " + std::to_string(code.size());
                return false;
            }
            embedded.opcode = inner;
            if (!in.Get(embedded.a) || (inner == 584 && !in.Get(embedded.b)))
                return cut();
            uint32_t skipped;
            if (!in.Get(skipped) || !in.Skip(skipped))
                return cut();
            // This branch adds two slots while the loop tests for room for one. Without the check,
            // a note in the last slot would overrun slotCount and its flag would be set outside
            // embedded.
            if (code.size() + 2 > slotCount) {
                error.text = "note's embedded slot past the slot count";
                return false;
            }
            code.push_back(slot);
            // The note is already in code, so code.size() is the index the embedded instruction is
            // about to get. Setting the flag before the first push or after the second would mark
            // the wrong slot.
            function.embedded[code.size()] = true;
            code.push_back(embedded);
            continue;
        }
        if (form == F::NoteData) {
            uint8_t value, high;
            uint16_t low;
            if (!in.Get(value) || !in.Get(high) || !in.Get(low))
                return cut();
            slot.a = value;
            // The length has at most 24 bits, so the cast to signed and back keeps it. The data
            // itself is skipped and not stored.
            slot.b = static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low);
            if (!in.Skip(static_cast<uint32_t>(slot.b)))
                return cut();
            code.push_back(slot);
            continue;
        }
        if (form == F::Switch) {
            // The count is in words and must be odd: 5 words are the default offset, then key,
            // offset, key, offset. Zero is even, so a table without a default is refused too.
            uint32_t count;
            if (!in.Get(count))
                return cut();
            // A default offset and whole (key, offset) pairs.
            if (count % 2 == 0) {
                error.text = "switch table of " + std::to_string(count) + " words at slot " +
                             std::to_string(code.size());
                return false;
            }
            // Each word takes four bytes, so a count beyond size / 4 cannot be met. Testing it
            // here keeps a false count from causing a huge allocation on the next line.
            if (count > size / 4)
                return cut();
            std::vector<uint32_t> words(count);
            for (uint32_t &word : words)
                if (!in.Get(word))
                    return cut();
            // The size before the push is the index the new table gets, which is how the slot
            // finds its table again.
            slot.a = static_cast<int32_t>(function.switches.size());
            function.switches.push_back(std::move(words));
            code.push_back(slot);
            continue;
        }
        if (!Operands(in, opcode, slot))
            return cut();
        code.push_back(slot);
    }
    // Tells the caller where the last slot's bytes ended, which can be short of size.
    function.codeBytes = in.At();
    // Every jump lands on a slot of the function that is not the embedded
    // instruction of a note.
    auto lands = [&](size_t from, int64_t offset) {
        // Worked out in 64 bits so that slot plus offset cannot overflow. With 10 slots, offset 1
        // from slot 8 lands on 9, while offset 2 gives 10 and is refused. The range tests stand
        // before the lookup in embedded because they guard its index.
        int64_t target = static_cast<int64_t>(from) + offset;
        return target >= 0 && target < static_cast<int64_t>(slotCount) && !function.embedded[target];
    };
    // Runs after decoding because a forward jump may aim at a slot whose embedded flag was not yet
    // known when the jump was read.
    for (size_t at = 0; at < code.size(); ++at) {
        const RlVmInstruction &slot = code[at];
        // Branches keep their offset in a, counter codes 99 to 110 in b; for counter codes below
        // 99, b is no jump and is not looked at. JumpTo is measured from slot 0 with a read as
        // unsigned, so -1 becomes 4294967295 and is refused. In a switch table, words 0, 2, 4 and
        // so on are offsets from the switch's own slot, while the odd words are keys and may hold
        // any value.
        bool good = true;
        if (IsBranch(slot.opcode))
            good = lands(at, slot.a);
        else if (slot.opcode == 6)
            good = lands(0, static_cast<uint32_t>(slot.a));
        else if (slot.opcode >= 99 && slot.opcode <= 110)
            good = lands(at, slot.b);
        else if (slot.opcode == 496)
            for (size_t w = 0; w < function.switches[slot.a].size() && good; ++w)
                if (w == 0 || w % 2 == 0)
                    good = lands(at, static_cast<int32_t>(function.switches[slot.a][w]));
        if (!good) {
            error.text = "jump target outside the function or between slots at slot " + std::to_string(at);
            return false;
        }
    }
    return true;
}
