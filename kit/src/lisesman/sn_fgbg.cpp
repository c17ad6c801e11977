// The foreground and background classes: records, variables, the preview
// rendered through the kit's icon scenes, the argument entities of the
// description as children, update, and both stored forms.
#include "sn_fgbg.h"

#include "LcElementFrame.h"
#include "LcTagIntObjects.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_icon.h"
#include "sn_kept.h"
#include "sn_light.h"
#include "sn_mat.h"
#include "sn_notfy.h"
#include "sn_prim.h"
#include "sn_ref.h"
#include "sn_scene.h"
#include "sn_shade.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>
#include <new>

// Implements two entity classes with one set of callbacks, most of them templates on the class's
// place (0 or 1) in kKinds. Each entity owns a record whose shader description does the real work:
// variables, children, actions and storage are mostly handed on to it. Records come from NewRecord
// and go back through FreeRecord, whether they start from a shader, a copy, a stream or an archive
// element. An update puts the prepared shader in the record, and the shader variable then answers
// it. Previews go through icon scenes shared by both classes and built on first use.
// RlForegroundBackgroundClassInitialise must run before a record can be made.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// Code here takes a status as failed when bit 2 is set. 0x20000012 and 0x20000006 both carry that
// bit and kWarning does not, so statuses can be ORed together and tested once with status & 2.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kWarning = 0x20000000;
// Destroy flags used when this code drops something by itself; the Free callback passes on its
// caller's flags instead.
constexpr LtNat32 kPartlyMade = 0x40000001;
// The call flags sit in bits 16 to 19 and are masked off before a code is compared: 0x1238002
// becomes 0x1208002, the foreground's index. kAskOnly asks whether a code is handled, without
// doing anything.
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000, kCallFlags = 0xF0000;
// 0x1000012 is tag 18 with bit 0x1000000 added: TagWrite writes the preview under it and TagEnd
// looks for the plain 18. The stream form uses kPreviewObject, which takes the address of the
// image field instead of the image.
constexpr LtNat32 kImageTag = 18, kImageByPointer = 0x1000012, kPreviewObject = 0x1000025;
// Entity streams hold these classes from version 16 on.
constexpr LtNat32 kFirstVersion = 16;
// These codes have no class number in bits 20 to 31, so both classes answer to the same ones.
constexpr LtNat32 kPreviewAction = 0x8001, kPreview = 0x8040;

// What tells the two classes apart.
struct Kind
{
    const char *name;
    LtNat32 number;
    LtNat32 tag;
    const char *tagName;
    // Identifies the class's free list to RlEntityClassMake; the list made for it is kept in
    // ClassState::records.
    LtNat32 freeList;
    // The one flag from which the class's entity mask is built at initialisation.
    LtNat32 maskFlag;
    // The class of the entities it takes as children.
    LtNat32 childClass;
    // RlForegroundBackgroundRenderThumbnail compares this with the class of the description's
    // shader to choose the icon scene.
    LtNat32 shaderClass;
    // Variables: the shader, its class, the index number, the edit state.
    LtNat32 shader, shaderClassVariable, index, editState;
};

// Variable codes start with the class number: 18 << 20 is 0x1200000. The index and the edit state
// also carry 0x8000 because SetVariable accepts them; the shader and its class can only be read.
constexpr Kind kForeground = {"foreground", 18,        0x170014,  "ForegroundEntity", 0x17002F, 192, 4,
                              0x50006,      0x1200001, 0x1200004, 0x1208002,          0x1208003};
// The child class is the background's own number, so its argument entities are backgrounds too,
// where the foreground takes class 4.
constexpr Kind kBackground = {"background", 19,      0x170015,  "BackgroundEntity", 0x170030,  19,
                              19,           0x50007, 0x1300001, 0x1300004,          0x1308002, 0x1308003};
// The order is fixed: the place in this table is the template argument K, the index into the
// arrays of ClassState, and the 0 or 1 passed by the create functions. Update also relies on 1
// being the background.
const Kind *const kKinds[2] = {&kForeground, &kBackground};

// The entities of the preview, made on the first one.
struct IconScene
{
    // The members start out null so that DestroyIconScene can take down a scene that was only
    // partly made.
    LtEntity backgroundScene = nullptr;
    LtEntity foregroundScene = nullptr;
    // Shown only with a foreground, which needs something in the picture to lie over.
    LtEntity primitive = nullptr;
    LtEntity view = nullptr;
};

// The state shared by both classes; the arrays are indexed by the place in kKinds.
struct ClassState
{
    // Set once both classes exist and cleared by the terminate call. NewRecord refuses while it is
    // false, but FreeRecord does not look at it, so records that outlive the terminate call can
    // still be freed.
    bool initialised = false;
    _LtEntityClass *classes[2] = {};
    RlFreeList *records[2] = {};
    _LtEntityMask *masks[2] = {};
    // Null until the first preview and again after a release; the next preview then builds it
    // anew.
    IconScene *icon = nullptr;
    // Raised in NewRecord and lowered in FreeRecord, with no other changes but the reset at
    // initialisation. A record handed back to the free list by another route would leave it too
    // high.
    LtNat32 count = 0;
};

// A static inside the function is made on first use, so the state does not depend on the order in
// which globals are constructed.
ClassState &State()
{
    static ClassState state;
    return state;
}

// Compares the class pointer itself. The null test matters because the table entries are null
// before initialisation and a null class would otherwise match the first.
int KindIndexOfClass(const _LtEntityClass *c)
{
    const ClassState &st = State();
    for (int i = 0; i < 2; ++i)
        if (c && st.classes[i] == c)
            return i;
    return -1;
}

// The kind of an entity of one of the classes, from its class; -1 else.
int KindIndexOf(LtEntity entity)
{
    const ClassState &st = State();
    // The pointer only shows that the class has been made; membership is decided by class number.
    for (int i = 0; i < 2; ++i)
        if (st.classes[i] && RlEntityIsOfType(entity, kKinds[i]->number))
            return i;
    return -1;
}

// The entry point is tested as well as the shader, since it may be null; the shader is then left
// alone.
void DestroyShader(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

void DestroyImage(LtImage image)
{
    if (image)
        LiImageDestroy(image);
}

// On success the record owns the description and the preview. On null the caller still owns both
// and has to destroy them, as CreateEntity, Read and TagEnd do.
RlForegroundBackgroundRecord *NewRecord(int kind, LtShaderDesc description, LtImage preview)
{
    ClassState &st = State();
    // If another class has been registered under the number, the free list went with the old
    // class, so allocating from it would touch freed memory.
    if (!st.initialised || RlEntityClassFind(kKinds[kind]->number) != st.classes[kind])
        return nullptr;
    auto *r = static_cast<RlForegroundBackgroundRecord *>(LiFreeListAllocate(st.records[kind]));
    if (!r)
        return nullptr;
    // The prepared shader and the unknown element must start out null, because FreeRecord tests
    // them to decide what to release.
    std::memset(r, 0, sizeof *r);
    r->description = description;
    r->preview = preview;
    ++st.count;
    return r;
}

// Frees a record of the kind and everything it holds; the OR of the
// statuses.
LtStatus FreeRecord(int kind, RlForegroundBackgroundRecord *r, LtNat32 flags)
{
    // Null is accepted and answers 0; TagFree depends on this when an archive value is empty.
    if (!r)
        return 0;
    ClassState &st = State();
    LtStatus status = 0;
    if (r->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(r->description, flags);
    // The record owns the prepared shader separately from the description, so destroying the
    // description does not cover it.
    DestroyShader(r->prepared);
    DestroyImage(r->preview);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    --st.count;
    LiFreeListDeallocate(st.records[kind], r);
    return status;
}

// Ownership moves up in steps: the duplicate goes into the description, that into the record, and
// the record into the entity. Each failure therefore destroys only the outermost holder made so
// far.
LtEntity CreateEntity(int kind, const char *name, LtShader shader)
{
    ClassState &st = State();
    if (!shader || !RlShaderDescCreate || !st.initialised)
        return nullptr;
    LtShader own = RlShaderDuplicate(shader);
    if (!own)
        return nullptr;
    LtShaderDesc description = RlShaderDescCreate(own, 0);
    if (!description) {
        DestroyShader(own);
        return nullptr;
    }
    RlForegroundBackgroundRecord *r = NewRecord(kind, description, nullptr);
    if (!r) {
        // The description has taken over the duplicate, so destroying own here as well would free
        // it twice.
        RlShaderDescDestroy(description, kPartlyMade);
        return nullptr;
    }
    LtEntity entity = RlEntityCreate(name, st.classes[kind], r);
    if (!entity)
        FreeRecord(kind, r, kPartlyMade);
    return entity;
}

// Answers 0 only for a value that is present and has the expected type, so callers may read the
// value without a null test afterwards. A missing value is traced as type 0.
LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    if (value && value->type == expected)
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kBadArgument;
}

// ---- The preview ----------------------------------------------------------

LtStatus SetColourArg(LtShader shader, const char *name, double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r;
    d.value.v[1] = g;
    d.value.v[2] = b;
    // A missing entry point answers 2, which IconMaterial counts as a failure like any other.
    return LiShaderSetArg ? LiShaderSetArg(shader, name, &d) : 2;
}

// The material of the foreground's icon primitive: a plain colour of
// (0.0, 0.6, 0.6), constant reflectance, no transparency or displacement.
LtMaterial IconMaterial()
{
    // All the entry points needed for building are tested before anything is made, so the steps
    // below can call them freely.
    if (!LiMaterialCreate || !LiMaterialSetShaderByPrototype || !LiMaterialSetShader || !LiShaderCreate)
        return nullptr;
    LtMaterial material = LiMaterialCreate();
    if (!material)
        return nullptr;
    LtStatus status = 0;
    if (LtShader colour = LiShaderCreate(kRlShaderColour, "plain")) {
        status |= SetColourArg(colour, "colour", 0.0, 0.6, 0.6);
        status |= LiMaterialSetShader(material, colour);
        DestroyShader(colour);
    } else {
        status |= kNoMemory;
    }
    status |= LiMaterialSetShaderByPrototype(material, kRlShaderReflectance, "constant");
    status |= LiMaterialSetShaderByPrototype(material, kRlShaderTransparency, "none");
    status |= LiMaterialSetShaderByPrototype(material, kRlShaderDisplacement, "none");
    // The steps run on after a failure and the collected status is judged once; a material that
    // lacks any of its four shaders is dropped as a whole.
    if (status & 2) {
        if (LiMaterialDestroy)
            LiMaterialDestroy(material);
        return nullptr;
    }
    return material;
}

void DestroyIconScene(IconScene *icon)
{
    if (!icon)
        return;
    // Null members are skipped, so this also serves a half-built scene. The primitive goes last,
    // after the view to which it is handed when a foreground is shown.
    for (LtEntity e : {icon->backgroundScene, icon->foregroundScene, icon->view, icon->primitive})
        if (e)
            RlEntityDestroy(e, kPartlyMade);
    delete icon;
}

// Makes the icon scenes, the view they are rendered through and the
// foreground's icon primitive with its material.
LtStatus MakeIconScene(IconScene **out)
{
    *out = nullptr;
    auto *icon = new (std::nothrow) IconScene;
    if (!icon)
        return kNoMemory;
    icon->backgroundScene = RlSceneEntityCreate("$BG icon scene");
    icon->foregroundScene = RlSceneEntityCreate("$FG icon scene");
    LtView view = LiViewCreate();
    if (!icon->backgroundScene || !icon->foregroundScene || !view) {
        // The kit view is not a member of the icon yet, so DestroyIconScene would miss it.
        if (view)
            LiViewDestroy(view);
        DestroyIconScene(icon);
        return kNoMemory;
    }
    // Looks at the origin with z up, from a distance of about 2.15, the square root of 1.44 + 2.56
    // + 0.64.
    const double eye[3] = {1.2, 1.6, 0.8}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    LiViewSetPinhole(view, eye, at, up, 2, 60.0);
    // The session view keeps a copy of the kit view.
    icon->view = RlPreviewViewCreate("$BG+FG icon view", view, 0x200002);
    LiViewDestroy(view);
    if (!icon->view) {
        DestroyIconScene(icon);
        return kNoMemory;
    }
    LtStatus status = 0;
    icon->primitive =
        RlPrimitiveEntityCreate("$FG icon primitive", 1, reinterpret_cast<LtPrimitiveCell *>(11));
    if (!icon->primitive) {
        status |= kNoMemory;
    } else {
        // The code 0xA0C001 reads as class 10, writable (0x8000), bit field (0x4000), variable 1,
        // which is why the value has the bit-field type.
        const LtData raise = RlDataNat32(0x40000002, LtTypeBitfield);
        status |= RlEntitySetVariable(icon->primitive, 0xA0C001, &raise);
        LtMaterial material = IconMaterial();
        LtEntity entity = material ? RlMaterialEntityCreate("$FG primitive material", material) : nullptr;
        if (material && LiMaterialDestroy)
            LiMaterialDestroy(material);
        if (!entity)
            status |= kNoMemory;
        else if (LtStatus linked = RlEntitySetEntity(entity, icon->primitive, nullptr, 0x40030000);
                 linked & 2) {
            // The icon does not record the material entity, so nothing else would free it once
            // linking has failed.
            RlEntityDestroy(entity, kPartlyMade);
            status |= linked;
        }
    }
    if (status & 2) {
        DestroyIconScene(icon);
        return status;
    }
    *out = icon;
    // Warnings gathered on the way are dropped, and the caller's pointer is set only for a
    // complete scene.
    return 0;
}

// ---- Slot callbacks -----------------------------------------------------

template <int K>
LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(K, static_cast<RlForegroundBackgroundRecord *>(data), flags);
}

// Copies the description and the preview. The prepared shader and the unknown element stay null in
// the copy, so its shader variable answers null until it has been updated. If the preview cannot
// be duplicated, the copy simply has none and still succeeds.
template <int K>
LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    *out = nullptr;
    auto *source = static_cast<RlForegroundBackgroundRecord *>(data);
    if (!source || !RlShaderDescCopy)
        return kBadArgument;
    LtShaderDesc description = nullptr;
    if (LtStatus status = RlShaderDescCopy(source->description, flags, &description); status & 2)
        return status;
    RlForegroundBackgroundRecord *r = NewRecord(K, description, nullptr);
    if (!r) {
        RlShaderDescDestroy(description, kPartlyMade);
        return kNoMemory;
    }
    if (source->preview)
        r->preview = RlImageDuplicate(source->preview);
    *out = r;
    return 0;
}

// The children are the argument entities of the description.
template <int K>
int SetEntity(LtEntity, void *data, LtEntity child, LtEntity, LtNat32 mode)
{
    // Answers 0 for yes or done and 1 for refused, not a status. Bit 1 of the mode asks without
    // changing anything: 0x20001 asks whether the child would fit one of the description's
    // arguments, and 0x20000 puts it there.
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    if (!r || !r->description || !RlShaderDescMatchEntity || !RlShaderDescSetArgEntity)
        return 1;
    if (mode & 1) {
        if (mode & 0x10000)
            return 0;
        if (mode & 0x20000)
            return RlEntityIsOfType(child, kKinds[K]->childClass) &&
                           RlShaderDescMatchEntity(r->description, child)
                       ? 0
                       : 1;
        return 1;
    }
    if (mode & 0x10000)
        return RlShaderDescSetArgEntity(r->description, 0, child) & 2 ? 1 : 0;
    if (mode & 0x20000) {
        // Arguments count from 1 here; 0 means that none of them takes this child.
        const LtNat32 argument = RlShaderDescMatchEntity(r->description, child);
        if (!argument)
            return 1;
        return RlShaderDescSetArgEntity(r->description, argument, child) & 2 ? 1 : 0;
    }
    return 1;
}

// Needs nothing that differs between the classes, so it is not a template. Without a description
// the list is null and the answer 0.
int Children(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    *out = nullptr;
    if (!r || !r->description || !RlShaderDescGetArgEntities)
        return 0;
    return RlShaderDescGetArgEntities(r->description, static_cast<_LtEntityMask *>(filter), flags, out);
}

// The checks run in a fixed order: is the code known, is this only a question, is there a record,
// does the type fit. For a background, 0x1318002 without its call flags is 0x1308002, the index,
// and because kAskOnly was set the answer is 0 with the value unread.
template <int K>
LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    const Kind &k = *kKinds[K];
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // Doubles as the sign of an unknown code: if it is still 0 after the comparisons, the callback
    // answers 2.
    LtNat32 expected = 0;
    if (plain == kPreview)
        expected = LtTypeGenericPtr;
    else if (plain == k.index || plain == 0x8045)
        expected = LtTypeNat32;
    else if (plain == k.editState || plain == 0x8046)
        expected = LtTypeBitfield;
    if (!expected)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    if (LtStatus status = BadType(value, expected, plain))
        return status;
    if (plain == kPreview) {
        // The record takes over the image it is given. Setting the image it already holds must not
        // destroy it, or the record would keep a dangling pointer; setting null removes the
        // preview.
        if (r->preview != value->value.ptr)
            DestroyImage(r->preview);
        r->preview = static_cast<LtImage>(value->value.ptr);
        return 0;
    }
    // Only the low 16 bits count, so 0x12345 is set as 0x2345.
    if (expected == LtTypeNat32)
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : 2;
    return RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : 2;
}

template <int K>
LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    const Kind &k = *kKinds[K];
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // Each of these four variables has two codes, one with the class number and one shared by both
    // classes.
    const bool shader = plain == k.shader || plain == 0x41,
               shaderClass = plain == k.shaderClassVariable || plain == 0x47,
               index = plain == k.index || plain == 0x8045, edit = plain == k.editState || plain == 0x8046;
    if (!shader && !shaderClass && !index && !edit && plain != kPreview)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    if (shader) {
        *out = LtData{};
        out->type = LtTypeShader;
        // Hands out the record's own shader, not a duplicate, so it must not be destroyed by the
        // reader. It is null until an update has prepared it.
        out->value.ptr = r->prepared;
    } else if (shaderClass) {
        *out = RlDataNat32(RlShaderDescGetClass ? RlShaderDescGetClass(r->description) : 0, LtTypeBitfield);
    } else if (index) {
        *out = RlDataNat32(RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) : 0);
    } else if (edit) {
        *out = RlDataNat32(RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0, LtTypeBitfield);
    } else {
        *out = RlDataPointer(r->preview);
    }
    return 0;
}

template <int K>
LtStatus Update(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    // Filled in before the checks, so a caller that ignores the failure still finds a defined
    // value.
    if (result)
        *result = 1;
    if (!r || !result || !RlShaderDescPrepare)
        return kBadArgument;
    // Gets the address of the prepared shader so that it can put one in or replace it; bit 4 of
    // the result is read below as the sign of a change.
    LtStatus status = RlShaderDescPrepare(r->description, &r->prepared, result);
    // A background that changed is told to the renderer, which may keep it
    // outside the scene's shaders.
    if (K == 1 && !(status & 2) && (*result & 4))
        if (RlRenderContext *c = RlSessionRenderContext(LiSessionGet()); c && c->change)
            c->change(r->prepared, 7);
    return status;
}

template <int K>
LtStatus Action(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    if ((code & ~kCallFlags) == kPreviewAction) {
        if (code & kAskOnly)
            return 0;
        // Rendering replaces the stored preview, so a caller without write right is refused. The
        // question comes first, so such a caller still learns that the action exists.
        if (code & kReadOnly)
            return 2;
        return RlForegroundBackgroundRenderThumbnail(entity);
    }
    if (!RlShaderDescAction)
        return 2;
    // The code goes on with its call flags, since the description has to judge them itself.
    return RlShaderDescAction(entity, r ? r->description : nullptr, code, arguments);
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || !RlArchiveWriteVersionInRange(kFirstVersion, 0) || !RlShaderDescWrite)
        return kBadArgument;
    // Read takes the description first and the preview second, so this order is part of the stored
    // form. The preview is written even if the description failed, and both statuses are reported.
    LtStatus status = RlShaderDescWrite(r->description, stream);
    return status | LiDataObjectWrite(kPreviewObject, &r->preview, s);
}

template <int K>
LtStatus Read(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    if (!RlShaderDescRead)
        return 2;
    LtShaderDesc description = nullptr;
    LtStatus status = RlShaderDescRead(entity, stream, &description);
    if (status & 2)
        return status;
    // A read that did not fail may still bring no description; a record without one is not made,
    // so this counts as a failure.
    if (!description)
        return 2;
    RlForegroundBackgroundRecord *r = NewRecord(K, description, nullptr);
    if (!r) {
        RlShaderDescDestroy(description, kPartlyMade);
        return kNoMemory;
    }
    // Reads straight into the record, so freeing the record on failure also frees whatever
    // arrived.
    status |= LiDataObjectRead(kPreviewObject, &r->preview, static_cast<RlObjectStream *>(stream));
    if (status & 2) {
        FreeRecord(K, r, kPartlyMade);
        return status;
    }
    *data = r;
    // Takes the skipped mark out of the status, so a read that is otherwise good does not report
    // it.
    return status & ~LtNat32(kObjectSkipped);
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    if (!r)
        return kBadArgument;
    // Without a printer the answer is 0, as there is nothing to report.
    return RlShaderDescDebugPrint ? RlShaderDescDebugPrint(r->description, flags) : 0;
}

// ---- Archive form ---------------------------------------------------------

int KindIndexOfTag(LtNat32 tag)
{
    for (int i = 0; i < 2; ++i)
        if (kKinds[i]->tag == tag)
            return i;
    return -1;
}

// Takes the entity node, whereas TagEnd gives back a bare record, so the value written and the
// value read differ in type. One callback serves both tags, and the class of the node's body tells
// which tag to write.
LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    const int kind = n && n->body ? KindIndexOfClass(n->body->entityClass) : -1;
    auto *r = kind >= 0 ? static_cast<RlForegroundBackgroundRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    const LtNat32 tag = kKinds[kind]->tag;
    LtStatus status = RlArchiveWriterBeginElement(writer, tag, attributes);
    if (r->preview)
        status |= RlArchiveWriteByTagCode(kImageByPointer, writer, 0, 0, r->preview);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    // The element is closed even after a failure inside it, so that begin and end stay paired.
    return status | RlArchiveWriterEndElement(writer, tag);
}

// One end callback for both tags: the element's tag picks the class.
LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    const int kind = KindIndexOfTag(static_cast<LtNat32>(RlArchiveElementGetTagCode(element)));
    if (kind < 0)
        return 2;
    LtStatus answer = 0;
    LtImage image = nullptr;
    LtShaderDesc description = nullptr;
    bool described = false;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *v = ring ? ring->Head() : nullptr; v; v = v->next) {
        RlArchiveValue &value = v->record;
        if (value.code == -1)
            continue;
        if (value.code == static_cast<int32_t>(kImageTag)) {
            // The last image wins.
            DestroyImage(image);
            image = RlArchiveImageTake(value);
            continue;
        } else if (value.code == static_cast<int32_t>(kRlShaderDescTag)) {
            // An empty description marks the read as failed and is passed
            // over; of the others the first makes the record.
            if (!value.value) {
                // A later description can still make the record: an empty one followed by a good
                // one hands the record over and answers with bit 2 set.
                answer |= 2;
                continue;
            }
            if (described) {
                // The surplus description is left in its value and not taken over, so it remains
                // the element's to free.
                answer |= kWarning;
                continue;
            }
            described = true;
            description = static_cast<LtShaderDesc>(value.value);
        } else {
            continue;
        }
        // Emptying the value marks the description as taken; otherwise the element would free it
        // as well as the record.
        value = RlArchiveValue{};
    }
    if (!description) {
        DestroyImage(image);
        return answer | 2;
    }
    RlForegroundBackgroundRecord *r = NewRecord(kind, description, image);
    if (!r) {
        RlShaderDescDestroy(description, kPartlyMade);
        DestroyImage(image);
        return kNoMemory;
    }
    // Any nonzero status, even without bit 2, means that the record was not handed over. Freeing
    // it here also frees the description and the image it has taken.
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(kind, r, kPartlyMade);
        return answer | given;
    }
    return answer;
}

template <int K>
void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(K, static_cast<RlForegroundBackgroundRecord *>(record->value), kPartlyMade);
    // Cleared so that a second call on the same value finds nothing to free.
    record->value = nullptr;
}

LtStatus RegisterTags()
{
    LcTagIntBase *tags[2] = {};
    void (*frees[2])(RlArchiveValue *) = {TagFree<0>, TagFree<1>};
    for (int i : {1, 0}) {
        const Kind &k = *kKinds[i];
        // The terminate call leaves the tags registered, so a later initialisation finds and
        // reuses them.
        if ((tags[i] = RlArchiveTagFind(k.tag)))
            continue;
        tags[i] = RlArchiveUserTagRegister(k.tag, k.tagName, nullptr, TagEnd, TagWrite, frees[i], nullptr,
                                           RlKeptElementExchange<RlForegroundBackgroundRecord>, nullptr);
        if (!tags[i])
            return kNoMemory;
    }
    // The foreground's element takes the background's attributes (neither
    // has any today).
    return RlArchiveUserTagCopyArgs(tags[1], tags[0]);
}

// The cast removes all type checking, so a callback's signature must match exactly what its slot
// is called with.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

template <int K>
_LtEntityClass *MakeClass(RlFreeList **list, _LtEntityMask *mask)
{
    const Kind &k = *kKinds[K];
    // Each K has its own static table, filled with the callbacks for that class.
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free<K>)},
        {RlClassCopy, Fn(Copy<K>)},
        {RlClassChildOperation, Fn(SetEntity<K>)},
        {RlClassChildren, Fn(Children)},
        {RlClassSetVariable, Fn(SetVariable<K>)},
        {RlClassGetVariable, Fn(GetVariable<K>)},
        {RlClassUpdate, Fn(Update<K>)},
        {RlClassAction, Fn(Action<K>)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read<K>)},
        {RlClassDebug, Fn(Debug)},
    };
    _LtEntityClass *c = RlEntityClassMake(k.name, k.number, slots, std::size(slots), k.tag, k.freeList,
                                          sizeof(RlForegroundBackgroundRecord), list);
    if (!c)
        return nullptr;
    // The mask has to exist before the class is made, which is why initialisation builds it first.
    const LtData maskValue = RlDataPointer(mask);
    RlEntityClassSetAttribute(c, 2, &maskValue);
    return c;
}

} // namespace

LtEntity RlForegroundEntityCreate(const char *name, LtShader shader)
{
    return CreateEntity(0, name, shader);
}

LtEntity RlBackgroundEntityCreate(const char *name, LtShader shader)
{
    return CreateEntity(1, name, shader);
}

// On null the caller still owns the description and the image. This needs the class to be
// initialised, just as creating an entity does.
RlForegroundBackgroundRecord *RlForegroundRecordCreate(LtShaderDesc description, LtImage preview)
{
    return NewRecord(0, description, preview);
}

RlForegroundBackgroundRecord *RlBackgroundRecordCreate(LtShaderDesc description, LtImage preview)
{
    return NewRecord(1, description, preview);
}

LtStatus RlForegroundBackgroundRenderThumbnail(LtEntity entity)
{
    ClassState &st = State();
    const int kind = KindIndexOf(entity);
    void *data = nullptr;
    if (!st.initialised || kind < 0 || (RlEntityGetData(entity, &data) & 2) || !data)
        return kBadArgument;
    auto *r = static_cast<RlForegroundBackgroundRecord *>(data);
    // The scene is chosen by the class of the shader and not by the class of the entity.
    const LtNat32 shaderClass = RlShaderDescGetClass ? RlShaderDescGetClass(r->description) : 0;
    if (shaderClass != kForeground.shaderClass && shaderClass != kBackground.shaderClass)
        return kBadArgument;
    // A failed build leaves the pointer null, so the next preview tries again.
    if (!st.icon)
        if (LtStatus status = MakeIconScene(&st.icon); status & 2)
            return status;
    IconScene &icon = *st.icon;
    const bool foreground = shaderClass == kForeground.shaderClass;
    // The entity goes into the icon scene through a reference, so it keeps its own place in the
    // tree.
    LtEntity reference = RlReferenceEntityCreate(foreground ? "$Fg ref" : "$Bg ref", nullptr, entity);
    if (!reference)
        return kNoMemory;
    LtEntity scene = foreground ? icon.foregroundScene : icon.backgroundScene;
    LtStatus status = RlEntitySetEntity(reference, scene, nullptr, 0x40030000);
    // The view gets a copy of the scene, taken after the reference was put in. From here each step
    // runs only if the one before did not fail.
    LtEntity shown = status & 2 ? nullptr : RlEntityCopy(scene, nullptr, 1);
    if (!(status & 2) && !shown)
        status = kNoMemory;
    if (!(status & 2)) {
        const LtData value = RlDataPointer(shown);
        status = RlEntitySetVariable(icon.view, 0xB08408, &value);
        // The view did not accept the copy, so it still belongs to this function; after a success
        // it is left with the view.
        if (status & 2)
            RlEntityDestroy(shown, kPartlyMade);
    }
    if (!(status & 2)) {
        LtData show[3] = {RlDataNat32(4), RlDataNat32(foreground ? 255 : 1),
                          RlDataPointer(foreground ? icon.primitive : nullptr)};
        status = RlEntityAction(icon.view, 0xB08003, show);
    }
    if (!(status & 2))
        status = RlPreviewViewRender(icon.view, &r->preview);
    // Runs on success and failure alike; a reference left behind would show this entity in the
    // next preview.
    RlEntityDestroy(reference, kPartlyMade);
    return status;
}

LtStatus RlForegroundBackgroundClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    for (int i = 0; i < 2; ++i) {
        const Kind &k = *kKinds[i];
        st.masks[i] = RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, 1, &k.maskFlag);
        st.classes[i] =
            i == 0 ? MakeClass<0>(&st.records[i], st.masks[i]) : MakeClass<1>(&st.records[i], st.masks[i]);
        if (!st.classes[i]) {
            // Undoes everything up to and including the class that failed. A finished class takes
            // its free list with it, so a list is destroyed by itself only where no class was
            // made. If the background fails, the foreground goes as a class and the background at
            // most as a list.
            for (int j = 0; j <= i; ++j) {
                if (st.classes[j])
                    RlEntityClassDestroy(st.classes[j]);
                else if (st.records[j])
                    LiFreeListDestroy(st.records[j]);
                st.classes[j] = nullptr;
                st.records[j] = nullptr;
            }
            return kNoMemory;
        }
    }
    st.icon = nullptr;
    st.count = 0;
    // Set before the tags are registered, so if that fails the classes stay usable and the
    // terminate call is still accepted.
    st.initialised = true;
    return RegisterTags();
}

LtStatus RlForegroundBackgroundClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    LtStatus status = 0;
    // A class registered over one of these took its free list with it.
    for (int i = 0; i < 2; ++i)
        if (RlEntityClassFind(kKinds[i]->number) == st.classes[i])
            status |= LiFreeListPurge(st.records[i]);
    return status;
}

// May be called at any time, also when no preview was ever made.
void RlForegroundBackgroundIconRelease()
{
    ClassState &st = State();
    DestroyIconScene(st.icon);
    st.icon = nullptr;
}

LtStatus RlForegroundBackgroundClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    RlForegroundBackgroundIconRelease();
    // The classes, their free lists and the tags are left in place; only the flag changes, which
    // stops new records.
    st.initialised = false;
    return 0;
}

LtNat32 RlForegroundBackgroundRecordCount()
{
    return State().count;
}
