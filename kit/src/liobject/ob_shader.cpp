// The shader and material codecs. A shader is stored as its prototype's
// version, class and name and the arguments that differ from their
// defaults; a shader of a prototype this side lacks, or one newer than it
// knows, is read as an "unknown" placeholder that keeps every argument and
// writes back as it was read. A material is its four shaders and its
// texture space, each a shared shader stored once per stream.
#include "LcTagIntShader.h"
#include "ob_vars.h"

#include <cmath>
#include <cstring>
#include <string>

// The shader database's argument enquiries: 0x9B0001 the kind of the
// argument's range (1 for one range), 0x9B0002 the range's base type,
// 0x9B0004 its two presence flags, 0x9B0005 its lower and upper bound.
LI_EXPORT LtStatus LiShaderParameterEnquire(LtShader shader, const char *name, LtNat32 enquiry, LtData *out)
    __attribute__((weak));

namespace
{

constexpr LtNat32 kShader = 30, kMaterial = 31, kShaderList = 34, kSharedShader = kShader | kObjectPointer;
constexpr LtNat32 kFirstVersion = 0x05060300, kLastVersion = 0x07040300;
constexpr LtNat32 kName = 0x9B0001, kClass = 0x9B0002, kVersion = 0x9B0003, kParameters = 0x9B0004;
// Stored versions of the shader type from which the bare-value form is used.
constexpr LtNat32 kMaskForm = 3;

RlObjectType *ShaderType()
{
    return RlObjectTypeFind(kShader);
}

LtStatus Enquire(LtShaderPrototype prototype, LtNat32 what, LtData &value)
{
    value = {};
    if (!LiShaderPrototypeEnquire || !prototype)
        return 2;
    return LiShaderPrototypeEnquire(prototype, what, nullptr, &value);
}

LtData Enum(LtNat32 word)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = word;
    return d;
}

LtStatus WriteWord(LtNat32 word, RlObjectStream *s)
{
    return RlObjectWrite(ShaderType(), 2, &word, s);
}

LtStatus WriteText(const char *text, RlObjectStream *s)
{
    return RlObjectWrite(ShaderType(), 6, &text, s);
}

// A typed value whose kind-11 value is stored as the word given, not as a
// marshal number: the reader learns from it what object follows.
LtStatus WritePointerWord(LtNat32 word, RlObjectStream *s)
{
    LtData typed{};
    typed.type = LtTypeGenericPtr;
    typed.value.ptr = reinterpret_cast<void *>(static_cast<uintptr_t>(word));
    bool raw = s->rawPointers;
    s->rawPointers = true;
    LtStatus status = RlObjectWrite(ShaderType(), 25, &typed, s);
    s->rawPointers = raw;
    return status;
}

// The shader bound to a colour argument is held by the prototype's shader
// argument of the colour's name followed by " shader"; it is stored after
// the colour when bit 2 of control 0x70000A asks for it, never on its own.
std::string BoundShaderArgument(const char *colour)
{
    return std::string(colour) + " shader";
}

// The argument's kit type, asked without a diagnostic for a missing one; 0
// when the shader has no such argument.
LtNat32 ArgumentType(LtShader shader, const char *name)
{
    LtData type{};
    if (!shader || !LiShaderParameterEnquire || LiShaderParameterEnquire(shader, name, 0x9B0000, &type) != 0)
        return 0;
    return type.value.n32;
}

bool IsBoundShaderArgument(LtShader shader, const char *name)
{
    static constexpr char kSuffix[] = " shader";
    const size_t length = std::strlen(name), suffix = sizeof kSuffix - 1;
    if (length <= suffix || std::strcmp(name + length - suffix, kSuffix) != 0)
        return false;
    return ArgumentType(shader, name) == LtTypeShader &&
           ArgumentType(shader, std::string(name, length - suffix).c_str()) == LtTypeColour;
}

// The colour's bound shader as a typed value of kind 52 (its value none
// for a placeholder or a colour without one).
LtData BoundShader(LtShader shader, bool placeholder, const char *colour)
{
    LtData bound{};
    const std::string held = BoundShaderArgument(colour);
    if (!placeholder && ArgumentType(shader, colour) == LtTypeColour &&
        ArgumentType(shader, held.c_str()) == LtTypeShader && LiShaderGetArg &&
        LiShaderGetArg(shader, held.c_str(), &bound) == 0 && bound.type == LtTypeShader)
        return bound;
    bound = {};
    bound.type = LtTypeShader;
    return bound;
}

// One argument: its name and its value, with what a pointer argument holds
// after it.
LtStatus WriteArgument(LtShader shader, bool placeholder, const char *prototype, const char *name,
                       const LtData &value, RlObjectStream *s)
{
    LtStatus status = WriteText(name, s);
    RlObjectType *outer = ShaderType();
    if (value.type == LtTypeColour && RlObjectState().shaderBits & 2) {
        LtData copy = value, bound = BoundShader(shader, placeholder, name);
        status |= RlObjectWrite(outer, 25, &copy, s);
        return status | RlObjectWrite(outer, 25, &bound, s);
    }
    if (value.type == LtTypeString && value.value.str) {
        // Paths are stored with forward slashes.
        std::string text = value.value.str;
        for (char &c : text)
            if (c == '\\')
                c = '/';
        LtData copy = value;
        copy.value.str = text.c_str();
        return status | RlObjectWrite(outer, 25, &copy, s);
    }
    if (value.type != LtTypeGenericPtr) {
        LtData copy = value;
        return status | RlObjectWrite(outer, 25, &copy, s);
    }
    void *object = value.value.ptr;
    const bool goniometric = std::strcmp(prototype, "goniometric") == 0;
    if (std::strcmp(prototype, "decal") == 0) {
        void *shared = RlObjectState().shaderBits & 1 ? object : nullptr;
        return status | WritePointerWord(0, s) | RlObjectWrite(outer, kSharedShader, &shared, s);
    }
    if (std::strcmp(name, "image") == 0)
        return status | WritePointerWord(0, s) | RlObjectWrite(outer, 37 | kObjectPointer, &object, s);
    if (std::strcmp(name, "primitive") == 0)
        return status | WritePointerWord(0, s) |
               RlObjectWrite(outer, 0x20001 | kObjectPointer | kObjectCompressed, &object, s);
    LtNat32 code = std::strcmp(name, "time") == 0                  ? 0x5000A
                   : std::strcmp(name, "sky type") == 0            ? 0x5000B
                   : goniometric && std::strcmp(name, "data") == 0 ? 0x5000C
                                                                   : 0;
    status |= WritePointerWord(code, s);
    if (code)
        status |= RlObjectWrite(outer, code | kObjectPointer, &object, s);
    return status;
}

// The shader's fields: placeholders from what they kept, other shaders from
// their prototype and the arguments that differ from their defaults.
LtStatus WriteFields(LtShaderPrototype prototype, LtShader shader, RlObjectStream *s)
{
    LtData nameRecord;
    if (Enquire(prototype, kName, nameRecord) != 0 || !nameRecord.value.str)
        return 0x20000002;
    LtStatus status = 0;
    LtNat32 shaderClass = 0, version = 0;
    const char *name = nullptr;
    std::vector<std::pair<const char *, LtData>> arguments;
    const bool placeholder = std::strcmp(nameRecord.value.str, "unknown") == 0;
    if (placeholder) {
        LtNat32 count = 0;
        const char *const *names = nullptr;
        if (!RlShaderUnknownGetInfo || !RlShaderUnknownGetArg ||
            RlShaderUnknownGetInfo(shader, &shaderClass, &version, &name, &count, &names) != 0)
            return 2;
        for (LtNat32 i = 0; i < count; ++i) {
            LtData value{};
            if (names[i] && RlShaderUnknownGetArg(shader, names[i], &value) == 0)
                arguments.emplace_back(names[i], value);
        }
    } else {
        LtData d;
        status |= Enquire(prototype, kClass, d);
        shaderClass = d.value.n32;
        status |= Enquire(prototype, kVersion, d);
        version = d.value.n32;
        name = nameRecord.value.str;
        status |= Enquire(prototype, kParameters, d);
        auto *parameters = static_cast<RlCollection *>(d.value.ptr);
        LtNat32 count = 0;
        if (parameters)
            status |= LiCollectionGetCount(parameters, 2, &count);
        for (LtNat32 i = 0; i < count; ++i) {
            void *element = nullptr;
            LiCollectionGetElement(parameters, 2, i, &element);
            auto *parameter = static_cast<RlParameter *>(element);
            LtData parameterName{}, value{};
            if (!parameter || LiParameterEnquire(parameter, 2, &parameterName) != 0 ||
                !parameterName.value.str)
                continue;
            // A colour at its default is still stored when it carries a
            // bound shader to be written after it.
            const char *argument = parameterName.value.str;
            if (!LcTagIntShader::ArgNeedsWriting(shader, parameter, argument) &&
                !(RlObjectState().shaderBits & 2 && BoundShader(shader, false, argument).value.ptr))
                continue;
            if (IsBoundShaderArgument(shader, argument))
                continue;
            if (LiShaderGetArg && LiShaderGetArg(shader, parameterName.value.str, &value) == 0)
                arguments.emplace_back(parameterName.value.str, value);
        }
    }
    if (status & 2)
        return status;
    if (ShaderType()->version >= 2)
        status |= WriteWord(version, s);
    status |=
        WriteWord(shaderClass, s) | WriteText(name, s) | WriteWord(static_cast<LtNat32>(arguments.size()), s);
    for (const auto &[argument, value] : arguments) {
        if (status & 2)
            break;
        status |= WriteArgument(placeholder ? nullptr : shader, placeholder, name, argument, value, s);
    }
    return status;
}

LtStatus WriteNoShader(RlObjectStream *s)
{
    LtStatus status = 0;
    if (ShaderType()->version >= 2)
        status |= WriteWord(kFirstVersion, s);
    return status | WriteWord(0, s);
}

LtStatus WriteShader(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto shader = static_cast<LtShader>(object);
    if (!shader)
        return WriteNoShader(s);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype ? LiShaderGetShaderPrototype(shader) : nullptr;
    LtData setting;
    if (!prototype || Enquire(prototype, kVersion, setting) != 0)
        return 0x20000002;
    const LtNat32 write = s->writeVersion & ~0xFFFu;
    if (write >= (setting.value.n32 & ~0xFFFu))
        return WriteFields(prototype, shader, s);
    // Written for an older reader: as a copy under the write version when
    // the prototype's history reaches back that far, else as its class's
    // default shader under the first version (or as no shader).
    LtNat32 earliest = 0;
    if (LtStatus status = LcTagIntShader::EarliestVersion(prototype, &earliest))
        return status;
    LtShader other = nullptr;
    LtShaderPrototype otherPrototype = prototype;
    LtNat32 version;
    LtData restore = setting;
    if (write >= (earliest & ~0xFFFu) || earliest == kFirstVersion) {
        other = LiShaderCopy ? LiShaderCopy(shader) : nullptr;
        if (!other)
            return 0x20000006;
        version = write >= (earliest & ~0xFFFu) ? s->writeVersion : kFirstVersion;
    } else {
        if (LtStatus status = LcTagIntShader::DefaultShaderFor(shader, prototype, &other, &otherPrototype))
            return status;
        if (!other || !otherPrototype) {
            if (other && LiShaderDestroy)
                LiShaderDestroy(other);
            return WriteNoShader(s);
        }
        Enquire(otherPrototype, kVersion, restore);
        version = kFirstVersion;
    }
    LtData override = Enum(version);
    LtStatus status =
        LiShaderPrototypeOverride ? LiShaderPrototypeOverride(otherPrototype, kVersion, &override) : 2;
    if (status == 0) {
        status = WriteFields(otherPrototype, other, s);
        LiShaderPrototypeOverride(otherPrototype, kVersion, &restore);
    }
    if (LiShaderDestroy)
        LiShaderDestroy(other);
    return status;
}

// What a pointer argument's typed value is followed by, read as the writer
// put it; the value becomes the object read.
LtStatus ReadPointerArgument(const char *prototype, const char *name, LtData &value, RlObjectStream *s)
{
    RlObjectType *outer = ShaderType();
    auto word = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value.value.ptr));
    value.value.ptr = nullptr;
    LtNat32 code = 0;
    if (std::strcmp(prototype, "decal") == 0)
        code = kSharedShader;
    else if (std::strcmp(name, "image") == 0)
        code = 37 | kObjectPointer;
    else if (std::strcmp(name, "primitive") == 0)
        code = 0x20001 | kObjectPointer;
    else if (word >= 0x5000A && word <= 0x5000C)
        code = word | kObjectPointer;
    if (!code)
        return 0;
    return RlObjectRead(outer, code, &value.value.ptr, s);
}

// A bare value of the kit type: scalars and strings as their types' codecs
// store them, colours, vectors and points as three reals, bounds as six.
LtStatus ReadBare(LtNat32 type, LtData &value, RlObjectStream *s)
{
    value = {};
    value.type = type;
    auto reals = [&](int n) {
        LtStatus status = 0;
        for (int i = 0; i < n && !(status & 2); ++i)
            status |= RlObjectReadAs(4, &value.value.v[i], s);
        return status;
    };
    switch (type) {
    case 1:
    case 6:
    case 39:
        return RlObjectReadAs(1, &value.value, s);
    case 2:
    case 5:
        return RlObjectReadAs(2, &value.value, s);
    case 3:
        return RlObjectReadAs(4, &value.value, s);
    case 4:
        return RlObjectReadAs(5, &value.value, s);
    case 7:
    case 8:
    case 9:
        return reals(3);
    case 10:
        return RlObjectReadAs(6, &value.value.str, s);
    case 44:
        return reals(6);
    default:
        return 2;
    }
}

void FreeText(char *text);
void FreeShader(void *shader);

// A real read for a bounded argument that lies within rounding of a bound
// is moved onto it, so that a value a writer rounded off its bound reads as
// the bound instead of being refused by the argument's range.
void SnapToBounds(LtShader shader, const char *name, LtData &value)
{
    if (!LiShaderParameterEnquire || value.type != LtTypeFloat || !std::isfinite(value.value.d))
        return;
    LtData kind{}, base{}, present{}, bounds{};
    if (LiShaderParameterEnquire(shader, name, 0x9B0001, &kind) != 0 || kind.value.n32 != 1 ||
        LiShaderParameterEnquire(shader, name, 0x9B0002, &base) != 0 || base.value.n32 == LtTypeInt32 ||
        base.value.n32 == LtTypeNat32 || LiShaderParameterEnquire(shader, name, 0x9B0004, &present) != 0 ||
        !present.value.ptr || LiShaderParameterEnquire(shader, name, 0x9B0005, &bounds) != 0 ||
        !bounds.value.ptr)
        return;
    const auto *on = static_cast<const LtBoolean *>(present.value.ptr);
    const auto *limit = static_cast<const double *>(bounds.value.ptr);
    const double v = value.value.d;
    for (int i = 0; i < 2; ++i)
        if (on[i] && std::fabs(v - limit[i]) <= (std::fabs(limit[i]) + std::fabs(v) + 1) * 0.000001) {
            value.value.d = limit[i];
            return;
        }
}

// The form of later writers: a mask word, then for the prototype's first
// count arguments (those never stored passed over) a bare value wherever
// the argument's mask bit is clear. A failing argument ends the read.
LtStatus ReadMaskForm(LtShaderPrototype prototype, LtShader shader, const char *prototypeName, LtNat32 count,
                      RlObjectStream *s)
{
    LtNat32 mask = 0;
    LtStatus status = RlObjectRead(ShaderType(), 2, &mask, s);
    if (status & 2)
        return status;
    LtData d;
    if (Enquire(prototype, kParameters, d) != 0 || !d.value.ptr)
        return status | kObjectSkipped;
    auto *parameters = static_cast<RlCollection *>(d.value.ptr);
    LtNat32 listed = 0, bit = 0;
    LiCollectionGetCount(parameters, 2, &listed);
    for (LtNat32 i = 0; i < count && i < listed; ++i) {
        void *element = nullptr;
        LiCollectionGetElement(parameters, 2, i, &element);
        auto *parameter = static_cast<RlParameter *>(element);
        LtData flags{}, type{}, name{};
        if (!parameter || LiParameterEnquire(parameter, 0, &flags) != 0 ||
            LiParameterEnquire(parameter, 1, &type) != 0 || LiParameterEnquire(parameter, 2, &name) != 0)
            return status | 2 | kObjectSkipped;
        if (flags.value.n32 & 4)
            continue;
        if (bit >= 32)
            return status | 2 | kObjectSkipped;
        bool stored = !(mask & (1u << bit++));
        if (!stored)
            continue;
        LtData value{};
        LtStatus step = 0;
        if (type.value.n32 == LtTypeGenericPtr) {
            value.type = LtTypeGenericPtr;
            step = ReadPointerArgument(prototypeName, name.value.str ? name.value.str : "", value, s);
        } else {
            step = ReadBare(type.value.n32, value, s);
        }
        if (!(step & 2) && name.value.str)
            step |= LiShaderSetArg ? LiShaderSetArg(shader, name.value.str, &value) : 2;
        if (value.type == LtTypeString)
            FreeText(const_cast<char *>(value.value.str));
        if (step & 2)
            return status | step | kObjectSkipped;
    }
    return status;
}

void FreeText(char *text)
{
    RlObjectType *t = RlObjectTypeFind(6);
    if (text && t && t->deallocator)
        t->deallocator(text);
}

LtStatus ReadShader(LtNat32, LtNat32, void *target, LtNat32 storedVersion, RlObjectStream *s)
{
    RlObjectType *outer = ShaderType();
    LtShader none = nullptr;
    std::memcpy(target, &none, sizeof none);
    LtNat32 version = kFirstVersion, shaderClass = 0, count = 0;
    LtStatus status = 0;
    if (storedVersion >= 2)
        status |= RlObjectRead(outer, 2, &version, s);
    if (!(status & 2))
        status |= RlObjectRead(outer, 2, &shaderClass, s);
    if ((status & 2) || shaderClass == 0)
        return status;
    char *name = nullptr;
    status |= RlObjectRead(outer, 6, &name, s);
    if (status & 2) {
        FreeText(name);
        return status;
    }
    if (!name)
        return 0x20000002;
    status |= RlObjectRead(outer, 2, &count, s);
    // Each argument takes at least its two code words.
    if ((status & 2) || uint64_t{count} * 8 > RlObjectStreamRemaining(s)) {
        FreeText(name);
        return status | 2;
    }
    LtShaderPrototype prototype =
        LiShaderPrototypeFindFromName ? LiShaderPrototypeFindFromName(shaderClass, name) : nullptr;
    LtData restore{};
    if (prototype) {
        Enquire(prototype, kVersion, restore);
        LtData stored = Enum(version);
        LiShaderPrototypeOverride(prototype, kVersion, &stored);
    }
    LtShader shader = nullptr;
    bool placeholder = false;
    if (prototype && version <= kLastVersion && LiShaderCreate)
        shader = LiShaderCreate(shaderClass, name);
    if (!shader && ((prototype && version > kLastVersion) || RlObjectState().substituteUnknown) &&
        RlShaderUnknownCreate) {
        shader = RlShaderUnknownCreate(shaderClass, version, name, nullptr, count);
        placeholder = shader != nullptr;
    }
    if (!shader) {
        if (prototype)
            LiShaderPrototypeOverride(prototype, kVersion, &restore);
        FreeText(name);
        return 0x20000002;
    }
    LtStatus last = 0;
    bool skippedArgument = false;
    if (storedVersion >= kMaskForm) {
        last = placeholder ? kObjectSkipped : ReadMaskForm(prototype, shader, name, count, s);
    } else {
        for (LtNat32 i = 0; i < count; ++i) {
            char *argument = nullptr;
            LtData value{};
            LtStatus step = RlObjectRead(outer, 6, &argument, s);
            if (!(step & 2))
                step |= RlObjectRead(outer, 25, &value, s);
            if (!(step & 2) && value.type == LtTypeGenericPtr)
                step |= ReadPointerArgument(name, argument ? argument : "", value, s);
            LtData bound{};
            if (!(step & 2) && value.type == LtTypeColour && RlObjectState().shaderBits & 2)
                step |= RlObjectRead(outer, 25, &bound, s);
            if (bound.type == LtTypeShader && bound.value.ptr) {
                // The shader takes the bound shader with the reference the
                // read gave; one it cannot take goes.
                LtStatus set = 2;
                if (!(step & 2) && !placeholder && argument && LiShaderSetArg)
                    set = LiShaderSetArg(shader, BoundShaderArgument(argument).c_str(), &bound);
                if (set & 2)
                    FreeShader(bound.value.ptr);
                skippedArgument |= (set & 2) != 0;
            } else if (bound.type == LtTypeString) {
                FreeText(const_cast<char *>(bound.value.str));
            }
            if (step & 2) {
                // The stream cannot be followed past a damaged argument.
                FreeText(argument);
                if (value.type == LtTypeString)
                    FreeText(const_cast<char *>(value.value.str));
                last = step;
                break;
            }
            skippedArgument |= step == kObjectSkipped;
            // An argument the shader does not take is left unset and reading
            // goes on; the shader is still read, with the skip reported.
            if (argument && value.type != LtTypeFunc) {
                if (!placeholder)
                    SnapToBounds(shader, argument, value);
                LtStatus set = placeholder ? RlShaderUnknownSetArg(shader, argument, &value)
                                           : (LiShaderSetArg ? LiShaderSetArg(shader, argument, &value) : 2);
                skippedArgument |= (set & 2) != 0;
            }
            FreeText(argument);
            if (value.type == LtTypeString)
                FreeText(const_cast<char *>(value.value.str));
        }
    }
    if (prototype)
        LiShaderPrototypeOverride(prototype, kVersion, &restore);
    FreeText(name);
    if (last & 2) {
        if (LiShaderDestroy)
            LiShaderDestroy(shader);
        return last;
    }
    std::memcpy(target, &shader, sizeof shader);
    return last | (skippedArgument ? kObjectSkipped : 0);
}

void *ReferenceShader(void *shader)
{
    if (LiShaderIncrementReferenceCount && shader)
        LiShaderIncrementReferenceCount(static_cast<LtShader>(shader));
    return shader;
}

void FreeShader(void *shader)
{
    if (LiShaderDestroy && shader)
        LiShaderDestroy(static_cast<LtShader>(shader));
}

// Materials: the shaders of classes 0x50001 to 0x50004, then the texture
// space.
LtStatus WriteMaterial(void *object, RlObjectStream *s)
{
    auto material = static_cast<LtMaterial>(object);
    if (!material || !LiMaterialGetShader)
        return 2;
    RlObjectType *outer = RlObjectTypeFind(kMaterial);
    LtStatus status = 0;
    for (LtNat32 c = 0x50001; c <= 0x50004 && !(status & 2); ++c) {
        LtShader shader = LiMaterialGetShader(material, c);
        status |= RlObjectWrite(outer, kSharedShader, &shader, s);
    }
    if (outer->version >= 2 && !(status & 2)) {
        LtShader space = LiMaterialGetTextureSpace ? LiMaterialGetTextureSpace(material) : nullptr;
        status |= RlObjectWrite(outer, kSharedShader, &space, s);
    }
    return status;
}

LtStatus ReadMaterialBody(LtNat32, LtNat32, void *target, LtNat32 storedVersion, RlObjectStream *s)
{
    auto material = static_cast<LtMaterial>(target);
    if (!material || !LiMaterialSetShader)
        return 2;
    RlObjectType *outer = RlObjectTypeFind(kMaterial);
    LtStatus status = 0;
    const int slots = storedVersion >= 2 ? 5 : 4;
    for (int i = 0; i < slots && !(status & 2); ++i) {
        LtShader shader = nullptr;
        status |= RlObjectRead(outer, kSharedShader, &shader, s);
        if (!shader)
            continue;
        // The material keeps its own reference; the reader's goes.
        status |= LiMaterialSetShader(material, shader) & ~kObjectSkipped;
        FreeShader(shader);
    }
    return status;
}

void *AllocateMaterial(LtNat32)
{
    return LiMaterialCreate ? LiMaterialCreate() : nullptr;
}

void FreeMaterial(void *material)
{
    if (LiMaterialDestroy && material)
        LiMaterialDestroy(static_cast<LtMaterial>(material));
}

// Shader lists: the number of entries that hold a shader, then each such
// shader by value.
LtStatus WriteShaderList(void *object, RlObjectStream *s)
{
    // Like a string, the list is written from the place that holds it.
    LtShaderReference *list = nullptr;
    std::memcpy(&list, object, sizeof list);
    std::vector<LtShader> shaders;
    for (LtShaderReference *node = list; node;) {
        if (node->shader)
            shaders.push_back(node->shader);
        node = node->next;
        if (node == list)
            break;
    }
    RlObjectType *outer = RlObjectTypeFind(kShaderList);
    auto count = static_cast<LtNat32>(shaders.size());
    LtStatus status = RlObjectWrite(outer, 2, &count, s);
    for (LtShader shader : shaders)
        if (!(status & 2))
            status |= RlObjectWrite(outer, kShader, shader, s);
    return status;
}

LtStatus ReadShaderList(void *target, RlObjectStream *s)
{
    LtShaderReference *list = nullptr;
    std::memcpy(target, &list, sizeof list);
    if (!LiShaderReferenceCreate || !LiShaderReferenceAppend)
        return 2;
    RlObjectType *outer = RlObjectTypeFind(kShaderList);
    LtNat32 count = 0;
    LtStatus status = RlObjectRead(outer, 2, &count, s);
    // Each shader takes at least its code, length and class words.
    if ((status & 2) || uint64_t{count} * 12 > RlObjectStreamRemaining(s))
        return status | 2;
    for (LtNat32 i = 0; i < count && !(status & 2); ++i) {
        LtShader shader = nullptr;
        status |= RlObjectRead(outer, kShader, &shader, s) & ~kObjectSkipped;
        if (shader)
            list = LiShaderReferenceAppend(list, LiShaderReferenceCreate(shader));
    }
    std::memcpy(target, &list, sizeof list);
    return status;
}

} // namespace

void RlObjectShaderCodecTypes(std::vector<RlObjectCodecType> &types)
{
    types.push_back({kShader, 2, 8, 0, 4, nullptr, nullptr, WriteShader, ReadShader, nullptr, FreeShader,
                     ReferenceShader});
    types.push_back({kShaderList, 1, 0, 0, 0, WriteShaderList, ReadShaderList, nullptr, nullptr, nullptr,
                     nullptr, nullptr});
    types.push_back({kMaterial, 2, 8, 0, 0, WriteMaterial, nullptr, nullptr, ReadMaterialBody,
                     AllocateMaterial, FreeMaterial, nullptr});
}
