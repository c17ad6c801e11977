/*
 * Turns program text into a byte code image and an image back into text that the assembler reads.
 * VmAssemble first collects the lines, giving each instruction a slot and each label the slot it
 * stands before. Only then does it encode the bodies, so jumps may name labels further down, and
 * it lays out the sections with their offsets last. VmDisassemble has the image parsed and
 * verified, then walks the parsed module. Encode and OperandText both follow the operand form
 * RlVmOpcode gives, and GlobalValue and GlobalText both follow RlVmGlobalLayout, so a change to
 * one of a pair needs the other changed too.
 */
#include "VmAsm.h"

#include "livm.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace
{

void Put8(std::vector<uint8_t> &out, uint8_t v)
{
    out.push_back(v);
}

// Appends v's bytes in the host's order. Callers name T, because it fixes the width of the field:
// Put<uint16_t> writes two bytes whatever type the argument had.
template <typename T>
void Put(std::vector<uint8_t> &out, T v)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Overwrites bytes already written, so at + sizeof(T) must lie within out. It fills in the image's
// size once that is known.
template <typename T>
void PutAt(std::vector<uint8_t> &out, size_t at, T v)
{
    std::memcpy(out.data() + at, &v, sizeof(T));
}

// Splits a line at spaces and tabs. A quoted string becomes one token that keeps its opening quote
// and loses the closing one, which is how GlobalValue tells text from a bare word. A blank or
// comment line gives no tokens.
std::vector<std::string> Tokens(const std::string &line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A semicolon starts a comment only where a token would begin; inside a word or a string
        // it is an ordinary character.
        if (i >= line.size() || line[i] == ';')
            break;
        std::string token;
        if (line[i] == '"') {
            token.push_back('"');
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char c = line[i + 1];
                    // \x takes exactly two hex digits, so \x41 gives "A" and i moves on by 4. Any
                    // other escaped character stands for itself: \" gives a quote and \n the
                    // letter n.
                    if (c == 'x' && i + 3 < line.size()) {
                        token.push_back(
                            static_cast<char>(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16)));
                        i += 4;
                        continue;
                    }
                    token.push_back(c);
                    i += 2;
                    continue;
                }
                token.push_back(line[i++]);
            }
            // Steps over the closing quote. Where there is none, i passes the line's end and the
            // outer loop stops.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                token.push_back(line[i++]);
        }
        out.push_back(token);
    }
    return out;
}

// Reads the whole token as an integer. Base 0 lets the prefix choose, so "0x10" is 16 and "010" is
// 8. On false, out may have been written and means nothing.
bool Integer(const std::string &token, int64_t &out)
{
    if (token.empty())
        return false;
    char *end = nullptr;
    // Cleared first because strtoll and strtoull set errno on overflow but don't reset it on
    // success.
    errno = 0;
    // The unsigned parser takes what has no minus sign, so bit patterns up to 0xFFFFFFFFFFFFFFFF
    // are read too; those above the signed maximum come out negative.
    if (token[0] == '-')
        out = std::strtoll(token.c_str(), &end, 0);
    else
        out = static_cast<int64_t>(std::strtoull(token.c_str(), &end, 0));
    return errno == 0 && end && *end == 0;
}

bool Real(const std::string &token, double &out)
{
    char *end = nullptr;
    out = std::strtod(token.c_str(), &end);
    // The empty token needs its own test: strtod converts nothing there, yet end already points at
    // the terminator.
    return !token.empty() && end && *end == 0;
}

// Reads pairs of hex digits into bytes. "-" stands for no bytes, because an empty field couldn't
// be seen as a token. Bytes are pushed before their digits are checked, so out is only of use when
// the answer is true.
bool Hex(const std::string &token, std::vector<uint8_t> &out)
{
    out.clear();
    if (token == "-")
        return true;
    if (token.size() % 2)
        return false;
    for (size_t i = 0; i < token.size(); i += 2) {
        char *end = nullptr;
        std::string pair = token.substr(i, 2);
        out.push_back(static_cast<uint8_t>(std::strtoul(pair.c_str(), &end, 16)));
        if (*end)
            return false;
    }
    return true;
}

// The inverse of Hex, including "-" for an empty block.
std::string HexText(const uint8_t *bytes, size_t n)
{
    if (n == 0)
        return "-";
    std::string out;
    char pair[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

// Seventeen significant digits are enough for strtod to give back the same double; 0.1 prints as
// 0.10000000000000001.
std::string RealText(double d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

// A function as read, kept as tokens until all its labels are known.
struct Function
{
    std::string name;
    uint32_t returnType = 0;
    uint32_t depth = 0;
    // Declared without a body: its entry in section 3 is written as two zeros, and no lines or
    // "end" follow in the text.
    bool absent = false;
    // number is the source line, for messages; slot is the instruction's position, from which
    // relative jumps are measured.
    struct Line
    {
        int number;
        std::vector<std::string> tokens;
        uint32_t slot;
    };
    std::vector<Line> lines;
    // Each label maps to the slot of the instruction after it. A name used twice keeps the later
    // slot.
    std::map<std::string, uint32_t> labels;
    uint32_t slots = 0;
};

// Tells whether a label operand is written as a distance from the instruction's own slot. Opcode 6
// is missing on purpose: Encode gives it the target slot itself.
bool IsRelative(uint32_t opcode)
{
    return (opcode >= 4 && opcode <= 5) || (opcode >= 7 && opcode <= 86) || (opcode >= 99 && opcode <= 110) ||
           opcode == 496;
}

// Encodes one instruction line of function into code.
bool Encode(const Function &fn, const Function::Line &line, std::vector<uint8_t> &code, std::string &error)
{
    // Always answers false, so a failing branch can set the message and leave in one return.
    auto fail = [&](const std::string &why) {
        error = "line " + std::to_string(line.number) + ": " + why;
        return false;
    };
    const std::string &head = line.tokens[0];
    // The opcode number follows the last dot, so a dot inside the mnemonic would do no harm.
    size_t dot = head.rfind('.');
    int64_t opcode;
    // The range is checked before RlVmOpcode's result is dereferenced on the next line.
    if (dot == std::string::npos || !Integer(head.substr(dot + 1), opcode) || opcode < 0 ||
        opcode > kRlVmLastOpcode)
        return fail("no opcode in \"" + head + "\"");
    const RlVmOpcodeInfo &info = *RlVmOpcode(static_cast<uint32_t>(opcode));
    // Name and number must agree. Several opcodes share a name, such as Add.247 and Add.250, so
    // the number decides and the name guards against a mistyped one.
    if (head.substr(0, dot) != info.mnemonic)
        return fail("opcode " + std::to_string(opcode) + " is " + info.mnemonic);
    std::vector<std::string> ops(line.tokens.begin() + 1, line.tokens.end());
    // Reads operand i as a label or a number. Distances count slots, not bytes: "Jump.4 @loop" at
    // slot 1 with loop at slot 0 gives -1. A plain number is taken as written, even for a relative
    // opcode, which is why the disassembler can print distances as numbers.
    auto value = [&](size_t i, int64_t &out, bool relative) {
        if (i >= ops.size())
            return false;
        if (ops[i][0] == '@') {
            auto it = fn.labels.find(ops[i].substr(1));
            if (it == fn.labels.end())
                return false;
            out = relative ? static_cast<int64_t>(it->second) - line.slot : it->second;
            return true;
        }
        return Integer(ops[i], out);
    };
    const bool relative = IsRelative(static_cast<uint32_t>(opcode));
    Put<uint16_t>(code, static_cast<uint16_t>(opcode));
    int64_t a = 0, b = 0;
    double d = 0;
    // The number of operands the form uses, compared at the end so that surplus ones are refused.
    size_t want = 0;
    switch (info.form) {
    case RlVmForm::None:
    case RlVmForm::Implicit:
    case RlVmForm::Counter:
        break;
    case RlVmForm::S8:
    case RlVmForm::U8:
        if (!value(0, a, relative))
            return fail("operand");
        // The cast keeps the low byte, so -1 becomes 0xFF and one line serves the signed and
        // unsigned forms. The wider fields work the same way.
        Put8(code, static_cast<uint8_t>(a));
        want = 1;
        break;
    case RlVmForm::S16:
    case RlVmForm::U16:
    case RlVmForm::Pow2Int:
    case RlVmForm::Pow2Real:
    case RlVmForm::Pow2RealLess:
        if (!value(0, a, relative))
            return fail("operand");
        Put<uint16_t>(code, static_cast<uint16_t>(a));
        want = 1;
        break;
    case RlVmForm::I32:
        if (!value(0, a, relative || opcode == 6))
            return fail("operand");
        // Opcode 6 takes the target slot, so the distance found above is replaced. at() can't
        // throw here, because value has just found the same label.
        if (opcode == 6 && ops[0][0] == '@')
            a = fn.labels.at(ops[0].substr(1));
        Put<uint32_t>(code, static_cast<uint32_t>(a));
        want = 1;
        break;
    case RlVmForm::F64:
        if (ops.empty() || !Real(ops[0], d))
            return fail("real operand");
        Put<double>(code, d);
        want = 1;
        break;
    case RlVmForm::CounterS16:
    case RlVmForm::CounterI32:
        if (!value(0, b, relative))
            return fail("operand");
        if (info.form == RlVmForm::CounterS16)
            Put<uint16_t>(code, static_cast<uint16_t>(b));
        else
            Put<uint32_t>(code, static_cast<uint32_t>(b));
        want = 1;
        break;
    case RlVmForm::U16I32:
    case RlVmForm::I32I32:
    case RlVmForm::I32U16:
        // Only the second operand can be a distance. In "CounterUp.108 10 @out" the 10 is written
        // as it stands, and with the instruction at slot 3 and out at slot 5 the second field is
        // 2.
        if (!value(0, a, false) || !value(1, b, relative))
            return fail("two operands");
        if (info.form == RlVmForm::U16I32)
            Put<uint16_t>(code, static_cast<uint16_t>(a));
        else
            Put<uint32_t>(code, static_cast<uint32_t>(a));
        if (info.form == RlVmForm::I32U16)
            Put<uint16_t>(code, static_cast<uint16_t>(b));
        else
            Put<uint32_t>(code, static_cast<uint32_t>(b));
        want = 2;
        break;
    case RlVmForm::Note: {
        std::vector<uint8_t> data;
        if (!value(0, a, false))
            return fail("note flag");
        if (a != 1) {
            // The length field has 24 bits, a high byte followed by the low 16 bits, hence the
            // limit: 0x012345 bytes are written as 0x01 and then 0x2345.
            if (ops.size() < 2 || !Hex(ops[1], data) || data.size() > 0xFFFFFF)
                return fail("note data");
            Put8(code, static_cast<uint8_t>(a));
            Put8(code, static_cast<uint8_t>(data.size() >> 16));
            Put<uint16_t>(code, static_cast<uint16_t>(data.size()));
            code.insert(code.end(), data.begin(), data.end());
            want = 2;
            break;
        }
        int64_t length, inner, ia, ib = 0;
        if (!value(1, length, false) || !value(2, inner, false) || !value(3, ia, false))
            return fail("embedded instruction");
        // Index of the hex data among the operands. It is 4 after flag, length, inner opcode and
        // one operand, and becomes 5 when the inner opcode is 584 and takes a second.
        size_t at = 4;
        if (inner == 584 && !value(at++, ib, false))
            return fail("embedded operand");
        if (ops.size() <= at || !Hex(ops[at], data))
            return fail("note data");
        Put8(code, 1);
        Put8(code, static_cast<uint8_t>(length >> 16));
        // This length comes from the text and isn't worked out from the data, whose own size
        // follows as a separate 32-bit field. The disassembler prints it back as it found it.
        Put<uint16_t>(code, static_cast<uint16_t>(length));
        Put<uint16_t>(code, static_cast<uint16_t>(inner));
        Put<uint32_t>(code, static_cast<uint32_t>(ia));
        if (inner == 584)
            Put<uint32_t>(code, static_cast<uint32_t>(ib));
        Put<uint32_t>(code, static_cast<uint32_t>(data.size()));
        code.insert(code.end(), data.begin(), data.end());
        want = at + 1;
        break;
    }
    case RlVmForm::NoteData: {
        std::vector<uint8_t> data;
        if (!value(0, a, false) || ops.size() < 2 || !Hex(ops[1], data) || data.size() > 0xFFFFFF)
            return fail("note data");
        Put8(code, static_cast<uint8_t>(a));
        Put8(code, static_cast<uint8_t>(data.size() >> 16));
        Put<uint16_t>(code, static_cast<uint16_t>(data.size()));
        code.insert(code.end(), data.begin(), data.end());
        want = 2;
        break;
    }
    case RlVmForm::Switch:
        // The word count goes first and is taken from the operands, so the text never states it.
        // "Switch.496 @a 1 @b" at slot 1, with a at 2 and b at 3, is written as 3, 1, 1, 2: the
        // count, the default's distance, a value and its distance.
        Put<uint32_t>(code, static_cast<uint32_t>(ops.size()));
        for (size_t i = 0; i < ops.size(); ++i) {
            // The default and the pairs' offsets may name labels.
            if (!value(i, a, i == 0 || i % 2 == 0))
                return fail("switch word");
            Put<uint32_t>(code, static_cast<uint32_t>(a));
        }
        want = ops.size();
        break;
    }
    if (ops.size() != want)
        return fail("operand count");
    return true;
}

// Appends the value of a global line, whose tokens from index 3 on are read in the form its type
// calls for. It is true only when each needed token was there and none is left over. After false,
// out may hold part of a value, and the caller gives up on the whole text.
bool GlobalValue(const std::vector<std::string> &t, uint32_t type, std::vector<uint8_t> &out)
{
    size_t i = 3;
    auto integer = [&](int64_t &v) { return i < t.size() && Integer(t[i++], v); };
    auto real = [&](double &v) { return i < t.size() && Real(t[i++], v); };
    int64_t v = 0;
    double d = 0;
    auto reals = [&](int n) {
        for (int k = 0; k < n; ++k) {
            if (!real(d))
                return false;
            Put<double>(out, d);
        }
        return true;
    };
    // An integer of width bytes, as an image holds it.
    auto word = [&](uint8_t width) {
        if (!integer(v))
            return false;
        if (width == 1)
            Put8(out, static_cast<uint8_t>(v));
        else if (width == 2)
            Put<uint16_t>(out, static_cast<uint16_t>(v));
        else
            Put<uint32_t>(out, static_cast<uint32_t>(v));
        return true;
    };
    const RlVmValueLayout layout = RlVmGlobalLayout(type);
    bool good = true;
    switch (layout.form) {
    case RlVmValueForm::Fixed:
        // A real value is a run of doubles, so a layout of 24 bytes reads three of them; any other
        // is a single integer of the layout's width.
        good = layout.real ? reals(layout.bytes / 8) : word(layout.bytes);
        break;
    case RlVmValueForm::Text: {
        if (i >= t.size() || t[i].empty() || t[i][0] != '"')
            return false;
        std::string text = t[i++].substr(1);
        // The stored length leaves out the quote mark that Tokens kept and counts no terminator.
        Put<uint32_t>(out, static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        break;
    }
    case RlVmValueForm::Array: {
        int64_t count;
        if (!integer(count) || count < 0)
            return false;
        Put<uint32_t>(out, static_cast<uint32_t>(count));
        // Ends at the first element that fails, so a count larger than the list stops where the
        // tokens run out.
        for (int64_t k = 0; k < count && good; ++k)
            good = layout.real ? reals(1) : word(layout.bytes);
        break;
    }
    case RlVmValueForm::Count:
        good = word(4);
        break;
    case RlVmValueForm::TypeOnly:
        break;
    }
    return good && i == t.size();
}

} // namespace

// Answers false with the source line in error, or the function's name when its "end" is missing.
// image is left as it was in that case, because nothing is written to it until each body has been
// encoded.
bool VmAssemble(const std::string &text, std::vector<uint8_t> &image, std::string &error)
{
    std::vector<std::string> imports;
    std::vector<std::vector<uint8_t>> constants;
    std::vector<uint8_t> globals;
    uint32_t globalCount = 0;
    std::vector<Function> functions;
    // Points at the last element of functions while its body is read. This holds because no
    // function is added while open is set; a push_back in between could move the vector's
    // elements.
    Function *open = nullptr;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::vector<std::string> t = Tokens(raw);
        if (t.empty())
            continue;
        auto fail = [&](const std::string &why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (open) {
            if (t[0] == "end") {
                open = nullptr;
                continue;
            }
            // The label gets the slot of the next instruction and takes none itself. Only a colon
            // at the end of a line's single token makes a label.
            if (t.size() == 1 && t[0].back() == ':') {
                open->labels[t[0].substr(0, t[0].size() - 1)] = open->slots;
                continue;
            }
            open->lines.push_back({number, t, open->slots});
            // A note carrying an instruction fills two slots.
            bool two = t[0] == "Note.1" && t.size() > 1 && t[1] == "1";
            // The slot count has to match what the decoder will count. If the second slot of such
            // a note were missed, later labels and distances would be off by one.
            open->slots += two ? 2 : 1;
            continue;
        }
        if (t[0] == "import" && t.size() == 2) {
            imports.push_back(t[1]);
        } else if (t[0] == "constant" && t.size() == 2) {
            std::vector<uint8_t> bytes;
            if (!Hex(t[1], bytes))
                return fail("constant bytes");
            constants.push_back(bytes);
        } else if (t[0] == "global" && t.size() >= 3) {
            int64_t type;
            if (!Integer(t[2], type))
                return fail("global type");
            // Globals hold no reference to anything that comes later, so they are encoded at once:
            // name length, name, type, value.
            Put<uint32_t>(globals, static_cast<uint32_t>(t[1].size()));
            globals.insert(globals.end(), t[1].begin(), t[1].end());
            Put<uint32_t>(globals, static_cast<uint32_t>(type));
            if (!GlobalValue(t, static_cast<uint32_t>(type), globals))
                return fail("global value");
            ++globalCount;
        } else if (t[0] == "function" && t.size() == 4) {
            Function fn;
            int64_t type, depth = 0;
            fn.name = t[1];
            if (!Integer(t[2], type))
                return fail("return type");
            fn.returnType = static_cast<uint32_t>(type);
            if (t[3] == "absent")
                fn.absent = true;
            else if (!Integer(t[3], depth))
                return fail("depth");
            fn.depth = static_cast<uint32_t>(depth);
            functions.push_back(fn);
            // An absent function stays closed, so the next line is read at the top level.
            if (!fn.absent)
                open = &functions.back();
        } else {
            return fail("unknown line");
        }
    }
    if (open)
        return (error = "function " + open->name + " has no end", false);

    // One buffer for each section kind: 1 the imports, 3 the function table and bodies, 5 the
    // constants, 7 the function names, 8 the return types, 9 the globals.
    std::vector<uint8_t> s1, s3, s5, s7, s8, s9;
    Put<uint16_t>(s1, static_cast<uint16_t>(imports.size()));
    for (const auto &name : imports) {
        Put<uint16_t>(s1, static_cast<uint16_t>(name.size()));
        s1.insert(s1.end(), name.begin(), name.end());
    }
    Put<uint32_t>(s5, static_cast<uint32_t>(constants.size()));
    for (const auto &block : constants) {
        Put<uint32_t>(s5, static_cast<uint32_t>(block.size()));
        s5.insert(s5.end(), block.begin(), block.end());
    }
    // Sections 7 and 8 carry no count of their own. Their entries follow the order of the
    // functions in section 3, which holds the count.
    for (const auto &fn : functions) {
        Put<uint32_t>(s7, static_cast<uint32_t>(fn.name.size()));
        s7.insert(s7.end(), fn.name.begin(), fn.name.end());
        Put<uint32_t>(s8, fn.returnType);
    }
    Put<uint32_t>(s9, globalCount);
    s9.insert(s9.end(), globals.begin(), globals.end());
    // With no constants or no globals the section is left with no bytes rather than a zero count.
    // Its directory entry is still written, since the layout below counts on six.
    if (constants.empty())
        s5.clear();
    if (globalCount == 0)
        s9.clear();

    // Layout: header, one entry, the directory of six sections, then the
    // sections in kind order; section 3 holds its bodies after its table.
    const size_t directory = 4 + 1 + 9;
    // The directory starts at 14 and takes 1 byte for its count and 9 for each of six entries, so
    // the first section begins at 69.
    const size_t first = directory + 1 + 6 * 9;
    size_t at3 = first + s1.size();
    std::vector<uint8_t> bodies;
    Put<uint16_t>(s3, static_cast<uint16_t>(functions.size()));
    // Body offsets are counted from the start of the image. With no imports section 1 is 2 bytes,
    // so section 3 starts at 71, and with one function its body follows the count and one table
    // entry at 71 + 2 + 8 = 81.
    size_t bodyAt = at3 + 2 + 8 * functions.size();
    for (const auto &fn : functions) {
        std::vector<uint8_t> body;
        if (!fn.absent) {
            Put<uint32_t>(body, fn.slots);
            Put<uint32_t>(body, fn.depth);
            for (const auto &line : fn.lines)
                if (!Encode(fn, line, body, error))
                    return false;
        }
        // Taken before the body is appended, while bodies.size() is still the place where it will
        // start.
        Put<uint32_t>(s3, fn.absent ? 0 : static_cast<uint32_t>(bodyAt + bodies.size()));
        Put<uint32_t>(s3, fn.absent ? 0 : 1);
        bodies.insert(bodies.end(), body.begin(), body.end());
    }
    s3.insert(s3.end(), bodies.begin(), bodies.end());

    image.clear();
    // Holds the place of the total size, which is filled in at the end.
    Put<uint32_t>(image, 0);
    Put8(image, 1);
    Put8(image, 1);
    Put<uint32_t>(image, static_cast<uint32_t>(directory));
    Put<uint32_t>(image, 1 + 6 * 9);
    Put8(image, 6);
    size_t offset = first;
    // The order matters beyond the directory: at3 assumed that section 3 comes right after section
    // 1, so moving an entry between them would make the body offsets wrong.
    const std::pair<uint8_t, const std::vector<uint8_t> *> sections[] = {{1, &s1}, {3, &s3}, {5, &s5},
                                                                         {7, &s7}, {8, &s8}, {9, &s9}};
    for (const auto &[kind, bytes] : sections) {
        Put8(image, kind);
        Put<uint32_t>(image, static_cast<uint32_t>(offset));
        Put<uint32_t>(image, static_cast<uint32_t>(bytes->size()));
        offset += bytes->size();
    }
    for (const auto &section : sections)
        image.insert(image.end(), section.second->begin(), section.second->end());
    PutAt<uint32_t>(image, 0, static_cast<uint32_t>(image.size()));
    return true;
}

namespace
{

// Reads what Put wrote and moves p past it. The copy allows for any alignment; the caller must
// know that sizeof(T) bytes remain.
template <typename T>
T Take(const uint8_t *&p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// Writes text so that Tokens reads back the same bytes; a newline becomes \x0a. The loop goes over
// unsigned char so that a byte such as 0xFF prints as two digits and isn't sign-extended.
std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    char esc[8];
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

// Prints a global's value as GlobalValue reads it, with a space before each part. Numbers and
// counts lie at offset 8 of the storage; the bytes of a text and the elements of an array follow
// the LtData.
std::string GlobalText(const RlVmGlobal &g)
{
    const uint8_t *value = g.storage.data() + 8;
    const uint8_t *extra = g.storage.data() + sizeof(LtData);
    std::string out;
    auto reals = [&](const uint8_t *p, int n) {
        for (int k = 0; k < n; ++k)
            out += " " + RealText(Take<double>(p));
    };
    auto word = [](const uint8_t *&p, uint8_t width) -> std::string {
        if (width == 1)
            return std::to_string(Take<uint8_t>(p));
        if (width == 2)
            return std::to_string(Take<uint16_t>(p));
        return std::to_string(Take<uint32_t>(p));
    };
    const RlVmValueLayout layout = RlVmGlobalLayout(g.type);
    switch (layout.form) {
    case RlVmValueForm::Fixed:
        if (layout.real)
            reals(value, layout.bytes / 8);
        else
            out = " " + word(value, layout.bytes);
        break;
    case RlVmValueForm::Text: {
        // One byte after the text is not part of it and is taken off. Storage that ends with the
        // LtData gives the empty string.
        size_t n = g.storage.size() > sizeof(LtData) ? g.storage.size() - sizeof(LtData) - 1 : 0;
        out = " " + Quoted(std::string(reinterpret_cast<const char *>(extra), n));
        break;
    }
    case RlVmValueForm::Array: {
        uint32_t count = Take<uint32_t>(value);
        out = " " + std::to_string(count);
        const uint8_t *p = extra;
        for (uint32_t k = 0; k < count; ++k)
            out += " " + (layout.real ? RealText(Take<double>(p)) : word(p, layout.bytes));
        break;
    }
    case RlVmValueForm::Count:
        out = " " + word(value, 4);
        break;
    case RlVmValueForm::TypeOnly:
        break;
    }
    return out;
}

// The operands of the instruction at p (its opcode read), advancing p.
std::string OperandText(uint32_t opcode, const uint8_t *&p)
{
    const RlVmOpcodeInfo &info = *RlVmOpcode(opcode);
    std::string out;
    auto add = [&](const std::string &s) { out += " " + s; };
    switch (info.form) {
    case RlVmForm::None:
    case RlVmForm::Implicit:
    case RlVmForm::Counter:
        break;
    case RlVmForm::S8:
        // Signed forms are read as signed, so a backward jump prints as -1 rather than 255 and can
        // be assembled again.
        add(std::to_string(Take<int8_t>(p)));
        break;
    case RlVmForm::U8:
        add(std::to_string(Take<uint8_t>(p)));
        break;
    case RlVmForm::S16:
    case RlVmForm::Pow2Int:
    case RlVmForm::Pow2Real:
    case RlVmForm::Pow2RealLess:
    case RlVmForm::CounterS16:
        add(std::to_string(Take<int16_t>(p)));
        break;
    case RlVmForm::U16:
        add(std::to_string(Take<uint16_t>(p)));
        break;
    case RlVmForm::I32:
    case RlVmForm::CounterI32:
        add(std::to_string(Take<int32_t>(p)));
        break;
    case RlVmForm::F64:
        add(RealText(Take<double>(p)));
        break;
    case RlVmForm::U16I32:
        add(std::to_string(Take<uint16_t>(p)));
        add(std::to_string(Take<int32_t>(p)));
        break;
    case RlVmForm::I32I32:
        add(std::to_string(Take<int32_t>(p)));
        add(std::to_string(Take<int32_t>(p)));
        break;
    case RlVmForm::I32U16:
        add(std::to_string(Take<int32_t>(p)));
        add(std::to_string(Take<uint16_t>(p)));
        break;
    case RlVmForm::Note: {
        uint8_t flag = Take<uint8_t>(p);
        uint32_t high = Take<uint8_t>(p);
        // The high byte was read in a statement of its own because the operands of | have no fixed
        // order, and both reads move p.
        uint32_t length = (high << 16) | Take<uint16_t>(p);
        add(std::to_string(flag));
        if (flag != 1) {
            add(HexText(p, length));
            p += length;
            break;
        }
        add(std::to_string(length));
        uint16_t inner = Take<uint16_t>(p);
        add(std::to_string(inner));
        add(std::to_string(Take<int32_t>(p)));
        if (inner == 584)
            add(std::to_string(Take<int32_t>(p)));
        uint32_t skipped = Take<uint32_t>(p);
        add(HexText(p, skipped));
        p += skipped;
        break;
    }
    case RlVmForm::NoteData: {
        add(std::to_string(Take<uint8_t>(p)));
        uint32_t high = Take<uint8_t>(p);
        uint32_t length = (high << 16) | Take<uint16_t>(p);
        add(HexText(p, length));
        p += length;
        break;
    }
    case RlVmForm::Switch: {
        uint32_t count = Take<uint32_t>(p);
        // The count isn't printed, since Encode finds it again from the number of operands.
        for (uint32_t k = 0; k < count; ++k)
            add(std::to_string(Take<int32_t>(p)));
        break;
    }
    }
    return out;
}

} // namespace

// Lists an image as text. The parse runs with the verifier on, so code it refuses gives its reason
// in error and no listing; text is assigned only after the whole listing is built.
bool VmDisassemble(const std::vector<uint8_t> &image, std::string &text, std::string &error)
{
    RlVmModule module;
    RlVmError why;
    if (!RlVmModuleParse(image.data(), image.size(), nullptr, module, why))
        return (error = why.text, false);
    std::string out;
    for (const auto &name : module.imports)
        out += "import " + name + "\n";
    for (const auto &block : module.constants)
        out += "constant " + HexText(block.data(), block.size()) + "\n";
    for (const auto &g : module.globals)
        out += "global " + g.name + " " + std::to_string(g.type) + GlobalText(g) + "\n";
    for (const auto &fn : module.functions) {
        out += "function " + fn.name + " " + std::to_string(fn.returnType) + " ";
        if (!fn.hasCode) {
            out += "absent\n";
            continue;
        }
        out += std::to_string(fn.maxDepth) + "\n";
        // The decoder has checked every instruction's bytes, so the walk
        // stays inside the code.
        const uint8_t *p = image.data() + fn.codeOffset;
        const uint8_t *end = p + fn.codeBytes;
        while (p < end) {
            uint16_t opcode = Take<uint16_t>(p);
            out += "  " + std::string(RlVmOpcode(opcode)->mnemonic) + "." + std::to_string(opcode) +
                   OperandText(opcode, p) + "\n";
        }
        out += "end\n";
    }
    text = out;
    return true;
}
