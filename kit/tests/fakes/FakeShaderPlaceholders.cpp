/*
 * Writes a shader prototype as a "ShaderPrototype" archive element and makes a prototype again
 * when such an element is read. All the data travels as attributes: name, class and version
 * directly, the entry codes as one line of text that EntriesText builds and ParseEntries takes
 * apart. The tag has to be registered, with the archive module ready, before elements can be
 * handled. Reading checks types and ranges before the test support makes the prototype, and a
 * shared counter records how many were made.
 */
#include "FakeShaderPlaceholders.h"

#include "LcElementFrame.h"
#include "LcTagAttrValue.h"
#include "LcTagManager.h"
#include "ss_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---- The "ShaderPrototype" element --------------------------------------------

namespace
{

constexpr LtNat32 kPrototypeTag = 0x9B0001;

// Codes 5 for entry 0 kind 1 and 7 for entry 2 kind 3 give "0.1=5,2.3=7"; no codes give an empty
// text. An item has at most 33 characters, so the buffer holds it whole.
std::string EntriesText(LtShaderPrototype p)
{
    std::string text;
    char item[48];
    for (const auto &[key, code] : TestShaderEntryCodes(p)) {
        std::snprintf(item, sizeof item, "%s%u.%u=%u", text.empty() ? "" : ",", key.first, key.second, code);
        text += item;
    }
    return text;
}

// "entry.kind=code" items separated by commas; false for anything else.
bool ParseEntries(const char *text, TestEntryCodes *entries)
{
    const char *c = text;
    while (*c) {
        unsigned long values[3];
        for (int i = 0; i < 3; ++i) {
            // strtoul alone would also accept leading blanks and signs, so the first character
            // must be a digit.
            if (*c < '0' || *c > '9')
                return false;
            char *end = nullptr;
            values[i] = std::strtoul(c, &end, 10);
            if (values[i] > 0xFFFFFFFFul || end == c)
                return false;
            c = end;
            const char expected = i == 0 ? '.' : i == 1 ? '=' : ',';
            // The separators after the first two numbers are stepped over here. The third number
            // leaves the position on its comma or the end.
            if (i < 2 && *c++ != expected)
                return false;
        }
        // Kinds run from 1 to 3 and entries from 0 to 63, with at most 64 codes. A repeated key
        // below that limit replaces the earlier code.
        if (values[1] < 1 || values[1] > 3 || values[0] > 63 || entries->size() >= 64)
            return false;
        (*entries)[{static_cast<LtNat32>(values[0]), static_cast<LtNat32>(values[1])}] =
            static_cast<LtNat32>(values[2]);
        // A comma must be followed by another item, so "0.1=5," is refused.
        if (*c == ',' && *++c == '\0')
            return false;
    }
    return true;
}

LtStatus PrototypeWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *p = static_cast<LtShaderPrototype>(value);
    LtData name{}, cls{}, version{};
    if (!p || LiShaderPrototypeEnquire(p, 0x9B0001, nullptr, &name) != 0 ||
        LiShaderPrototypeEnquire(p, 0x9B0002, nullptr, &cls) != 0 ||
        LiShaderPrototypeEnquire(p, 0x9B0003, nullptr, &version) != 0)
        return 0x20000012;
    // Both texts are held in locals so that they outlive the attribute calls and the writing of
    // the element.
    const std::string kept = name.value.str ? name.value.str : "";
    const std::string entries = EntriesText(p);
    LtData nameValue = RlDataText(kept.c_str()), codes = RlDataText(entries.c_str());
    // Relabelled to the enum type that the tag declares and PrototypeEnd insists on.
    cls.type = LtTypeEnum;
    version.type = LtTypeEnum;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &nameValue, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &cls, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &version, 0);
    status |= RlArchiveAttributeSet(attributes, 4, &codes, 0);
    status |= RlArchiveWriterBeginElement(writer, kPrototypeTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kPrototypeTag);
}

LtStatus PrototypeEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    const LtData *name = RlArchiveElementGetAttribute(element, 1, 1);
    const LtData *cls = RlArchiveElementGetAttribute(element, 2, 1);
    const LtData *version = RlArchiveElementGetAttribute(element, 3, 1);
    const LtData *codes = RlArchiveElementGetAttribute(element, 4, 1);
    TestEntryCodes entries;
    // The entries attribute may be absent, which gives a prototype without codes; present but
    // malformed, it rejects the whole element.
    if (!name || name->type != LtTypeString || !name->value.str || !cls || cls->type != LtTypeEnum ||
        !version || version->type != LtTypeEnum ||
        (codes && (codes->type != LtTypeString || !codes->value.str)) ||
        (codes && !ParseEntries(codes->value.str, &entries)))
        return 2;
    LtShaderPrototype p =
        TestShaderPrototypeMake(cls->value.n32, name->value.str, version->value.n32, entries);
    if (!p)
        return 2;
    ++FakeShaderPrototypesRead();
    return RlArchiveElementReturnValue(element, p);
}

// The test support keeps every prototype it made: a value left over is
// only let go.
void PrototypeLeft(RlArchiveValue *record)
{
    if (record)
        record->value = nullptr;
}

} // namespace

int &FakeShaderPrototypesRead()
{
    // Returned by reference, so a test can reset the count as well as read it.
    static int read = 0;
    return read;
}

LtStatus FakeShaderPrototypeTagRegister()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0x102;
    if (RlArchiveTagFind(kPrototypeTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kPrototypeTag, "ShaderPrototype", nullptr, PrototypeEnd,
                                                 PrototypeWrite, PrototypeLeft, nullptr, nullptr, nullptr);
    if (!tag)
        return 0x20000006;
    LtStatus status = RlArchiveUserTagAddArg(tag, 1, "name", LtTypeString);
    status |= RlArchiveUserTagAddArg(tag, 2, "class", LtTypeEnum);
    status |= RlArchiveUserTagAddArg(tag, 3, "version", LtTypeEnum);
    return status | RlArchiveUserTagAddArg(tag, 4, "entries", LtTypeString);
}
