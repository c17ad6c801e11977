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

namespace
{

struct Argument
{
    std::string name;
    std::string text;
    LtData value{};
};

struct Placeholder
{
    LtNat32 shaderClass = 0, version = 0, slots = 0;
    std::string name;
    std::vector<std::unique_ptr<Argument>> arguments;
    std::vector<const char *> names;
};

// Placeholders by their shader's data block, which the database hands to
// the prototype's destroy entry when the shader goes.
std::map<void *, Placeholder> &Placeholders()
{
    static auto *placeholders = new std::map<void *, Placeholder>;
    return *placeholders;
}

LtStatus DestroyData(void *data)
{
    Placeholders().erase(data);
    return TestShaderDataDestroyed(data);
}

Placeholder *Find(LtShader shader)
{
    if (!shader)
        return nullptr;
    auto it = Placeholders().find(LiShaderGetData(shader));
    return it == Placeholders().end() ? nullptr : &it->second;
}

constexpr LtNat32 kFallbackClass = 0x50001;
constexpr LtNat32 kUnknownVersion = 0x05060300;

} // namespace

LtShader RlShaderUnknownCreate(LtNat32 shaderClass, LtNat32 version, const char *name, LtShader,
                               LtNat32 slots)
{
    // The "unknown" prototype of the class, or of the colour class for a
    // class the database does not hold.
    LtNat32 holder = RlShaderClassName(shaderClass) ? shaderClass : kFallbackClass;
    if (!RlShaderPrototypeExists(holder, "unknown") &&
        !TestShaderDefine(holder, "unknown", kUnknownVersion, {}, {}, {},
                          {{6, reinterpret_cast<LtFunc>(DestroyData)}}))
        return nullptr;
    LtShader shader = LiShaderCreate(holder, "unknown");
    void *data = shader ? LiShaderGetData(shader) : nullptr;
    if (!data) {
        LiShaderDestroy(shader);
        return nullptr;
    }
    Placeholder &p = Placeholders()[data];
    p = Placeholder{};
    p.shaderClass = shaderClass;
    p.version = version;
    p.name = name ? name : "";
    p.slots = slots;
    return shader;
}

LtStatus RlShaderUnknownGetArg(LtShader shader, const char *name, LtData *value)
{
    Placeholder *p = Find(shader);
    if (!p || !name || !value)
        return 2;
    for (const auto &a : p->arguments)
        if (a->name == name) {
            *value = a->value;
            return 0;
        }
    return 2;
}

LtStatus RlShaderUnknownSetArg(LtShader shader, const char *name, const LtData *value)
{
    Placeholder *p = Find(shader);
    if (!p || !name || !value)
        return 2;
    Argument *slot = nullptr;
    for (const auto &a : p->arguments)
        if (a->name == name)
            slot = a.get();
    if (!slot) {
        if (p->arguments.size() >= p->slots)
            return 2;
        p->arguments.push_back(std::make_unique<Argument>());
        slot = p->arguments.back().get();
        slot->name = name;
    }
    // Texts are kept here; other values as they are.
    slot->value = *value;
    if (value->type == LtTypeString) {
        slot->text = value->value.str ? value->value.str : "";
        slot->value.value.str = slot->text.c_str();
    }
    return 0;
}

LtStatus RlShaderUnknownGetInfo(LtShader shader, LtNat32 *shaderClass, LtNat32 *version, const char **name,
                                LtNat32 *count, const char *const **names)
{
    Placeholder *p = Find(shader);
    if (!p)
        return 2;
    p->names.clear();
    for (const auto &a : p->arguments)
        p->names.push_back(a->name.c_str());
    *shaderClass = p->shaderClass;
    *version = p->version;
    *name = p->name.c_str();
    *count = static_cast<LtNat32>(p->names.size());
    *names = p->names.data();
    return 0;
}

// ---- The "ShaderPrototype" element --------------------------------------------

namespace
{

constexpr LtNat32 kPrototypeTag = 0x9B0001;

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
            if (*c < '0' || *c > '9')
                return false;
            char *end = nullptr;
            values[i] = std::strtoul(c, &end, 10);
            if (values[i] > 0xFFFFFFFFul || end == c)
                return false;
            c = end;
            const char expected = i == 0 ? '.' : i == 1 ? '=' : ',';
            if (i < 2 && *c++ != expected)
                return false;
        }
        if (values[1] < 1 || values[1] > 3 || values[0] > 63 || entries->size() >= 64)
            return false;
        (*entries)[{static_cast<LtNat32>(values[0]), static_cast<LtNat32>(values[1])}] =
            static_cast<LtNat32>(values[2]);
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
    const std::string kept = name.value.str ? name.value.str : "";
    const std::string entries = EntriesText(p);
    LtData nameValue = RlDataText(kept.c_str()), codes = RlDataText(entries.c_str());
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
