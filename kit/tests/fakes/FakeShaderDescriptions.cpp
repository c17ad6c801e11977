// The stand-in for shader descriptions (see FakeShaderDescriptions.h).
#include "FakeShaderDescriptions.h"

#include "FakeSessionViews.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "sn_store.h"
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <new>


LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// Names the "Shader" child on both sides: DescTagWrite writes the child under this code and
// DescTagEnd recognises the read value by it.
constexpr LtNat32 kShaderTag = 64;
// The shader by value: a stream read that stops early drops it whole.
constexpr LtNat32 kShaderObject = 30;

void Log(const char *call, LtNat32 word)
{
    // Words are logged in hexadecimal, so creating with index 1546 leaves the line "create 60A". A
    // longer text is cut to the buffer.
    char line[64];
    std::snprintf(line, sizeof line, "%s %X", call, static_cast<unsigned>(word));
    FakeSessionViews().calls.emplace_back(line);
}

// The status a test set for a call, else 0.
LtStatus Failure(const char *call)
{
    // Looked up with find, so asking about a call does not add an entry to the test's table.
    auto it = FakeSessionViews().failures.find(call);
    return it == FakeSessionViews().failures.end() ? 0 : it->second;
}

// Takes the handle as it is, without copying the shader. On null the caller still holds the shader
// and has to release it. The index is cut to its low 16 bits, and the live count raised here is
// lowered again in RlShaderDescDestroy.
LtShaderDesc Make(LtShader shader, LtNat32 index, bool owned)
{
    auto *d = new (std::nothrow) _LtShaderDesc;
    if (!d)
        return nullptr;
    d->shader = shader;
    d->index = index & 0xFFFF;
    d->owned = owned;
    ++FakeSessionViews().live;
    return d;
}

// Destroys the shader only when the description owns it, but clears the handle in both cases. The
// owned flag is left alone, so a caller that installs another shader must set it as well.
void DropShader(LtShaderDesc d)
{
    if (d->shader && d->owned)
        LiShaderDestroy(d->shader);
    d->shader = nullptr;
}

void DropEntities(LtShaderDesc d, LtNat32 flags)
{
    // The bindings are moved into a local map first, so the description already has none while its
    // entities are being destroyed.
    std::map<LtNat32, LtEntity> entities;
    entities.swap(d->entities);
    for (const auto &[number, e] : entities)
        RlEntityDestroy(e, flags | 0x80000000);
}

// The arguments a test named, else those of the light studio interface
// as the shipped shader index numbers them (1546 on), which every light
// studio's settings reach its instance by.
const char *ArgumentName(LtNat32 number)
{
    static const char *const kStudio[] = {"shadows",
                                          "shadow type",
                                          "intensity type",
                                          "intensity",
                                          "override shadow resolution",
                                          "shadow resolution",
                                          "fixed in world",
                                          "show light geometry",
                                          "active lights only",
                                          "orientation",
                                          "scale type",
                                          "scale",
                                          "rotation",
                                          "offset",
                                          "real-time shadows",
                                          "bounds",
                                          "override usage",
                                          "usage"};
    // Number 1546 is slot 0 of the table, so 1549 gives slot 3, "intensity", and 1563 gives the
    // last, "usage".
    constexpr LtNat32 kFirstStudioArgument = 1546;
    // Names set by a test win over the table, even for numbers from 1546 on. The returned text
    // belongs to the test's map and lasts as long as that entry is unchanged.
    auto it = FakeSessionViews().argumentNames.find(number);
    if (it != FakeSessionViews().argumentNames.end())
        return it->second.c_str();
    // The lower bound is tested before the subtraction because the numbers are unsigned: 1545 -
    // 1546 would wrap to a huge value instead of going negative.
    if (number >= kFirstStudioArgument && number - kFirstStudioArgument < std::size(kStudio))
        return kStudio[number - kFirstStudioArgument];
    return nullptr;
}

// "ShaderDesc": the index and edit state as attributes, the shader as a
// "Shader" child.
LtStatus DescTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *d = static_cast<LtShaderDesc>(value);
    if (!d)
        return 0x20000012;
    // The type labels match those declared in FakeShaderDescTagRegister, and the numbers 1 and 2
    // below are the attribute numbers given there.
    LtData index{}, edit{};
    index.type = LtTypeNat32;
    index.value.n32 = d->index;
    edit.type = LtTypeBitfield;
    edit.value.n32 = d->editState;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &index, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &edit, 0);
    status |= RlArchiveWriterBeginElement(writer, kRlShaderDescTag, attributes);
    // Bit 2 of a status marks failure, and the codes are joined with | so that an early failure is
    // still seen here. The child is then left out, but the element is ended either way.
    if (!(status & 2))
        status |= RlArchiveWriteByTagCode(kShaderTag, writer, 0, 0, d->shader);
    return status | RlArchiveWriterEndElement(writer, kRlShaderDescTag);
}

// Builds the description once the element's children have been read. A failed element is passed
// back unchanged and makes nothing.
LtStatus DescTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtShader shader = nullptr;
    // The first shader value is taken out of the ring and its record blanked, because the
    // description will own that shader and the element must not keep a second claim to it. Later
    // shader values stay in the ring.
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (!shader && v->record.code == static_cast<int32_t>(kShaderTag) && v->record.value) {
                shader = static_cast<LtShader>(v->record.value);
                v->record = RlArchiveValue{};
            }
    if (!shader)
        return 2;
    // Both attributes may be absent and then count as 0, whereas a missing shader has already
    // ended the read with status 2.
    LtData *index = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *edit = RlArchiveElementGetAttribute(element, 2, 1);
    LtShaderDesc d = Make(shader, index ? index->value.n32 : 0, true);
    // The shader has left the ring by now, so it has to be destroyed here when no description can
    // take it.
    if (!d) {
        LiShaderDestroy(shader);
        return 0x20000006;
    }
    d->editState = edit ? edit->value.n32 : 0;
    // A refused description is destroyed here, and its shader goes with it because Make was told
    // that it is owned.
    if (LtStatus given = RlArchiveElementReturnValue(element, d)) {
        RlShaderDescDestroy(d, 0x40000001);
        return given;
    }
    return 0;
}

// Releases a description left in a value record. Clearing the value afterwards makes a second call
// on the same record do nothing.
void DescTagFree(RlArchiveValue *record)
{
    if (record && record->value)
        RlShaderDescDestroy(static_cast<LtShaderDesc>(record->value), 0x40000001);
    if (record)
        record->value = nullptr;
}

} // namespace

LtStatus FakeShaderDescTagRegister()
{
    // With the archive module not ready nothing is registered, so the call can be repeated later.
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0x102;
    // A tag that is already there counts as success, which lets several programs' set-up steps
    // call this.
    if (RlArchiveTagFind(kRlShaderDescTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kRlShaderDescTag, "ShaderDesc", nullptr, DescTagEnd,
                                                 DescTagWrite, DescTagFree, nullptr, nullptr, nullptr);
    if (!tag)
        return 0x20000006;
    return RlArchiveUserTagAddArg(tag, 1, "index", LtTypeNat32) |
           RlArchiveUserTagAddArg(tag, 2, "edit_state", LtTypeBitfield);
}

LtShaderDesc RlShaderDescCreate(LtShader shader, LtNat32 index)
{
    Log("create", index);
    // No shader and no index number make an empty description.
    if ((!shader && index) || Failure("create"))
        return nullptr;
    // The description takes over the caller's shader. When null is returned instead, the shader is
    // still the caller's.
    return Make(shader, index, true);
}

LtStatus RlShaderDescCopy(LtShaderDesc description, LtNat32 flags, LtShaderDesc *copy)
{
    // Cleared before the checks, so a caller that ignores the status finds null rather than an old
    // handle.
    if (copy)
        *copy = nullptr;
    Log("copy", flags);
    if (!description || !copy)
        return 0x20000012;
    if (LtStatus status = Failure("copy"))
        return status;
    // An owned shader is duplicated, so that each description destroys its own. A shader that is
    // not owned is shared, and the copy is marked as not owning it either.
    LtShader shader = description->shader;
    if (description->owned && shader && !(shader = LiShaderCopy(shader)))
        return 0x20000006;
    LtShaderDesc d = Make(shader, description->index, description->owned);
    // Only a duplicate made above is destroyed on failure; a shared shader belongs to someone
    // else.
    if (!d) {
        if (description->owned && shader)
            LiShaderDestroy(shader);
        return 0x20000006;
    }
    // The change count goes along with the copy, but the marks of the last prepare do not: they
    // start at 0 again.
    d->stamp = description->stamp;
    d->editState = description->editState;
    // Flag 8 leaves the copy without bindings. Otherwise each entity is copied under its own name
    // and bound to the same argument number.
    if (!(flags & 8))
        for (const auto &[number, e] : description->entities)
            if (LtEntity c = RlEntityCopy(e, RlEntityGetName(e), 0))
                d->entities[number] = c;
    *copy = d;
    return 0;
}

// The call is logged even for a null description, but the live count falls only when one is really
// deleted. The flags travel on to the destruction of the bound entities.
LtStatus RlShaderDescDestroy(LtShaderDesc description, LtNat32 flags)
{
    Log("destroy", flags);
    if (!description)
        return 0x20000012;
    DropShader(description);
    DropEntities(description, flags);
    delete description;
    --FakeSessionViews().live;
    return 0;
}

LtShader RlShaderDescGetShader(LtShaderDesc description)
{
    return description ? description->shader : nullptr;
}

LtNat32 RlShaderDescGetIndex(LtShaderDesc description)
{
    return description ? description->index & 0xFFFF : 0;
}

LtNat32 RlShaderDescGetClass(LtShaderDesc description)
{
    if (!description)
        return 0;
    // The index table answers first, so a listed number has a class even when the description
    // holds no shader. The shader itself is asked only for an unlisted number.
    auto it = FakeShaderIndex().find(description->index);
    if (it != FakeShaderIndex().end())
        return it->second.first;
    return description->shader ? RlSessionShaderGetClass(description->shader, nullptr, nullptr) : 0;
}

LtNat32 RlShaderDescGetStamp(LtShaderDesc description)
{
    return description ? description->stamp : 0;
}

LtStatus RlShaderDescSetIndex(LtEntity, LtShaderDesc description, LtNat32 index)
{
    Log("set-index", index);
    if (!description)
        return 0x20000012;
    // Masked before the comparison because the stored index is masked too: 0x1060A counts as
    // 0x60A.
    index &= 0xFFFF;
    // Setting the index already held changes nothing: shader, entities and stamp stay, and a
    // failure set by the test is not consulted.
    if (index == description->index)
        return 0x8000000;
    if (LtStatus status = Failure("set-index"))
        return status;
    // The new shader is made before the old one is dropped, so a failure leaves the description as
    // it was.
    LtShader made = RlShaderCreateByIndex(0, index);
    if (!made)
        return 2;
    DropShader(description);
    // Bindings are kept by argument number of the old shader, so they are destroyed together with
    // it.
    DropEntities(description, 0);
    description->shader = made;
    description->owned = true;
    description->index = index;
    ++description->stamp;
    return 0;
}

LtStatus RlShaderDescSetShader(LtShaderDesc description, LtShader shader)
{
    // A view's own interface (the view module makes one for a view that had
    // none) is held although the shader index does not list it: its index
    // is 0.
    const LtNat32 index = shader ? RlShaderGetIndex(shader) & 0xFFFF : 0;
    if (!description || !shader)
        return 0x20000012;
    // Passing the shader already held must not drop it, since an owned one would be destroyed and
    // then kept as a dead handle. Unlike RlShaderDescSetIndex, this leaves the bound entities in
    // place.
    if (shader != description->shader) {
        DropShader(description);
        description->shader = shader;
    }
    // An interface shader stays its owner's (a view keeps its own).
    description->owned = false;
    description->index = index;
    ++description->stamp;
    return 0;
}

LtStatus RlShaderDescEdit(LtEntity, LtShaderDesc description, LtNat32 value)
{
    Log("edit", value);
    if (!description)
        return 0x20000012;
    // The stamp is not raised, so a copy handed out by RlShaderDescPrepare does not become stale
    // through an edit state change.
    RlFlagsUpdate(&description->editState, value);
    return 0;
}

LtNat32 RlShaderDescEditState(LtShaderDesc description)
{
    return description ? description->editState : 0;
}

// Brings the caller's copy of the shader up to date. The caller keeps the copy in *shader between
// calls and owns it. *result is 1 until the call succeeds and 4 afterwards.
LtStatus RlShaderDescPrepare(LtShaderDesc description, LtShader *shader, LtNat32 *result)
{
    if (result)
        *result = 1;
    if (!description || !result)
        return 0x20000012;
    if (description->preparing)
        return 0x8000002;
    if (LtStatus status = Failure("prepare"))
        return status;
    if (shader) {
        // The copy is stale when index or stamp moved since the last prepare. If that one saw
        // stamp 1 and an argument set raised it to 2, the old copy is destroyed and a new one
        // made. A new description has stamp 1 against a prepared stamp of 0, so its first prepare
        // replaces whatever copy it is given.
        const bool stale = *shader && (description->preparedIndex != description->index ||
                                       description->preparedStamp != description->stamp);
        if (stale) {
            LiShaderDestroy(*shader);
            *shader = nullptr;
        }
        if (!*shader && description->shader && !(*shader = LiShaderCopy(description->shader)))
            return 0x20000006;
    }
    // Recorded only after the copying worked, so a failed prepare is not taken for a current one.
    description->preparedIndex = description->index;
    description->preparedStamp = description->stamp;
    *result = 4;
    return 0;
}

LtStatus RlShaderDescAction(LtEntity, LtShaderDesc description, LtNat32 action, void *arguments)
{
    Log("action", action);
    // Bits 16 to 19 are flags and the rest is the code: 0x28009 splits into flag 0x20000 and code
    // 0x8009.
    const LtNat32 flags = action & 0xF0000, code = action & ~0xF0000u;
    if (code != 10 && code != 0x8009 && code != 0x800B && code != 0x800F)
        return 0x20000012;
    // This flag ends the call with success before the description is looked at, so 0x18009 sets
    // nothing and accepts null.
    if (flags & 0x10000)
        return 0;
    if (!description)
        return 0x20000012;
    if (code == 0x800F)
        return 0;
    // Flag 0x20000 turns down the setting code 0x8009 with status 2. Codes 10 and 0x800B, which
    // read the argument, go on as without it.
    if ((code & 0x8000) && code != 0x800B && (flags & 0x20000))
        return 2;
    auto *block = static_cast<RlShaderDescArgBlock *>(arguments);
    const char *name = block ? ArgumentName(block->number) : nullptr;
    if (!name || !block->value || !description->shader)
        return 0x20000012;
    if (code == 0x8009) {
        LtStatus status = LiShaderSetArg(description->shader, name, block->value);
        // A refused value leaves the stamp alone, so prepared copies stay current.
        if (!(status & 2))
            ++description->stamp;
        return status;
    }
    return LiShaderGetArg(description->shader, name, block->value);
}

LtStatus RlShaderDescGetArg(LtEntity, LtShaderDesc description, LtNat32 argument, LtNat32 query, LtNat32,
                            LtData *value)
{
    // Emptied before the checks, so a refused request does not leave an earlier value behind.
    if (value)
        *value = LtData{};
    const char *name = ArgumentName(argument);
    if (!description || !value || query != 0x170002 || !name || !description->shader)
        return 0x20000012;
    return LiShaderGetArg(description->shader, name, value);
}

namespace
{

// A real number given for a real argument of the other precision, labelled
// as the argument's type (both keep the value in the double), as a
// description converts what its entity hands it.
LtData RealAsArgument(LtShader shader, const char *name, const LtData &value)
{
    LtData current{};
    // Only the type label changes: a float 0.5 for a double argument becomes a double 0.5. If the
    // argument cannot be read or is not a real number, the value goes through as given and
    // LiShaderSetArg decides.
    if ((value.type == LtTypeDouble || value.type == LtTypeFloat) &&
        LiShaderGetArg(shader, name, &current) == 0 &&
        (current.type == LtTypeDouble || current.type == LtTypeFloat)) {
        LtData out = value;
        out.type = current.type;
        return out;
    }
    return value;
}

} // namespace

// Stores *value in the argument, despite the name; the caller's value is left unchanged because
// the conversion works on a copy. Success raises the stamp, so the next prepare makes a new shader
// copy.
LtStatus RlShaderDescQueryArg(LtEntity, LtShaderDesc d, LtNat32 argument, LtNat32 query, LtNat32,
                              LtData *value)
{
    if (!d || !value)
        return 0x20000012;
    Log("query-arg", argument);
    const char *name = ArgumentName(argument);
    if (query != 0x170002 || !name || !d->shader)
        return 0x20000012;
    const LtData real = RealAsArgument(d->shader, name, *value);
    LtStatus status = LiShaderSetArg(d->shader, name, &real);
    if (!(status & 2))
        ++d->stamp;
    return status;
}

int RlShaderDescGetArgEntities(LtShaderDesc description, _LtEntityMask *filter, LtNat32 options,
                               LtEntityRef *list)
{
    if (list)
        *list = nullptr;
    if (!description || !list)
        return 0;
    int count = 0;
    // The map is sorted, so the entities are offered in rising argument number.
    // RlEntityChildListAdd applies the filter and keeps the count.
    for (const auto &[number, e] : description->entities)
        RlEntityChildListAdd(list, e, filter, options, &count);
    return count;
}

LtStatus RlShaderDescSetArgEntity(LtShaderDesc description, LtNat32 argument, LtEntity entity)
{
    if (!description)
        return 0x20000012;
    // Argument 0 stands for "wherever it is bound": every binding of this entity is erased.
    // Erasing yields the next position, which keeps the loop valid. An entity unbound or replaced
    // here is forgotten, not destroyed.
    if (argument == 0) {
        for (auto it = description->entities.begin(); it != description->entities.end();)
            it = it->second == entity ? description->entities.erase(it) : std::next(it);
    } else {
        description->entities[argument] = entity;
    }
    ++description->stamp;
    return 0;
}

LtNat32 RlShaderDescMatchEntity(LtShaderDesc description, LtEntity entity)
{
    if (!description || !entity)
        return 0;
    // Real bindings come before the matches a test set up, and an entity bound twice gives its
    // lowest number. 0 means no match.
    for (const auto &[number, e] : description->entities)
        if (e == entity)
            return number & 0xFFFF;
    auto it = FakeSessionViews().matches.find(entity);
    return it == FakeSessionViews().matches.end() ? 0 : it->second & 0xFFFF;
}

LtStatus RlShaderDescWrite(LtShaderDesc description, void *stream)
{
    Log("write", 0);
    if (!description)
        return 0x20000012;
    if (LtStatus status = Failure("write"))
        return status;
    // The two numbers are handed over by address and the shader as its handle, under its own
    // object type.
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 index = description->index, edit = description->editState;
    LtShader shader = description->shader;
    return LiDataObjectWrite(2, &index, s) | LiDataObjectWrite(2, &edit, s) |
           LiDataObjectWrite(kShaderObject, shader, s);
}

LtStatus RlShaderDescRead(LtEntity, void *stream, LtShaderDesc *description)
{
    if (description)
        *description = nullptr;
    Log("read", 0);
    if (!description)
        return 0x20000012;
    if (LtStatus status = Failure("read"))
        return status;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 index = 0, edit = 0;
    LtShader shader = nullptr;
    // Reads index, edit state and shader in turn and stops at the first failure, because what
    // follows in the stream could no longer be lined up.
    LtStatus status = LiDataObjectRead(2, &index, s);
    if (!(status & 2))
        status |= LiDataObjectRead(2, &edit, s);
    if (!(status & 2))
        status |= LiDataObjectRead(kShaderObject, &shader, s);
    // A shader can be present although the read failed, so it is destroyed before leaving. A read
    // that succeeds without a shader becomes status 2.
    if ((status & 2) || !shader) {
        if (shader)
            LiShaderDestroy(shader);
        return (status & 2) ? status : 2;
    }
    LtShaderDesc d = Make(shader, index, true);
    if (!d) {
        LiShaderDestroy(shader);
        return 0x20000006;
    }
    d->editState = edit;
    *description = d;
    return 0;
}

LtStatus RlShaderDescDebugPrint(LtShaderDesc description, LtNat32 flags)
{
    Log("debug", flags);
    return description ? 0 : 0x20000012;
}
