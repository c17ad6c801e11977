/*
 * Turns shaders, materials and shader arguments into archive elements and back. A shader's reading
 * state is allocated when its element begins and kept in the element's userWord; an argument
 * element finds it through its parent, so arguments must be read between the shader's begin and
 * end. The end hands the finished shader up, and a material gathers the shaders read as its
 * children. Writing goes from material to shader to argument, and an argument holding an object
 * writes it as a child element. Both directions override the version on a prototype for a while,
 * which ReadEnd and WriteForVersion then put back.
 */
#include "LcTagIntShader.h"
#include "LcElementFrame.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "LcWriter.h"
#include "lisesman.h"
#include "sn_strng.h"
#include "ss_state.h"

#include <cstring>

namespace
{

// Settings asked of a prototype through Enquire. kVersion is also the one that is overridden while
// a shader is read or written.
constexpr LtNat32 kName = 0x9B0001, kClass = 0x9B0002, kVersion = 0x9B0003, kParameters = 0x9B0004,
                  kHistory = 0x9B0006;
// Argument types whose value is an object, so they travel as child elements and not in the "value"
// attribute.
constexpr LtNat32 kShaderType = 52, kPointerType = 11;
constexpr LtNat32 kPrimTag = 0x20001, kPrimContentsControl = 0x2000C;

// The primitive properties a primitive argument is written with.
constexpr LtNat32 kPrimProperties[39] = {266,  262,  267,  271,  272,  291,  330,  292,  273, 274,
                                         275,  276,  277,  278,  279,  280,  281,  282,  283, 284,
                                         285,  288,  289,  290,  301,  302,  295,  296,  516, 514,
                                         1026, 1025, 1030, 1034, 1028, 1029, 1031, 1032, 1033};

// One argument read for a placeholder shader, kept until the shader ends.
struct PendingArg
{
    char *name;
    LtData value;
    PendingArg *next;
};

// What a "Shader" element keeps while it is read.
struct ShaderRead
{
    // Null when no class of that name is found. When it is set, savedVersion holds the version to
    // put back on it in ReadEnd.
    LtShaderPrototype prototype;
    // Null for a placeholder until ReadEnd makes it. FreeRead does not destroy it, so each path
    // must hand it on or destroy it first.
    LtShader shader;
    LtData savedVersion;
    // A placeholder is made when the element ends, with one slot per
    // argument read, so none of its arguments is lost.
    bool placeholder;
    LtNat32 shaderClass, version;
    // Own copy of the shader's name, made only for a placeholder, because ReadEnd needs it to
    // create the shader.
    char *name;
    // Singly linked list in reading order. last points at the link to fill next, at first the
    // pending field of this same record, so the record must not be moved or copied once set up.
    PendingArg *pending, **last;
    LtNat32 pendingCount;
};

// Clears the value before asking, so callers may pass an uninitialised record and read zeros after
// a failure. Returns 2 when the enquiry call is not available.
LtStatus Enquire(LtShaderPrototype prototype, LtNat32 what, LtData &value)
{
    value = {};
    if (!LiShaderPrototypeEnquire)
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

// Frees the record with its pending arguments and its name, but neither the shader nor the
// prototype's version, which the caller settles beforehand.
void FreeRead(ShaderRead *r)
{
    if (!r)
        return;
    for (PendingArg *p = r->pending; p;) {
        // The link is read before the node that holds it is freed.
        PendingArg *next = p->next;
        LiDeallocate(p->name);
        LcTagAttrValue::FreeData(p->value);
        LiDeallocate(p);
        p = next;
    }
    LiDeallocate(r->name);
    LiDeallocate(r);
}

// Sets an argument on the shader being read; for a placeholder it is kept
// (with its own copies) until the element ends.
LtStatus SetArg(ShaderRead *r, const char *name, const LtData *value)
{
    if (!name || !value)
        return 2;
    // A real shader takes the value at once and its own status is returned, so a refusal reaches
    // the caller.
    if (!r->placeholder)
        return r->shader && LiShaderSetArg ? LiShaderSetArg(r->shader, name, value) : 2;
    auto *p = static_cast<PendingArg *>(LiAllocate(sizeof(PendingArg)));
    if (!p)
        return 0x20000006;
    p->name = LcElement::CopyText(name);
    p->next = nullptr;
    // The node is linked only after both copies succeed, so FreeRead never meets a half-made one.
    if (!p->name || !LcTagAttrValue::CopyData(*value, p->value)) {
        LiDeallocate(p->name);
        LiDeallocate(p);
        return 0x20000006;
    }
    *r->last = p;
    // For arguments A then B, pending points to A, A's next to B, and last to B's next, so they
    // are set later in the order they were read.
    r->last = &p->next;
    // The count becomes the number of argument slots the placeholder is created with.
    ++r->pendingCount;
    return 0;
}

} // namespace

// "Shader"

LcTagIntShader::LcTagIntShader() : LcTagIntBase(static_cast<int32_t>(kCode), "Shader", 0)
{
    // The ids are the ones ReadBegin and WriteShader pass when they get and set attributes, so
    // both sides must change together. Type 39 of "misc_flags" is likewise the type WriteShader
    // gives that record.
    if (TableValid()) {
        DeclareArg(1, "version", 2);
        DeclareArg(2, "class", 5);
        DeclareArg(3, "type_name", 10);
        DeclareArg(4, "plugin_url", 10);
        DeclareArg(6, "misc_flags", 39);
    }
}

// Finds the prototype, sets it to the archived version and creates the shader under that version.
// If no shader results, because the class is unknown, the version is above kLastVersion or
// creation fails, a placeholder is prepared instead.
LtStatus LcTagIntShader::ReadBegin(LcElementFrame *element)
{
    if (!element)
        return 0x20000012;
    LtData *classRecord = RlArchiveElementGetAttribute(element, 2, 1);
    LtData *nameRecord = RlArchiveElementGetAttribute(element, 3, 1);
    // Class and name are required; a missing version falls back to kFirstVersion below.
    if (!classRecord || !nameRecord || !nameRecord->value.str)
        return 2;
    LtData *versionRecord = RlArchiveElementGetAttribute(element, 1, 1);
    const LtNat32 version = versionRecord ? versionRecord->value.n32 : kFirstVersion;
    const LtNat32 shaderClass = classRecord->value.n32;
    const char *name = nameRecord->value.str;
    auto *r = static_cast<ShaderRead *>(LiAllocate(sizeof(ShaderRead)));
    if (!r)
        return 0x20000006;
    // The zeroed fields matter: a null shader leads to the placeholder, and a null name or list is
    // what FreeRead finds on the early exits.
    std::memset(r, 0, sizeof *r);
    r->last = &r->pending;
    r->savedVersion = Enum(kFirstVersion);
    r->shaderClass = shaderClass;
    r->version = version;
    r->prototype = LiShaderPrototypeFindFromName ? LiShaderPrototypeFindFromName(shaderClass, name) : nullptr;
    LtStatus status = 0;
    if (r->prototype) {
        // The current version must be saved before the override, since ReadEnd has no other source
        // for it.
        Enquire(r->prototype, kVersion, r->savedVersion);
        LtData archived = Enum(version);
        status = LiShaderPrototypeOverride ? LiShaderPrototypeOverride(r->prototype, kVersion, &archived) : 2;
        // Bit 2 marks failure: 0x20000002, 0x20000006 and 0x20000012 all contain it. A status
        // without that bit lets reading go on and is returned at the end.
        if (status & 2) {
            FreeRead(r);
            return 0x20000002;
        }
        if (version <= kLastVersion && LiShaderCreate)
            r->shader = LiShaderCreate(shaderClass, name);
    } else if (LtData *url = RlArchiveElementGetAttribute(element, 4, 1); url && url->value.str) {
        // The application is told where the plug-in may be had; the kit
        // itself never fetches or opens that location.
        LtData arguments[2] = {};
        arguments[0].type = arguments[1].type = LtTypeString;
        arguments[0].value.str = RlSessionStringFromMultiByte(name);
        arguments[1].value.str = RlSessionStringFromMultiByte(url->value.str);
        LtData response{};
        // The response is not looked at and the prototype is not searched for again, so this
        // shader becomes a placeholder whatever the application answers.
        LiSessionNotify(nullptr, 2, 131, &response, 2, arguments);
    }
    if (!r->shader) {
        if (!RlShaderUnknownCreate || !(r->name = LcElement::CopyText(name))) {
            FreeRead(r);
            return 0x20000002;
        }
        r->placeholder = true;
    }
    // From here the element carries the record: "Arg" children reach it through their parent, and
    // ReadEnd takes it back and frees it.
    element->userWord = reinterpret_cast<intptr_t>(r);
    return status;
}

// Puts the prototype's version back, builds the placeholder if one is due, and hands the shader to
// the element. Returns 2 if ReadBegin left no record.
LtStatus LcTagIntShader::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    auto *r = reinterpret_cast<ShaderRead *>(element->userWord);
    if (!r)
        return 2;
    // Cleared at once so that the record, freed on every path below, cannot be reached through the
    // element again.
    element->userWord = 0;
    LtStatus status = elementStatus;
    // Done before the failure test, so a failed element also leaves the prototype with its earlier
    // version.
    if (r->prototype && LiShaderPrototypeOverride)
        status |= LiShaderPrototypeOverride(r->prototype, kVersion, &r->savedVersion);
    if (elementStatus & 2) {
        if (r->shader && LiShaderDestroy)
            LiShaderDestroy(r->shader);
        FreeRead(r);
        return elementStatus;
    }
    if (r->placeholder) {
        // Created only now because the number of slots has to be known. The archived class,
        // version and name go in, which lets WriteShader write them out again unchanged.
        r->shader = RlShaderUnknownCreate(r->shaderClass, r->version, r->name, nullptr, r->pendingCount);
        if (!r->shader) {
            FreeRead(r);
            return 0x20000002;
        }
        for (PendingArg *p = r->pending; p; p = p->next)
            status |= RlShaderUnknownSetArg ? RlShaderUnknownSetArg(r->shader, p->name, &p->value) : 2;
    }
    // On success the shader belongs to the element; if it is refused it is still ours and is
    // destroyed.
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kCode), r->shader);
    if (handed != 0 && LiShaderDestroy)
        LiShaderDestroy(r->shader);
    FreeRead(r);
    return status | handed;
}

LtStatus LcTagIntShader::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    return WriteForVersion(writer, attributes, static_cast<LtShader>(value));
}

// Chooses what to write by version: the shader itself if its class is old enough, a copy under
// kLastVersion if the class reaches back far enough, or else a stock shader of the same class
// under kFirstVersion.
LtStatus LcTagIntShader::WriteForVersion(LcWriter *writer, LcTagAttributes *attributes, LtShader shader)
{
    LtShaderPrototype prototype = LiShaderGetShaderPrototype ? LiShaderGetShaderPrototype(shader) : nullptr;
    if (!prototype)
        return 0x20000002;
    LtData setting;
    if (LtStatus status = Enquire(prototype, kVersion, setting))
        return status;
    // The low 12 bits are ignored: 0x07040123 masks to 0x07040000 and is written as it is, while
    // 0x07041000 stays above the limit and goes on to the checks below.
    if ((setting.value.n32 & ~0xFFFu) <= 0x07040000)
        return WriteShader(writer, attributes, prototype, shader);
    LtNat32 earliestVersion = 0;
    if (LtStatus status = EarliestVersion(prototype, &earliestVersion))
        return status;
    LtShader other = nullptr;
    LtShaderPrototype otherPrototype = nullptr;
    // Taken before any override. The copy shares the prototype just enquired, so this value fits
    // it; the stock shader has another prototype and fetches its own version below.
    LtData restore = setting;
    LtNat32 writeVersion;
    if ((earliestVersion & ~0xFFFu) <= 0x07040000) {
        other = LiShaderCopy ? LiShaderCopy(shader) : nullptr;
        if (!other)
            return 0x20000006;
        otherPrototype = prototype;
        writeVersion = kLastVersion;
    } else {
        if (LtStatus status = DefaultShaderFor(shader, prototype, &other, &otherPrototype))
            return status;
        if (other && otherPrototype)
            Enquire(otherPrototype, kVersion, restore);
        writeVersion = kFirstVersion;
    }
    // With no stock shader for the class, the null prototype makes WriteShader return 2 before any
    // element is begun.
    if (!other || !otherPrototype)
        return WriteShader(writer, attributes, nullptr, nullptr);
    LtData version = Enum(writeVersion);
    // The override covers just the one WriteShader call, which reads the version from the
    // prototype and so writes the overridden one. If it fails, nothing is written and nothing
    // needs restoring.
    LtStatus status = LiShaderPrototypeOverride(otherPrototype, kVersion, &version);
    if (status == 0) {
        status = WriteShader(writer, attributes, otherPrototype, other);
        LiShaderPrototypeOverride(otherPrototype, kVersion, &restore);
    }
    if (LiShaderDestroy)
        LiShaderDestroy(other);
    return status;
}

// Reads the version of the oldest entry in the prototype's history; an empty history gives
// 0x20000012.
LtStatus LcTagIntShader::EarliestVersion(LtShaderPrototype prototype, LtNat32 *version)
{
    LtData history;
    if (LtStatus status = Enquire(prototype, kHistory, history))
        return status;
    void *earliest = nullptr;
    if (LtStatus status =
            LiHistoryGetEarliestElement(static_cast<RlCollection *>(history.value.ptr), &earliest))
        return status;
    if (!earliest)
        return 0x20000012;
    // Every element of a version history starts with the versioned header
    // (kind, id, name, version) that the history sorts by.
    struct VersionedHeader
    {
        uint32_t kind, id;
        const char *name;
        uint32_t version;
    };
    *version = static_cast<const VersionedHeader *>(earliest)->version;
    return 0;
}

// Creates the stock shader for the prototype's class. The original shader is not used, so none of
// its arguments carry over. A zero status with null results means the class has no replacement.
LtStatus LcTagIntShader::DefaultShaderFor(LtShader, LtShaderPrototype prototype, LtShader *replacement,
                                          LtShaderPrototype *replacementPrototype)
{
    *replacement = nullptr;
    *replacementPrototype = nullptr;
    LtData classRecord;
    if (LtStatus status = Enquire(prototype, kClass, classRecord))
        return status;
    const LtNat32 shaderClass = classRecord.value.n32;
    if (shaderClass == 0)
        return 0x20000012;
    // Indexed by class minus 0x50000: 0x50002 gives entry 2, "matte", and 0x50008 gives "ambient".
    // Entry 5 is null, so 0x50005 has no replacement; entry 0 is excluded by the range test.
    static const char *const kReplacements[9] = {nullptr, "plain", "matte", "none",   "none",
                                                 nullptr, "none",  "none",  "ambient"};
    if (shaderClass < 0x50001 || shaderClass > 0x50008 || !kReplacements[shaderClass - 0x50000])
        return 0;
    if (!LiShaderCreate)
        return 0;
    *replacement = LiShaderCreate(shaderClass, kReplacements[shaderClass - 0x50000]);
    if (*replacement && LiShaderGetShaderPrototype)
        *replacementPrototype = LiShaderGetShaderPrototype(*replacement);
    return 0;
}

// Returns 1 if the argument has to be written. Leaving out values equal to the default keeps the
// element short; when the value or default cannot be read or compared, the argument is written so
// that nothing is lost.
int LcTagIntShader::ArgNeedsWriting(LtShader shader, RlParameter *parameter, const char *name)
{
    if (!shader || !parameter || !name)
        return 0;
    LtData flags{};
    LiParameterEnquire(parameter, 0, &flags);
    // Tested before bit 4, so a parameter with both bits, 0x44, is written.
    if (flags.value.n32 & 0x40)
        return 1;
    if (flags.value.n32 & 4)
        return 0;
    LtData current{}, fallback{};
    if (!LiShaderGetArg || LiShaderGetArg(shader, name, &current) != 0 ||
        LiParameterEnquire(parameter, 5, &fallback) != 0)
        return 1;
    int equal = 0;
    return LiDataCompare(&current, &fallback, &equal) != 0 || !equal ? 1 : 0;
}

// Writes the attributes, then one "Arg" child per argument. A placeholder supplies its archived
// class, version, name and argument names; a real shader gets them from its prototype and writes
// only the arguments ArgNeedsWriting picks.
LtStatus LcTagIntShader::WriteShader(LcWriter *writer, LcTagAttributes *attributes,
                                     LtShaderPrototype prototype, LtShader shader)
{
    LtData nameRecord;
    if (!prototype || Enquire(prototype, kName, nameRecord) != 0 || !nameRecord.value.str)
        return 2;
    const bool placeholder = std::strcmp(nameRecord.value.str, "unknown") == 0;
    LtStatus status = 0;
    LtNat32 shaderClass = 0, version = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    RlCollection *parameters = nullptr;
    RlShaderGetArgFunc get = nullptr;
    if (placeholder) {
        status |= RlShaderUnknownGetInfo
                      ? RlShaderUnknownGetInfo(shader, &shaderClass, &version, &name, &count, &names)
                      : 2;
        // Each kind of shader needs its own getter; it travels in the argument record, so the
        // "Arg" tag need not know which kind it serves.
        get = RlShaderUnknownGetArg;
    } else {
        LtData d;
        status |= Enquire(prototype, kClass, d);
        shaderClass = d.value.n32;
        status |= Enquire(prototype, kVersion, d);
        version = d.value.n32;
        name = nameRecord.value.str;
        status |= Enquire(prototype, kParameters, d);
        parameters = static_cast<RlCollection *>(d.value.ptr);
        if (parameters)
            status |= LiCollectionGetCount(parameters, 2, &count);
        get = LiShaderGetArg;
    }
    LtData classRecord = Enum(shaderClass);
    status |= RlArchiveAttributeSet(attributes, 2, &classRecord, 0);
    LtData text{};
    text.type = LtTypeString;
    text.value.str = name;
    status |= RlArchiveAttributeSet(attributes, 3, &text, 0);
    LtData versionRecord = Enum(version);
    status |= RlArchiveAttributeSet(attributes, 1, &versionRecord, 0);
    LtNat32 flags = 0;
    // The attribute appears only if a bit in 0xFF00 is set, but then carries the whole word:
    // 0x0003 writes nothing, 0x0103 writes 0x0103.
    if (LiShaderGetFlags && LiShaderGetFlags(shader, 4, &flags) == 0 && (flags & 0x0000FF00)) {
        LtData misc{};
        misc.type = 39;
        misc.value.n32 = flags;
        status |= RlArchiveAttributeSet(attributes, 6, &misc, 0);
    }
    // Attributes go out with the start of the element, so any failure in gathering them stops
    // here, before anything is begun.
    if (status != 0)
        return status;
    status |= RlArchiveWriterBeginElement(writer, kCode, attributes);
    LcTagIntBase *argTag = RlArchiveTagFind(LcTagIntShaderArg::kCode);
    for (LtNat32 i = 0; i < count && argTag; ++i) {
        const char *argument = nullptr;
        if (placeholder) {
            argument = names ? names[i] : nullptr;
            if (!argument)
                continue;
        } else {
            void *element = nullptr;
            status |= LiCollectionGetElement(parameters, 2, i, &element);
            auto *parameter = static_cast<RlParameter *>(element);
            LtData parameterName{};
            if (parameter)
                status |= LiParameterEnquire(parameter, 2, &parameterName);
            argument = parameterName.value.str;
            if (!shader || !parameter || !argument || !ArgNeedsWriting(shader, parameter, argument))
                continue;
        }
        // The record only borrows its pointers and lasts for this one call. For a placeholder the
        // name is the archived one, not "unknown", so the choices the "Arg" tag makes by shader
        // name still work.
        RlArchiveShaderArg arg{shader, name, argument, get};
        status |= argTag->WriteElement(0, writer, &arg, 0, 0);
    }
    return status;
}

// Gives up the record's reference and clears the pointer, so a second call does nothing.
void LcTagIntShader::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        if (LiShaderDestroy)
            LiShaderDestroy(static_cast<LtShader>(record->value));
        record->value = nullptr;
    }
}

// Shares by reference count: every holder gets the same shader and must release it once. Null
// means it cannot be shared.
void *LcTagIntShader::ValueShare(RlArchiveValue *record)
{
    if (!record || !record->value || !LiShaderIncrementReferenceCount)
        return nullptr;
    LiShaderIncrementReferenceCount(static_cast<LtShader>(record->value));
    return record->value;
}

// Moves preserved unknown content between a shader and the archive code. With store set, the old
// element is released and the slot takes *io; otherwise *io receives the slot's pointer, which the
// slot keeps. Without a slot *io is left untouched, so the caller must set it beforehand.
LtStatus LcTagIntShader::PreservedExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    if (!record || !record->value || !io || !RlShaderArchiveSlot)
        return 0;
    void **word = RlShaderArchiveSlot(static_cast<LtShader>(record->value));
    if (!word)
        return 0;
    if (store) {
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(*word));
        *word = *io;
    } else {
        *io = static_cast<LcUnknownElement *>(*word);
    }
    return 0;
}

// "Material"

LcTagIntMaterial::LcTagIntMaterial() : LcTagIntBase(static_cast<int32_t>(kCode), "Material", 0) {}

LtStatus LcTagIntMaterial::ReadBegin(LcElementFrame *element)
{
    if (!element)
        return 0x20000012;
    LtMaterial material = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    if (!material)
        return 0x20000006;
    element->userWord = reinterpret_cast<intptr_t>(material);
    return 0;
}

// Attaches the shaders read as children and hands the material up. A shader that cannot be set
// adds to the status but does not stop the others or the material.
LtStatus LcTagIntMaterial::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    auto material = reinterpret_cast<LtMaterial>(element->userWord);
    if (!material)
        return 2;
    element->userWord = 0;
    if (elementStatus & 2) {
        LiMaterialDestroy(material);
        return elementStatus;
    }
    LtStatus status = 0;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next) {
        // Code -1 marks a value already taken. Marking and clearing the record below makes this
        // loop the owner of the shader, so it is not released again through the ring.
        if (n->record.code == -1)
            continue;
        auto shader = static_cast<LtShader>(n->record.value);
        n->record.code = -1;
        n->record.value = nullptr;
        status |= LiMaterialSetShader ? LiMaterialSetShader(material, shader) : 2;
        // The material holds its own reference now.
        if (shader && LiShaderDestroy)
            LiShaderDestroy(shader);
    }
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kCode), material);
    if (handed != 0)
        LiMaterialDestroy(material);
    return status | handed;
}

// Writes the shaders of classes 0x50001 to 0x50004, then the texture space, which has its own
// getter.
LtStatus LcTagIntMaterial::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto material = static_cast<LtMaterial>(value);
    LtStatus status = RlArchiveWriterBeginElement(writer, kCode, attributes);
    LcTagIntBase *shaderTag = RlArchiveTagFind(LcTagIntShader::kCode);
    for (LtNat32 shaderClass = 0x50001; shaderClass <= 0x50004 && shaderTag && LiMaterialGetShader;
         ++shaderClass) {
        LtShader shader = LiMaterialGetShader(material, shaderClass);
        if (!shader)
            continue;
        LtNat32 cls = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        // A shader named "none" is left out. If its name cannot be found, the shader is written.
        if (LiShaderEnquire && LiShaderEnquire(shader, &cls, &name, &count, &names) == 0 && name &&
            std::strcmp(name, "none") == 0)
            continue;
        status |= shaderTag->WriteElement(0, writer, shader, 0, 0);
    }
    if (LtShader space = LiMaterialGetTextureSpace ? LiMaterialGetTextureSpace(material) : nullptr;
        space && shaderTag)
        status |= shaderTag->WriteElement(0, writer, space, 0, 0);
    return status | writer->EndElement(static_cast<int32_t>(kCode));
}

void LcTagIntMaterial::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        if (LiMaterialDestroy)
            LiMaterialDestroy(static_cast<LtMaterial>(record->value));
        record->value = nullptr;
    }
}

void *LcTagIntMaterial::ValueShare(RlArchiveValue *record)
{
    if (!record || !record->value || !LiMaterialIncrementReferenceCount)
        return nullptr;
    LiMaterialIncrementReferenceCount(static_cast<LtMaterial>(record->value));
    return record->value;
}

// "Arg"

LcTagIntShaderArg::LcTagIntShaderArg() : LcTagIntBase(static_cast<int32_t>(kCode), "Arg", 0)
{
    if (TableValid()) {
        DeclareArg(1, "name", 10);
        DeclareArg(2, "type", 5);
        DeclareArg(4, "value", 0);
    }
}

// Sets one argument on the shader of the enclosing "Shader" element, from the "value" attribute if
// there is one and otherwise from the child values.
LtStatus LcTagIntShaderArg::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    if (elementStatus & 2)
        return elementStatus;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    // The parent's tag is checked first because userWord holds a ShaderRead only for a "Shader"
    // element; under any other tag the cast would be wrong.
    auto *r = parent && parent->tag && parent->tag->Code() == LcTagIntShader::kCode
                  ? reinterpret_cast<ShaderRead *>(parent->userWord)
                  : nullptr;
    if (!r)
        return 2;
    LtData *nameRecord = RlArchiveElementGetAttribute(element, 1, 1);
    const char *name = nameRecord ? nameRecord->value.str : nullptr;
    if (LtData *value = RlArchiveElementGetAttribute(element, 4, 1)) {
        // A value the shader refuses is ignored.
        SetArg(r, name, value);
        return 0;
    }
    LtStatus status = 0;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next) {
        if (n->record.code == -1 || n->record.group != 0)
            continue;
        const int32_t code = n->record.code;
        void *object = n->record.value;
        // The value is taken out of the ring before use, so the element no longer frees it.
        n->record.code = -1;
        n->record.value = nullptr;
        LtData argument{};
        // These codes are the ones Write gives to object arguments, so the two lists must stay in
        // step. Their values are passed on as plain pointers.
        if (code == 18 || code == 68 || code == 69 || code == 70 || code == int32_t(kPrimTag)) {
            argument.type = kPointerType;
            argument.value.ptr = object;
            status |= SetArg(r, name, &argument);
        } else if (code == int32_t(LcTagIntShader::kCode)) {
            argument.type = kShaderType;
            argument.value.ptr = object;
            status |= SetArg(r, name, &argument);
        } else if (object) {
            // Any other child value is an LtData record, which is freed after use, contents first
            // and then the record.
            auto *data = static_cast<LtData *>(object);
            status |= SetArg(r, name, data);
            LcTagAttrValue::FreeData(*data);
            LiDataDestroy(data);
        }
    }
    return status;
}

// Fetches the value through the getter in the record. Plain values become the "value" attribute;
// pointers and shaders become a child element, begun after the attributes are set.
LtStatus LcTagIntShaderArg::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto *arg = static_cast<RlArchiveShaderArg *>(value);
    if (!arg->shader || !arg->argumentName || !arg->get)
        return 2;
    LtData current{};
    LtStatus status = arg->get(arg->shader, arg->argumentName, &current);
    LtData name{};
    name.type = LtTypeString;
    name.value.str = arg->argumentName;
    status |= RlArchiveAttributeSet(attributes, 1, &name, 0);
    if (current.type == LtTypeString) {
        // Every string argument goes through this conversion, not just file names. The converted
        // text is handed over to the attributes, so it is freed here only if they refuse it; with
        // no converted text the shader's own string is lent instead.
        if (char *slashed = RlPathToForwardSlashes(current.value.str)) {
            LtData copy = current;
            copy.value.str = slashed;
            LtStatus set = RlArchiveAttributeSet(attributes, 4, &copy, 1);
            if (set != 0)
                LiDeallocate(slashed);
            status |= set;
        } else if (current.value.str) {
            status |= RlArchiveAttributeSet(attributes, 4, &current, 0);
        }
    } else if (current.type != kPointerType && current.type != kShaderType && current.type != 0) {
        status |= RlArchiveAttributeSet(attributes, 4, &current, 0);
    }
    status |= RlArchiveWriterBeginElement(writer, kCode, attributes);
    LtNat32 child = 0;
    const char *proto = arg->prototypeName ? arg->prototypeName : "";
    const char *argument = arg->argumentName;
    if (current.type == kPointerType && current.value.ptr) {
        // A bare pointer does not tell what it points to, so the shader and argument names decide.
        // The order counts: any pointer argument of "decal" is written as a shader, even one
        // called "image". A pointer that matches nothing is left out and only the argument's name
        // is written.
        if (std::strcmp(proto, "decal") == 0)
            child = LcTagIntShader::kCode;
        else if (std::strcmp(argument, "image") == 0)
            child = 18;
        else if (std::strcmp(argument, "primitive") == 0)
            child = kPrimTag;
        else if (std::strcmp(argument, "time") == 0)
            child = 68;
        else if (std::strcmp(argument, "sky type") == 0)
            child = 69;
        else if (std::strcmp(proto, "goniometric") == 0 && std::strcmp(argument, "data") == 0)
            child = 70;
    } else if (current.type == kShaderType && current.value.ptr) {
        child = LcTagIntShader::kCode;
    }
    if (child == kPrimTag) {
        // Looked up before any global setting is changed, so this early return has nothing to
        // restore.
        LcTagIntBase *prim = RlArchiveTagFind(kPrimTag);
        if (!prim)
            return status | 0x20000012;
        // The primitive goes with the contents of its shading properties
        // only, not with the default contents of new primitives.
        LtData saved{};
        // The contents control and the default contents are global, so both are saved here and put
        // back right after the primitive is written. If the control cannot be read, it is neither
        // changed nor restored.
        const bool control = LiControlGet(kPrimContentsControl, &saved) == 0;
        LtContents defaults = LiContentsGetDefault ? LiContentsGetDefault() : nullptr;
        if (LiContentsSetDefault)
            LiContentsSetDefault(nullptr);
        if (control && LiContentsMatch) {
            LtData filter{};
            filter.type = kPointerType;
            // The count has to equal the length of kPrimProperties.
            filter.value.ptr = LiContentsMatch(39, kPrimProperties);
            LiControlSet(kPrimContentsControl, &filter);
        }
        status |= prim->WriteElement(0x1000000 | kPrimTag, writer, current.value.ptr, 0, 0);
        if (control)
            LiControlSet(kPrimContentsControl, &saved);
        if (LiContentsSetDefault)
            LiContentsSetDefault(defaults);
    } else if (child) {
        if (LcTagIntBase *tag = RlArchiveTagFind(child))
            status |= tag->WriteElement(0x1000000 | child, writer, current.value.ptr, 0, 0);
        else
            status |= 0x20000012;
    }
    return status;
}
