// The shader index compiler: reads the index's source text (statements of
// one line each through the session's configuration reader, with include
// files), builds the table, checks it against the shader prototypes of the
// shader database and writes the compiled ".lob" file beside the source.
// The same entry-building code adds shaders from prototypes, for "define"
// statements and when a shader library registers a prototype at run time.
//
// Sources are read from outside: include files nest at most as deep as the
// configuration reader allows and one compile opens at most
// kMaxSourceFiles files, entry numbers must fit the table's largest size,
// and the table grows only as far as the largest number needs.
#include "sn_shidx.h"

#include "limemman.h"
#include "sn_confg.h"
#include "sn_notfy.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Failure codes of this file. Each has bit 2 set, and that bit is what callers test with "status &
// 2"; a code without it would let a failed step pass as a warning.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kBadVersion = 0x20000022;
constexpr LtNat32 kReaderOwner = 2;
// Files one compile may open, the main source included.
constexpr int kMaxSourceFiles = 16;
// From this version on the scale mark comes from the shader database.
constexpr LtNat32 kScaleOptionLast = 0x07010300, kScaleFromParameters = 0x07020300;
// Versions are compared without their low 12 bits, so a source marked 0x07020300 is accepted by a
// kit at 0x07020100: both reduce to 0x07020000.
constexpr LtNat32 kVersionMask = 0xFFFFF000u;
// A source version with either of these bits gets kBadVersion in CheckVersion, before any
// comparison with the kit's version.
constexpr LtNat32 kUncheckedVersionBits = 0x400 | 0x800;
// Labels made for choices without labels of their own.
constexpr LtNat32 kMaxMadeLabels = 32;

using Words = std::vector<std::string>;

// Maps a type word of the source to the entry type it creates.
struct Keyword
{
    const char *word;
    LtNat32 type;
};

// Several words share a type: SHADER and INTERFACE both make type 130. TakesValue tests the SH-
// words as the range 0x195 to 0x1A1, and ArgumentType computes some of these numbers from class
// codes, so renumbering an entry here means changing both.
const Keyword kKeywords[] = {
    {"SHADER", 130},     {"INTERFACE", 130},   {"ENUM-DEF", 131},    {"BIT-DEF", 131},    {"CLASS", 641},
    {"PROTO", 641},      {"ENUM-VAL", 645},    {"BIT-VAL", 645},     {"INTEGER", 0x101},  {"NAT32", 0x102},
    {"FLOAT", 0x103},    {"DOUBLE", 0x104},    {"BOOLEAN", 0x106},   {"COLOUR", 0x107},   {"VECTOR", 0x108},
    {"POINT", 0x109},    {"STRING", 0x10A},    {"POINTER", 0x10B},   {"FUNCTION", 0x116}, {"DPOINT", 0x12A},
    {"DVECTOR", 0x12B},  {"BOUNDS", 0x12C},    {"COMPLEX", 0x130},   {"PRIM", 0x13A},     {"FILENAME", 0x18A},
    {"SH-COL", 0x195},   {"SH-REFL", 0x196},   {"SH-TRANS", 0x197},  {"SH-DISPL", 0x198}, {"SH-TEXSP", 0x199},
    {"SH-FOREG", 0x19A}, {"SH-BACKG", 0x19B},  {"SH-LIGHT", 0x19C},  {"SH-FILTR", 0x19E}, {"SH-TONE", 0x1A0},
    {"SH-POST", 0x1A1},  {"IF-RSTYLE", 0x1B3}, {"IF-RADREF", 0x1B4}, {"IF-TREE", 0x1B5},  {"IF-CNTRL", 0x1B6},
    {"IF-RPC", 0x1B7},   {"IF-VIEW", 0x1B8},   {"IF-STUDIO", 0x1B9}, {"IF-PHMAP", 0x1BA}, {"IF-PHREF", 0x1BB},
    {"IF-ENVMP", 0x1BC}, {"ENUM", 773},        {"BITFIELD", 807},
};

// An option word that marks a shader entry with a product number. Two words may give the same
// number, as "tessaly" and "misc" do with 5, the number AddPrototypeNumbered also gives to entries
// it makes.
struct Product
{
    const char *word;
    uint8_t number;
};
const Product kProducts[] = {{"superlite", 1}, {"lite", 2}, {"classic", 3}, {"pro", 4},
                             {"tessaly", 5},   {"misc", 5}, {"develop", 6}};

// One compile: the files it opened (closed on every path).
struct Compile
{
    // Open files, innermost last. PushFile and PopFile change this list and paths together, so
    // both backs describe the file now being read.
    std::vector<FILE *> files;
    std::vector<std::string> paths;
    // Counts successful opens and is not lowered when a file closes. It therefore bounds the whole
    // compile: a file that includes itself stops at kMaxSourceFiles.
    int opened = 0;
};

// The running compile, null between compiles. The file functions work through it, and
// RlShaderIndexCompile refuses to start while it is set. It points to a local of that function, so
// it has to be cleared before the function returns.
Compile *g_compile = nullptr;

// Returns the status of the message call, so a caller can report and fail in one statement. The
// text names the part of the statement at fault, such as "PID" for the parent number.
LtStatus EntryError(LtNat32 number, const char *text)
{
    return RlShaderIndexMessage(3, "Reading shader table entry for %u: (%s)\n", number, text);
}

// Drops the message's status on purpose: the statement being read goes on after a warning.
void EntryWarning(LtNat32 number, const char *text)
{
    RlShaderIndexMessage(2, "Reading shader table entry for %u: (%s)\n", number, text);
}

// The next line's words; false at the end of the file.
bool ReadLine(Words &words)
{
    // A null token ends a line, and a null first token ends the file. When the answer is true
    // there is at least one word, which is why callers index w[0] without a check.
    words.clear();
    const char *token = RlConfigReadToken();
    if (!token)
        return false;
    do
        words.emplace_back(token);
    while ((token = RlConfigReadToken()));
    return true;
}

// A whole word as a number of the base; false for anything else.
bool ParseNumber(const std::string &text, int base, LtNat32 *out)
{
    // strtoul would skip leading blanks and accept a sign, turning "-1" into a huge number.
    // Requiring a digit first rules both out. In base 16 a "0x" prefix still passes, since it
    // starts with 0.
    const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    if (!(base == 16 ? std::isxdigit(first) : std::isdigit(first)))
        return false;
    // errno is cleared because strtoul sets it on overflow but does not reset it. The later test
    // against 0xFFFFFFFF is needed where unsigned long is wider than 32 bits, and *end rejects
    // trailing characters as in "12a".
    errno = 0;
    char *end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (*end || errno || v > 0xFFFFFFFFul)
        return false;
    *out = static_cast<LtNat32>(v);
    return true;
}

bool ParseDecimal(const std::string &text, LtNat32 *out)
{
    return ParseNumber(text, 10, out);
}

// Copies with LiAllocate because the copies are kept in the index as entry names and its title,
// and the title is released with LiDeallocate. Null when memory runs out; text itself must not be
// null.
char *CopyText(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// --- Version ---------------------------------------------------------------

LtStatus CheckVersion(LtNat32 version)
{
    const LtNat32 kit = LiVersionCurrent();
    LtStatus status = 0;
    // "VERSION 0" stands for the kit's own version. A source with no VERSION line is different:
    // its index version stays 0, which allows the "scale" option and keeps RlShaderIndexCheckArgs
    // from taking scale marks out of the database.
    if (version == 0)
        version = kit;
    if (version & kUncheckedVersionBits) {
        status = kBadVersion;
    } else if ((version & kVersionMask) > (kit & kVersionMask)) {
        RlShaderIndexMessage(3, "Incorrect shader data for this version\n");
        status = kRefused;
    }
    RlShaderIndexState *ix = RlShaderIndex();
    // The version is stored even when it is refused; the caller ends the compile on the returned
    // status.
    ix->version = version;
    RlShaderIndexAnnounce();
    return status;
}

// --- Entries ---------------------------------------------------------------

// Stores an entry at its number, growing the table 500 slots at a time;
// with `replace`, an entry of the same parent takes the old one's place.
// `linked` is cleared when the entry took a replaced entry's links.
LtStatus Store(RlShaderIndexEntry *e, bool replace, bool *linked)
{
    RlShaderIndexState *ix = RlShaderIndex();
    *linked = true;
    if (e->number >= ix->size) {
        // Rounds up to the next whole step, always past the number itself: with steps of 500,
        // entry 742 asks for 1000 slots and so does entry 500. The result is then capped at the
        // table's largest size.
        const LtNat32 wanted = (LtNat32(e->number) / kRlShidxGrowth + 1) * kRlShidxGrowth;
        if (LtStatus status = RlShaderIndexGrow(std::min(wanted, kRlShidxMaxTable)); status & 2) {
            RlShaderIndexEntryFree(e);
            RlShaderIndexMessage(3, "Reading shader table entry for %u: (%s)\n", LtNat32(e->number),
                                 "Table realloc failed");
            return kNoMemory;
        }
    }
    RlShaderIndexEntry *old = ix->table[e->number];
    if (!old) {
        ix->table[e->number] = e;
        ++ix->count;
        return 0;
    }
    // Taken out first, because both refusals below free the new entry before the message prints
    // its number.
    const LtNat32 number = e->number;
    if (!replace) {
        RlShaderIndexEntryFree(e);
        return EntryError(number, "Duplicate table entry");
    }
    if (old->parent != e->parent) {
        RlShaderIndexEntryFree(e);
        return EntryError(number, "Raplace table entry - parent mismatch");
    }
    // Entries refer to each other by number, so whatever pointed to the old entry now finds the
    // new one. Taking over its child and sibling links keeps its children and its place in the
    // list; linking it again would put it in the list twice.
    e->firstChild = old->firstChild;
    e->nextSibling = old->nextSibling;
    RlShaderIndexEntryFree(old);
    ix->table[number] = e;
    *linked = false;
    EntryWarning(number, "Table entry has been replaced");
    return 0;
}

// Puts a stored entry in front of its parent's child list or, without a parent, in front of the
// class or definition roots. Prepending turns the order round: children read as 11, 12, 13 are
// listed as 13, 12, 11 until Reverse is applied. On failure the entry stays in the table, so the
// caller must not free it.
LtStatus Link(RlShaderIndexEntry *e)
{
    RlShaderIndexState *ix = RlShaderIndex();
    if (e->parent) {
        // The parent must have been stored earlier, so a source has to give parents before
        // children. An entry naming itself as parent is refused, as it would become its own child
        // and make the list endless.
        RlShaderIndexEntry *parent = RlShaderIndexEntryGet(e->parent);
        if (!parent || parent == e)
            return EntryError(e->number, "ADD-TO-PARENT");
        e->nextSibling = parent->firstChild;
        parent->firstChild = e->number;
        return 0;
    }
    if (e->type == kRlShidxClass) {
        e->nextSibling = static_cast<uint16_t>(ix->classRoot);
        ix->classRoot = e->number;
        return 0;
    }
    if (e->type == kRlShidxEnumDef) {
        e->nextSibling = static_cast<uint16_t>(ix->enumRoot);
        ix->enumRoot = e->number;
        return 0;
    }
    return EntryError(e->number, "ADD-ENTRY-TO-CLASSES");
}

// A bracketed number option: "level(3)"; 1 applied, 0 not this option,
// a status for a malformed one.
int NumberOption(const std::string &word, const char *name, const char *upper, LtNat32 number, LtNat32 *value,
                 LtStatus *status)
{
    // For "level(3)" n is 5, the bracket is at 5, the digits run from 6 to 7 and the closing
    // bracket must be the last character. A word that only starts with the name, such as "levels",
    // is claimed and reported as malformed instead of being offered to later options.
    const size_t n = std::strlen(name);
    if (word.compare(0, n, name) != 0)
        return 0;
    std::string e = upper;
    if (word.size() == n || word[n] != '(') {
        *status = EntryError(number, (e + "(").c_str());
        return -1;
    }
    size_t at = n + 1;
    size_t digits = at;
    while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits])))
        ++digits;
    // At least one and at most nine digits, so the conversion below cannot overflow 32 bits.
    // "level()" and a ten-digit number are both refused here.
    if (digits == at || digits - at > 9) {
        *status = EntryError(number, e.c_str());
        return -1;
    }
    if (digits + 1 != word.size() || word[digits] != ')') {
        *status = EntryError(number, (e + "()").c_str());
        return -1;
    }
    // The numbers are kept in 8 bits.
    *value = static_cast<LtNat32>(std::strtoul(word.c_str() + at, nullptr, 10)) & 0xFF;
    return 1;
}

// Types for which a "value=" option is stored. For other types ApplyOptions gives a warning and
// ignores it.
bool TakesValue(LtNat32 type)
{
    return type == kRlShidxClass || type == kRlShidxEnumValue || type == kRlShidxEnumArg ||
           type == kRlShidxBitfieldArg || (type >= 0x195 && type <= 0x1A1);
}

// Applies the words from first on in order, so a later word overrides an earlier one: "disabled
// enabled" leaves the entry enabled. An unknown word fails. The entry is not freed on failure;
// that is left to ParseEntry. hasValue is set only when a number was stored, not for "value=*".
LtStatus ApplyOptions(RlShaderIndexEntry *e, const Words &w, size_t first, bool *hasValue)
{
    RlShaderIndexState *ix = RlShaderIndex();
    const LtNat32 number = e->number;
    const bool argument = RlShaderIndexIsArgument(e);
    for (size_t i = first; i < w.size(); ++i) {
        const std::string &o = w[i];
        bool product = false;
        for (const Product &p : kProducts)
            if (o == p.word) {
                // Product words are tried before the bracketed options because "classic" begins
                // with "class" and would otherwise be refused as a malformed "class(" option.
                product = true;
                if (e->type == kRlShidxShader)
                    e->product = p.number;
                else
                    EntryWarning(number, "Option: product not valid");
            }
        if (product)
            continue;
        LtNat32 v = 0;
        LtStatus status = 0;
        if (o == "scale" && ix->version < kScaleOptionLast) {
            // For versions from kScaleOptionLast on this branch is not taken, and "scale" ends as
            // an unknown option. An argument also marks its shader, which is found through the
            // parent number set before the options are read.
            e->flags |= kRlShidxScale;
            if (argument)
                if (RlShaderIndexEntry *s = RlShaderIndexEntryGet(e->parent))
                    s->flags |= kRlShidxScale;
        } else if (o == "enabled") {
            e->flags &= ~kRlShidxDisabled;
        } else if (o == "disabled") {
            e->flags |= kRlShidxDisabled;
        } else if (o == "hidden") {
            e->flags |= kRlShidxHidden;
        } else if (o == "ignore" || o == "internal") {
            // Setting the unchecked mark as well makes Check pass over the shader and lets
            // ParseEntry accept a missing value without a message. A later "enabled" clears only
            // the disabled mark.
            e->flags |= kRlShidxUnchecked | kRlShidxDisabled;
        } else if (o == "invalid") {
            e->flags |= kRlShidxInvalid | kRlShidxDisabled;
        } else if (o == "obsolete") {
            e->flags |= kRlShidxDisabled | kRlShidxNoObsoleteWarning;
        } else if (o == "-") {
        } else if (int r = NumberOption(o, "level", "LEVEL", number, &v, &status);
                   r || (r = NumberOption(o, "class", "LEVEL", number, &v, &status))) {
            // "level" and "class" set the same field, and both report errors as LEVEL. A malformed
            // number is an error, while a well-formed one on an entry that is not an argument only
            // gives a warning.
            if (r < 0)
                return status;
            if (argument)
                e->level = static_cast<uint8_t>(v);
            else
                EntryWarning(number, "Option: class not valid");
        } else if ((r = NumberOption(o, "group", "GROUP", number, &v, &status))) {
            if (r < 0)
                return status;
            if (argument)
                e->group = static_cast<uint16_t>(v);
            else
                EntryWarning(number, "Option: group not valid");
        } else if ((r = NumberOption(o, "link", "LINK", number, &v, &status))) {
            if (r < 0)
                return status;
            if (argument)
                e->link = static_cast<uint16_t>(v);
            else
                EntryWarning(number, "Option: link not valid");
        } else if (o.compare(0, 5, "value") == 0) {
            // Requires the equals sign straight after the word. The text after it must be "*" or a
            // decimal number, so "value=" with nothing behind it is refused. This comes before the
            // type test, so a malformed value fails even on a type that ignores values.
            if (o.size() == 5 || o[5] != '=')
                return EntryError(number, "VALUE=");
            const std::string text = o.substr(6);
            const bool star = text == "*";
            if (!star && !ParseDecimal(text, &v))
                return EntryError(number, "VALUE");
            if (!TakesValue(e->type)) {
                EntryWarning(number, "Unexpected value");
                continue;
            }
            if (e->type == kRlShidxClass) {
                if (!star) {
                    // Small values are short for codes based at 0x50000: "value=3" gives 0x50003.
                    // Values from 32 on are taken as the full code.
                    e->code = v < 32 ? 0x50000 + v : v;
                    *hasValue = true;
                }
            } else if (e->type == kRlShidxEnumValue) {
                if (star) {
                    // A star makes the choice one known by name instead of number, the same type
                    // ParseEntry gives an ENUM-VAL that has no value option.
                    e->type = kRlShidxNamedValue;
                } else {
                    e->code = v;
                    *hasValue = true;
                }
            } else if (!star) {
                // For ENUM and BITFIELD arguments this is the field where AddPrototypeNumbered
                // puts the number of the definition entry listing the choices.
                e->data.type = LtTypeEnum;
                e->data.value.n32 = v;
                *hasValue = true;
            }
        } else {
            return EntryError(number, o.c_str());
        }
    }
    return 0;
}

// A statement is number, parent number, name, type word and options: "120 3 plastic SHADER pro"
// makes shader 120 under entry 3 with product 4. The entry belongs to this function until Store is
// called, so earlier failures free it here.
LtStatus ParseEntry(const Words &w, bool replace)
{
    LtNat32 number = 0, parent = 0;
    if (!ParseDecimal(w[0], &number))
        return EntryError(0, w[0].c_str());
    // Zero cannot be an entry number, since it means "no parent" and ends child and sibling lists.
    // The upper limit is tested before the number is narrowed to 16 bits below.
    if (number == 0 || number >= kRlShidxMaxTable)
        return EntryError(number, "Table realloc failed");
    if (w.size() < 2 || !ParseDecimal(w[1], &parent) || parent >= kRlShidxMaxTable)
        return EntryError(number, "PID");
    if (w.size() < 3)
        return EntryError(number, "IDENT");
    if (w.size() < 4)
        return EntryError(number, "ARG-TYPE");
    LtNat32 type = 0;
    for (const Keyword &k : kKeywords)
        if (w[3] == k.word) {
            type = k.type;
            break;
        }
    RlShaderIndexEntry *e = type ? RlShaderIndexEntryMake(type) : nullptr;
    if (!e)
        return EntryError(number, "ARG-TYPE/ALLOC");
    e->number = static_cast<uint16_t>(number);
    e->parent = static_cast<uint16_t>(parent);
    e->name = CopyText(w[2].c_str());
    if (!e->name) {
        RlShaderIndexEntryFree(e);
        return kNoMemory;
    }
    // On a definition entry the mark asks ReverseMarkedDefinitions to put its values back into
    // source order once they have been read.
    if (type == kRlShidxShader || type == kRlShidxClass || type == kRlShidxEnumDef)
        e->flags |= kRlShidxMarked;
    bool hasValue = false;
    if (LtStatus status = ApplyOptions(e, w, 4, &hasValue); status & 2) {
        RlShaderIndexEntryFree(e);
        return status;
    }
    const bool needsValue =
        e->type == kRlShidxClass || e->type == kRlShidxEnumArg || e->type == kRlShidxBitfieldArg;
    // A missing value is an error on an enabled entry, a warning on a disabled one and passes
    // silently on an unchecked one. The types are tested after the options, which may have changed
    // them.
    if (needsValue && !hasValue && !(e->flags & kRlShidxUnchecked)) {
        if (!(e->flags & kRlShidxDisabled)) {
            RlShaderIndexEntryFree(e);
            return EntryError(number, "Missing value");
        }
        EntryWarning(number, "Expected value");
    }
    if (e->type == kRlShidxEnumValue && !hasValue)
        e->type = kRlShidxNamedValue;
    bool linked = true;
    // Store has already freed the entry when it fails. A replacement inherited its links and must
    // not go through Link.
    if (LtStatus status = Store(e, replace, &linked); status & 2)
        return status;
    return linked ? Link(e) : 0;
}

// --- Prototypes ------------------------------------------------------------

// The label a prototype or parameter gives for the session's locale, else
// for locale 0; none when it gives none.
char *PrototypeLabel(LtShaderPrototype prototype, RlParameter *parameter)
{
    for (LtNat32 locale : {1u, 0u}) {
        LtData d{};
        // The same data object carries the locale in and the label out, so it is rebuilt on each
        // turn. The status starts as a failure so that a null parameter gives no label.
        d.type = LtTypeNat32;
        d.value.n32 = locale;
        LtStatus status = 2;
        if (parameter)
            status = LiParameterGetArg(parameter, "RLD:locale name", &d, &d);
        // An empty string or an answer of another type counts as no label, and the next locale is
        // tried. The duplicate belongs to the caller, who hands it on to MakeEntry.
        if (status == 0 && d.type == LtTypeString && d.value.str && *d.value.str)
            return RlSessionStringOps()->duplicate(RlSessionStringFromMultiByte(d.value.str));
    }
    (void)prototype;
    return nullptr;
}

// Translates a parameter's database type to an entry type. The default adds 0x100, so 3 becomes
// 0x103, the type of FLOAT. Enumerations, strings, bit fields and the two types that can name a
// class are handled apart.
LtNat32 ArgumentType(RlParameter *p)
{
    LtData type{}, constraint{};
    LiParameterEnquire(p, 1, &type);
    const LtNat32 t = type.value.n32;
    LtNat32 cls = 0;
    // A class is used only when the constraint names exactly one. With none or several, cls stays
    // 0 and types 52 and 62 fall back to the general 0x134 and 0x13E.
    if (LiParameterEnquire(p, 4, &constraint) == 0 && constraint.value.ptr) {
        LtData c{};
        if (LiParamConstraintEnquire(static_cast<RlParamConstraint *>(constraint.value.ptr), 7, &c) == 0 &&
            c.type != LtTypeNull && c.value.arr.count == 1 && c.value.arr.elements)
            cls = *static_cast<const LtNat32 *>(c.value.arr.elements);
    }
    switch (t) {
    case 5:
        return kRlShidxEnumArg;
    case 10:
        return kRlShidxFileName;
    case 39:
        return kRlShidxBitfieldArg;
    case 52:
        // Class 0x50002 gives 0x196, the type of SH-REFL, and each following class the next
        // number.
        if (cls >= 0x50002 && cls <= 0x5000F)
            return 0x194 + (cls - 0x50000);
        return cls == 0x440001 ? 0x1A1 : 0x134;
    case 62:
        // Class 0x8C0002 gives 0x1B4, the type of IF-RADREF, and 0x8C000A gives 0x1BC, that of
        // IF-ENVMP.
        if (cls >= 0x8C0002 && cls <= 0x8C000A)
            return 0x1B2 + (cls - 0x8C0000);
        return 0x13E;
    default:
        return 0x100 + (t & 0xFF);
    }
}

LtStatus MakeEntry(LtNat32 type, LtNat32 number, LtNat32 parent, const char *name, char *label,
                   RlShaderIndexEntry **out)
{
    *out = nullptr;
    RlShaderIndexEntry *e = RlShaderIndexEntryMake(type);
    // This function takes over the label. Until it is attached to an entry it has to be freed
    // here, with the same string operations that made it.
    if (!e || !(e->name = CopyText(name ? name : ""))) {
        RlShaderIndexEntryFree(e);
        if (label)
            RlSessionStringOps()->free(label);
        EntryError(number, "DYNAMIC ARG-TYPE/ALLOC");
        return kNoMemory;
    }
    e->number = static_cast<uint16_t>(number);
    e->parent = static_cast<uint16_t>(parent);
    e->label = label;
    bool linked = true;
    // Without replacement an occupied number is refused, so an entry that was stored is new and
    // has to be linked. Store has freed the entry on failure.
    if (LtStatus status = Store(e, false, &linked); status & 2)
        return status;
    *out = e;
    return Link(e);
}

// The choices of an enumeration or bit-field parameter as a definition
// entry; 0 when the parameter has none.
LtStatus AddDefinition(RlParameter *p, const char *name, LtNat32 type, LtNat32 *counter, LtNat32 *definition)
{
    *definition = 0;
    LtData constraint{};
    if (LiParameterEnquire(p, 4, &constraint) != 0 || !constraint.value.ptr)
        return 0;
    auto *c = static_cast<RlParamConstraint *>(constraint.value.ptr);
    // Bit fields keep their values and labels under constraint queries 11 and 12, enumerations
    // under 9 and 10.
    const bool bits = type == kRlShidxBitfieldArg;
    LtData values{}, labels{};
    if (LiParamConstraintEnquire(c, bits ? 11 : 9, &values) != 0 || !values.value.arr.elements)
        return 0;
    // Labels are read with the same index as values, so a label list shorter than the value list
    // is not used at all.
    const bool labelled = LiParamConstraintEnquire(c, bits ? 12 : 10, &labels) == 0 &&
                          labels.value.arr.elements && labels.value.arr.count >= values.value.arr.count;
    RlShaderIndexState *ix = RlShaderIndex();
    // Without labels there is nothing to tell two definitions of one name apart, so the first
    // enabled one with the parameter's name is shared. A labelled parameter gets a definition of
    // its own, even if the name is already taken.
    if (!labelled) {
        LtNat32 steps = 0;
        for (RlShaderIndexEntry *d = RlShaderIndexFirstEnabled(ix->enumRoot, &steps); d;
             d = RlShaderIndexNextEnabled(d, &steps))
            if (d->type == kRlShidxEnumDef && d->name && std::strcmp(d->name, name) == 0) {
                *definition = d->number;
                return 0;
            }
    }
    RlShaderIndexEntry *d = nullptr;
    // The definition takes the next number and its choices the ones after it: with the counter at
    // 900 and three values, the definition is 900, the choices are 901 to 903 and the counter ends
    // at 904.
    if (LtStatus status = MakeEntry(kRlShidxEnumDef, (*counter)++, 0, name, PrototypeLabel(nullptr, p), &d);
        status & 2)
        return status;
    const LtNat32 n = labelled ? values.value.arr.count : std::min(values.value.arr.count, kMaxMadeLabels);
    for (LtNat32 i = 0; i < n; ++i) {
        const LtNat32 v = static_cast<const LtNat32 *>(values.value.arr.elements)[i];
        char made[32];
        const char *label = labelled ? static_cast<const char *const *>(labels.value.arr.elements)[i] : made;
        // Made labels show the number itself: value 3 of an enumeration becomes "Enum-3", and bit
        // 8 becomes "Bit-00000008".
        if (!labelled)
            std::snprintf(made, sizeof made, bits ? "Bit-%08x" : "Enum-%u", v);
        RlShaderIndexEntry *value = nullptr;
        if (LtStatus status =
                MakeEntry(kRlShidxEnumValue, (*counter)++, d->number, label ? label : "",
                          RlSessionStringOps()->duplicate(RlSessionStringFromMultiByte(label)), &value);
            status & 2)
            return status;
        value->code = v;
    }
    // Link prepended the choices, so the mark is needed for ReverseMarkedDefinitions to restore
    // the parameter's order.
    d->flags |= kRlShidxMarked;
    *definition = d->number;
    return 0;
}

// Reverses a child list (the parser and the prototype adder prepend).
void Reverse(RlShaderIndexEntry *parent)
{
    LtNat32 previous = 0, steps = 0;
    LtNat32 n = parent->firstChild;
    while (RlShaderIndexEntry *e = RlShaderIndexEntryGet(n)) {
        // The next number is read before the link is overwritten, or the rest of the list would be
        // lost. For 13, 12, 11 the entries are turned to point back one by one and the head
        // becomes 11.
        const LtNat32 next = RlShaderIndexNextSibling(e, &steps);
        e->nextSibling = static_cast<uint16_t>(previous);
        previous = n;
        n = next;
        // No proper list has more entries than the table has slots, so a longer walk means a loop
        // and is broken off.
        if (steps > RlShaderIndex()->size)
            break;
    }
    parent->firstChild = static_cast<uint16_t>(previous);
}

// Puts the values of newly added definitions into their original order. Clearing the mark is what
// makes repeated calls harmless: a second reversal would undo the first.
void ReverseMarkedDefinitions()
{
    LtNat32 steps = 0;
    RlShaderIndexState *ix = RlShaderIndex();
    for (RlShaderIndexEntry *d = RlShaderIndexEntryGet(ix->enumRoot); d;
         d = RlShaderIndexEntryGet(RlShaderIndexNextSibling(d, &steps)))
        if (d->flags & kRlShidxMarked) {
            Reverse(d);
            d->flags &= ~kRlShidxMarked;
        }
}

// Builds a shader entry with arguments and definitions from a prototype, taking numbers from
// counter. From 1000 the shader is 1000 and its first argument 1001; if that is an enumeration
// with new choices, its definition is 1002, the choices follow, and the next argument comes after
// them. Entries made before a failure stay in the table, and the caller decides what becomes of
// them.
LtStatus AddPrototypeNumbered(LtShaderPrototype prototype, LtNat32 *counter, LtNat32 *number)
{
    *number = 0;
    LtData cls{}, name{}, parameters{};
    if (!LiShaderPrototypeEnquire || LiShaderPrototypeEnquire(prototype, 0x9B0002, nullptr, &cls) != 0)
        return EntryError(*counter, "Unknown shader-class");
    // The class has to be in the index already; a prototype of an unlisted class is refused before
    // a number is used up.
    RlShaderIndexEntry *classEntry = RlShaderIndexFindClass(cls.value.n32);
    if (!classEntry)
        return EntryError(*counter, "Unknown shader-class");
    if (LiShaderPrototypeEnquire(prototype, 0x9B0001, nullptr, &name) != 0 || !name.value.str)
        return EntryError(*counter, "Unknown shader-type");
    RlShaderIndexEntry *shader = nullptr;
    if (LtStatus status =
            MakeEntry(kRlShidxShader, (*counter)++, classEntry->number, name.value.str, nullptr, &shader);
        status & 2)
        return status;
    shader->product = 5;
    LtStatus status = 0;
    if (LiShaderPrototypeEnquire(prototype, 0x9B0004, nullptr, &parameters) == 0 && parameters.value.ptr) {
        auto *collection = static_cast<RlCollection *>(parameters.value.ptr);
        LtNat32 count = 0;
        LiCollectionGetCount(collection, 0, &count);
        for (LtNat32 i = 0; i < count && !(status & 2); ++i) {
            void *element = nullptr;
            if (LiCollectionGetElement(collection, 0, i, &element) != 0 || !element)
                continue;
            auto *p = static_cast<RlParameter *>(element);
            LtData flags{}, pname{};
            LiParameterEnquire(p, 0, &flags);
            LiParameterEnquire(p, 2, &pname);
            // Parameters with flag 4 and those without a name get no entry and use no number.
            if ((flags.value.n32 & 4) || !pname.value.str)
                continue;
            const LtNat32 type = ArgumentType(p);
            RlShaderIndexEntry *argument = nullptr;
            status |= MakeEntry(type, (*counter)++, shader->number, pname.value.str,
                                PrototypeLabel(prototype, p), &argument);
            // The argument pointer is set only when the entry was made, hence the test of the
            // status first. A parameter without choices keeps definition 0.
            if (!(status & 2) && (type == kRlShidxEnumArg || type == kRlShidxBitfieldArg)) {
                LtNat32 definition = 0;
                status |= AddDefinition(p, pname.value.str, type, counter, &definition);
                argument->data.type = LtTypeEnum;
                argument->data.value.n32 = definition;
            }
        }
    }
    // MakeEntry prepended the arguments, so they are turned back to parameter order. Sorting then
    // places the new shader by label within its class; false leaves argument lists as they are.
    Reverse(shader);
    ReverseMarkedDefinitions();
    RlShaderIndexSortShaders(false);
    *number = shader->number;
    return status;
}

// --- Consistency check -----------------------------------------------------

} // namespace

// Checks a shader entry's arguments against a shader of its prototype;
// false when a type does not match.
bool RlShaderIndexCheckArgs(RlShaderIndexEntry *shaderEntry, LtShader shader, bool reportNew)
{
    RlShaderIndexState *ix = RlShaderIndex();
    LtNat32 cls = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    // When the shader database cannot describe the shader there is nothing to compare, and that
    // counts as a match.
    if (!LiShaderEnquire || LiShaderEnquire(shader, &cls, &name, &count, &names) != 0)
        return true;
    std::vector<bool> seen(count, false);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype ? LiShaderGetShaderPrototype(shader) : nullptr;
    bool ok = true;
    LtNat32 steps = 0;
    for (RlShaderIndexEntry *a = RlShaderIndexFirstEnabled(shaderEntry->firstChild, &steps); a;
         a = RlShaderIndexNextEnabled(a, &steps)) {
        if (!RlShaderIndexIsArgument(a))
            continue;
        // count serves as "not found", since valid positions end at count - 1.
        LtNat32 found = count;
        for (LtNat32 i = 0; i < count; ++i)
            if (names[i] && std::strcmp(names[i], a->name) == 0)
                found = i;
        if (found == count) {
            // An argument the prototype no longer has gives a warning at most and does not fail
            // the check. The "obsolete" option silences even that.
            if (!(a->flags & kRlShidxNoObsoleteWarning))
                RlShaderIndexMessage(2, "Shader \"%s\": (%u): Arg = \"%s\"\n   %s\n", shaderEntry->name,
                                     LtNat32(a->number), a->name, "Obsolete argument");
            continue;
        }
        seen[found] = true;
        RlParameter *p =
            LiShaderArgFindFromName && prototype ? LiShaderArgFindFromName(prototype, a->name) : nullptr;
        // Without a parameter description the type cannot be compared, so only the name has been
        // checked.
        if (!p)
            continue;
        LtData flags{}, type{};
        LiParameterEnquire(p, 0, &flags);
        LiParameterEnquire(p, 1, &type);
        // The shader is marked along with the argument, as the "scale" option does for older
        // sources.
        if (ix->version >= kScaleFromParameters && (flags.value.n32 & 0x10)) {
            a->flags |= kRlShidxScale;
            shaderEntry->flags |= kRlShidxScale;
        }
        // Types need not be identical. An ENUM argument may be 10 or 53 in the database, PRIM may
        // be 11, POINTER may be 55, and a file name may be 10, which ArgumentType itself turns
        // into a file name.
        const LtNat32 want = RlShaderIndexArgumentKitType(a->type), have = type.value.n32;
        const bool accepted = want == have || (a->type == 0x13A && have == 11) ||
                              (a->type == kRlShidxEnumArg && (have == 10 || have == 53)) ||
                              (a->type == 0x10B && have == 55) || (a->type == kRlShidxFileName && have == 10);
        if (!accepted) {
            RlShaderIndexMessage(3, "Shader \"%s\": (%u): Arg = \"%s\"\n   %s\n", shaderEntry->name,
                                 LtNat32(a->number), a->name, "Incorrect type");
            ok = false;
        }
    }
    // Arguments that only the prototype has are warnings. They are not listed for hidden shaders
    // or when the caller does not ask for them.
    if (reportNew && !(shaderEntry->flags & kRlShidxHidden))
        for (LtNat32 i = 0; i < count; ++i)
            if (!seen[i] && names[i])
                RlShaderIndexMessage(2, "Shader \"%s\": (%u): Arg = \"%s\"\n   %s\n", shaderEntry->name,
                                     LtNat32(shaderEntry->number), names[i], "New argument");
    return ok;
}

namespace
{

// Compares the enabled classes with the shader database in both directions: each listed shader
// against its prototype, then each prototype name against the index. Only an argument type
// mismatch makes the answer false.
bool Check()
{
    RlShaderIndexState *ix = RlShaderIndex();
    bool ok = true;
    LtNat32 classSteps = 0;
    for (RlShaderIndexEntry *c = RlShaderIndexFirstEnabled(ix->classRoot, &classSteps); c;
         c = RlShaderIndexNextEnabled(c, &classSteps)) {
        if (c->type != kRlShidxClass)
            continue;
        LtNat32 steps = 0;
        for (RlShaderIndexEntry *s = RlShaderIndexFirstEnabled(c->firstChild, &steps); s;
             s = RlShaderIndexNextEnabled(s, &steps)) {
            if (s->type != kRlShidxShader)
                continue;
            RlShaderIndexEntryLabel(s);
            if (s->flags & kRlShidxUnchecked)
                continue;
            // The addresses of the database functions are tested because they may be absent. A
            // shader is created only when its prototype was found; otherwise the entry is disabled
            // with a warning and the compile can still succeed.
            LtShader shader = LiShaderPrototypeFindFromName &&
                                      LiShaderPrototypeFindFromName(c->code, s->name) && LiShaderCreate
                                  ? LiShaderCreate(c->code, s->name)
                                  : nullptr;
            if (shader) {
                // The call stands before "&& ok" so that it runs even after a mismatch, and one
                // compile reports the problems of all shaders it checks.
                ok = RlShaderIndexCheckArgs(s, shader, true) && ok;
                if (LiShaderDestroy)
                    LiShaderDestroy(shader);
            } else {
                s->flags |= kRlShidxDisabled;
                RlShaderIndexMessage(2, "Shader \"%s\" is uninitialised\n", s->name);
            }
        }
        LtNat32 count = 0;
        const char *const *names = nullptr;
        if (LiShaderGetPrototypes && LiShaderGetPrototypes(c->code, &count, &names) == 0 && names)
            for (LtNat32 i = 0; i < count; ++i)
                if (names[i] && !RlShaderIndexFindShader(c->code, names[i]))
                    RlShaderIndexMessage(2, "Class \"%s\": Shader = \"%s\" -> Undefined\n", c->name,
                                         names[i]);
    }
    return ok;
}

// --- Files -----------------------------------------------------------------

LtStatus ParseFile(bool replace, const Words *first);

// Opens a file and makes it the reader's input. The count and both lists change only after the
// reader has accepted the file; if it refuses, the file is closed here and there is nothing for
// the caller to pop.
LtStatus PushFile(const std::string &path)
{
    if (g_compile->opened >= kMaxSourceFiles)
        return kRefused;
    FILE *file = RlStdioOpen(path.c_str(), 1);
    if (!file)
        return 2;
    if (RlConfigFilePush(file, kReaderOwner) != 0) {
        RlStdioClose(file);
        return kRefused;
    }
    ++g_compile->opened;
    g_compile->files.push_back(file);
    g_compile->paths.push_back(path);
    return 0;
}

// Takes the file from the reader before closing it, so the reader does not keep a closed file as
// its input. Does nothing when no file is open.
void PopFile()
{
    if (g_compile->files.empty())
        return;
    RlConfigFilePop(kReaderOwner);
    RlStdioClose(g_compile->files.back());
    g_compile->files.pop_back();
    g_compile->paths.pop_back();
}

// A file found by name: as given, beside the including file, then through
// the search paths.
bool FindInclude(const std::string &name, std::string *path)
{
    const char *found = nullptr;
    if (!(RlSessionFindFile(name.c_str(), 0x40000405, nullptr, nullptr, &found) & 2)) {
        *path = found ? found : name;
        return true;
    }
    // The including file is the innermost open one, so at least one file must be open. With
    // "lib/a.dat" being read, "b.dat" is tried as "lib/b.dat"; a path without a slash has no such
    // second place.
    const std::string &including = g_compile->paths.back();
    const size_t slash = including.find_last_of("/\\");
    if (slash != std::string::npos) {
        const std::string beside = including.substr(0, slash + 1) + name;
        if (!(RlSessionFindFile(beside.c_str(), 0x40000405, nullptr, nullptr, &found) & 2)) {
            *path = found ? found : beside;
            return true;
        }
    }
    if (!(RlSessionFindFile(name.c_str(), 0x10005, nullptr, nullptr, &found) & 2)) {
        *path = found ? found : name;
        return true;
    }
    return false;
}

// Handles "include", then "opt" and "replace" in either order, then one file name. "opt" forgives
// only a file that is not found; one that is found but cannot be opened or parsed still fails.
LtStatus Include(const Words &w)
{
    bool optional = false, replace = false;
    size_t i = 1;
    for (; i < w.size() && (w[i] == "opt" || w[i] == "replace"); ++i)
        (w[i] == "opt" ? optional : replace) = true;
    if (i >= w.size())
        return EntryError(0, "include <filename>");
    if (i + 1 != w.size())
        return EntryError(0, "TRAILING-GARBAGE");
    std::string path;
    if (!FindInclude(w[i], &path)) {
        if (optional)
            return 0;
        return RlShaderIndexMessage(3, "Could not find include file\"%s\"\n", w[i].c_str());
    }
    RlSessionRemoveLockFile(path.c_str(), nullptr);
    RlShaderIndexMessage(1, "Including \"%s\"\n", path.c_str());
    if (LtStatus status = PushFile(path); status & 2)
        return RlShaderIndexMessage(3, "Could not find include file\"%s\"\n", w[i].c_str()) | status;
    // replace holds for the statements of this file alone: an include inside it has to say
    // "replace" again. The file is popped whether parsing succeeded or not.
    const LtStatus status = ParseFile(replace, nullptr);
    PopFile();
    return status;
}

// Makes entries for a prototype already in the shader database, as in "define 3 plastic SHADER -".
// Numbers come from nextDefined, a counter separate from nextDynamic, which serves prototypes
// added through RlShaderIndexAddPrototype.
LtStatus Define(const Words &w)
{
    RlShaderIndexState *ix = RlShaderIndex();
    LtNat32 classNumber = 0;
    if (w.size() < 2 || !ParseDecimal(w[1], &classNumber))
        return EntryError(0, "define PID");
    if (w.size() < 3)
        return EntryError(0, "IDENT");
    if (w[2].empty())
        return EntryError(0, "define ... IDENT");
    if (w.size() < 4)
        return EntryError(0, "ARG-TYPE");
    if (w[3] != "SHADER")
        return EntryError(0, "define ... ARG-TYPE");
    // The class number must belong to a class entry read earlier that has a nonzero code, because
    // the prototype is looked up by that code and the name.
    RlShaderIndexEntry *c = RlShaderIndexEntryGet(classNumber);
    LtShaderPrototype prototype = c && c->type == kRlShidxClass && c->code && LiShaderPrototypeFindFromName
                                      ? LiShaderPrototypeFindFromName(c->code, w[2].c_str())
                                      : nullptr;
    if (!prototype)
        return EntryError(classNumber, "define ARG-TYPE");
    if (w.size() < 5)
        return EntryError(0, "define ... OPTIONS");
    LtNat32 number = 0;
    if (LtStatus status = AddPrototypeNumbered(prototype, &ix->nextDefined, &number); status & 2)
        return status;
    RlShaderIndexMessage(1, "Created entry %u for \"%s\"\n", number, w[2].c_str());
    return 0;
}

// Runs statements until the file ends or one fails. Statuses without the failure bit do not stop
// it. first, when given, is a line the caller has already read from this file.
LtStatus ParseFile(bool replace, const Words *first)
{
    Words w;
    if (first)
        w = *first;
    // With first given the body runs once on that line; then have becomes false and ReadLine
    // supplies the rest. Without it, reading starts at once.
    for (bool have = first != nullptr; have || ReadLine(w); have = false) {
        LtStatus status = 0;
        if (w[0] == "include")
            status = Include(w);
        else if (w[0] == "define")
            status = Define(w);
        else
            status = ParseEntry(w, replace);
        if (status & 2)
            return status;
    }
    return 0;
}

// The compiled file's name: ".dat" replaced by ".lob", else ".lob" added.
std::string OutputName(const std::string &source)
{
    // The length test asks for a name before the extension: "shaders.dat" gives "shaders.lob",
    // while a bare ".dat" becomes ".dat.lob".
    if (source.size() >= 5 && source.compare(source.size() - 4, 4, ".dat") == 0)
        return source.substr(0, source.size() - 4) + ".lob";
    return source + ".lob";
}

// Fits RlShaderIndexWriteFile to the callback form RlSessionReplaceFile takes; the second argument
// is not needed.
LtStatus WriteIndex(FILE *file, void *)
{
    return RlShaderIndexWriteFile(file);
}

// Reads the IDENT and VERSION lines at the top, then the statements, then puts the lists in order
// and checks them. Header lines may repeat, but after the first statement such a word would be
// read as an entry number and refused.
LtStatus CompileOpened(const std::string &path)
{
    RlShaderIndexState *ix = RlShaderIndex();
    ix->version = 0;
    Words w;
    bool more = ReadLine(w);
    while (more && (w[0] == "IDENT" || w[0] == "VERSION")) {
        if (w.size() < 2)
            return EntryError(0, w[0] == "IDENT" ? "IDENT" : "VERSION");
        if (w[0] == "IDENT") {
            // A repeated IDENT replaces the title, so the earlier one is released first.
            LiDeallocate(ix->title);
            if (!(ix->title = CopyText(w[1].c_str())))
                return kNoMemory;
        } else {
            LtNat32 version = 0;
            if (!ParseNumber(w[1], 16, &version))
                return EntryError(0, "VERSION");
            if (CheckVersion(version) & 2)
                return EntryError(0, "VERSION-CHECK");
        }
        if (w.size() > 2)
            return EntryError(0, "TRAILING-GARBAGE");
        more = ReadLine(w);
    }
    // If more is true, w holds the first line that is not a header and has to be handed on, since
    // the reader has moved past it. A source of header lines alone gives an index without entries.
    if (more)
        if (LtStatus status = ParseFile(false, &w); status & 2)
            return status;
    // Ordering waits until the statements are read, because entries are prepended while parsing
    // and a shader's arguments may come from several files. Option bit 1 skips the comparison with
    // the shader database.
    RlShaderIndexSortShaders(true);
    ReverseMarkedDefinitions();
    if (!(ix->options & 1) && !Check())
        return EntryError(0, "SHADER/ARGS MISMATCH");
    (void)path;
    return 0;
}

} // namespace

void RlShaderIndexSortShaders(bool reverseArguments)
{
    RlShaderIndexState *ix = RlShaderIndex();
    if (!ix)
        return;
    LtNat32 classSteps = 0;
    // The children are gathered first and linked anew after sorting; changing sibling numbers
    // during the walk would lead it astray.
    std::vector<RlShaderIndexEntry *> shaders;
    for (RlShaderIndexEntry *c = RlShaderIndexEntryGet(ix->classRoot); c;
         c = RlShaderIndexEntryGet(RlShaderIndexNextSibling(c, &classSteps))) {
        shaders.clear();
        LtNat32 steps = 0;
        for (RlShaderIndexEntry *s = RlShaderIndexEntryGet(c->firstChild); s;
             s = RlShaderIndexEntryGet(RlShaderIndexNextSibling(s, &steps))) {
            shaders.push_back(s);
            // Reversing alters the shader's child list but not its own sibling number, so the
            // outer walk is not disturbed.
            if (reverseArguments && s->type == kRlShidxShader)
                Reverse(s);
        }
        // An empty class has no first or last child for the steps below.
        if (shaders.empty())
            continue;
        // Labels are asked for before sorting because the comparison reads them directly. One
        // still null sorts as an empty string, ahead of the others.
        for (RlShaderIndexEntry *s : shaders)
            RlShaderIndexEntryLabel(s);
        // The sort is stable, so shaders with equal labels keep the order they had in the list.
        std::stable_sort(shaders.begin(), shaders.end(), [](RlShaderIndexEntry *a, RlShaderIndexEntry *b) {
            return std::strcmp(a->label ? a->label : "", b->label ? b->label : "") < 0;
        });
        c->firstChild = shaders.front()->number;
        for (size_t i = 0; i + 1 < shaders.size(); ++i)
            shaders[i]->nextSibling = shaders[i + 1]->number;
        shaders.back()->nextSibling = 0;
    }
}

LtStatus RlShaderIndexCompile(const char *source)
{
    RlShaderIndexState *ix = RlShaderIndex();
    // A second compile cannot start inside a running one, as both would share g_compile and the
    // index.
    if (!ix || !source || !*source || g_compile)
        return kRefused;
    const char *found = nullptr;
    // The source is looked for before the index is freed, so a misspelt name leaves the present
    // index in place. A failure after that point does not bring the old one back.
    if (LtStatus status = RlSessionFindFile(source, 5, nullptr, nullptr, &found); status & 2) {
        RlShaderIndexMessage(3, "Could not find \"%s\"\n", source);
        return status;
    }
    const std::string path = found ? found : source;
    RlSessionRemoveLockFile(path.c_str(), nullptr);
    RlShaderIndexFree();
    RlShaderIndexMessage(1, "Compiling \"%s\"\n", path.c_str());
    Compile compile;
    g_compile = &compile;
    LtStatus status = PushFile(path);
    if (status & 2)
        RlShaderIndexMessage(3, "Could not find \"%s\"\n", path.c_str());
    else
        status = CompileOpened(path);
    // Includes close their own files, so this normally closes the main source. It must come before
    // g_compile is cleared, because PopFile works through that pointer.
    while (!compile.files.empty())
        PopFile();
    g_compile = nullptr;
    // Gives the index a title when the source had no IDENT line, also after a failed compile.
    if (!ix->title && !(ix->title = CopyText("unknown")))
        status |= kNoMemory;
    if (status & 2) {
        RlShaderIndexMessage(3, "Compilation failed\n");
        return status;
    }
    const std::string output = OutputName(path);
    // The output name is tested before success is announced, so a name that cannot be used ends
    // the compile without the success message.
    if (RlSessionFindFile(output.c_str(), kRlFileMustNotExist, nullptr, nullptr, nullptr) & 2)
        return RlShaderIndexMessage(3, "Could not create \"%s\" - file may already exist\n", output.c_str());
    RlShaderIndexMessage(1, "Compilation succeeded\n");
    status = RlSessionReplaceFile(output.c_str(), WriteIndex, nullptr);
    RlShaderIndexSetFileName(output.c_str());
    return status;
}

// Adds a prototype at run time, numbered from nextDynamic. number may be null; otherwise it is set
// on failure too, to 0 when no shader entry was made.
LtStatus RlShaderIndexAddPrototype(LtShaderPrototype prototype, LtNat32 *number)
{
    RlShaderIndexState *ix = RlShaderIndex();
    LtNat32 made = 0;
    if (!ix || !prototype)
        return kRefused;
    LtStatus status = AddPrototypeNumbered(prototype, &ix->nextDynamic, &made);
    if (number)
        *number = made;
    return status;
}

// Flag 1 adds the prototype, flag 2 disables the entry of the same class and name, and both
// together replace it. Adding alone is refused when an entry exists, disabling alone when none
// does; with both flags a missing old entry is accepted.
LtStatus RlShaderIndexRegisterPrototype(LtShaderPrototype prototype, LtNat32 flags)
{
    RlShaderIndexState *ix = RlShaderIndex();
    if (!ix || !prototype || !LiShaderPrototypeEnquire)
        return kRefused;
    LtData cls{}, name{};
    LiShaderPrototypeEnquire(prototype, 0x9B0002, nullptr, &cls);
    LiShaderPrototypeEnquire(prototype, 0x9B0001, nullptr, &name);
    RlShaderIndexEntry *found =
        name.value.str ? RlShaderIndexFindShader(cls.value.n32, name.value.str) : nullptr;
    const LtNat32 old = found ? found->number : 0;
    LtNat32 made = 0;
    if (flags & 2) {
        if (!found && !(flags & 1))
            return kRefused;
        // The old entry is disabled, not removed, so its number stays taken and the notice below
        // can still refer to it.
        if (found)
            found->flags |= kRlShidxDisabled;
    }
    if (flags & 1) {
        if (found && !(flags & 2))
            return kRefused;
        // Numbers are handed out in sequence, so those from here up to the counter's later value
        // belong to this prototype.
        const LtNat32 first = ix->nextDynamic;
        if (LtStatus status = RlShaderIndexAddPrototype(prototype, &made); status & 2) {
            // A prototype that could not be added leaves nothing behind.
            for (LtNat32 n = first; n < ix->nextDynamic && n < ix->size; ++n) {
                // A number can be used up without leaving an entry, as when MakeEntry runs out of
                // memory, so empty slots are passed over.
                RlShaderIndexEntry *e = ix->table[n];
                if (!e)
                    continue;
                if (RlShaderIndexEntry *parent = RlShaderIndexEntryGet(e->parent);
                    parent && parent->firstChild == n)
                    parent->firstChild = e->nextSibling;
                ix->table[n] = nullptr;
                --ix->count;
                RlShaderIndexEntryFree(e);
            }
            ix->nextDynamic = first;
            return status;
        }
    }
    // The notice carries the prototype, its name, the old entry number and the new one. 0 stands
    // for none: adding gives 0 and the new number, disabling the old number and 0, and replacing
    // an existing entry gives both.
    LtData arguments[4] = {};
    arguments[0].type = LtTypeGenericPtr;
    arguments[0].value.ptr = prototype;
    arguments[1].type = LtTypeString;
    arguments[1].value.str = name.value.str;
    arguments[2].type = LtTypeNat32;
    arguments[2].value.n32 = old;
    arguments[3].type = LtTypeNat32;
    arguments[3].value.n32 = made;
    RlSessionNotify(1, 57, {arguments[0], arguments[1], arguments[2], arguments[3]});
    return 0;
}
