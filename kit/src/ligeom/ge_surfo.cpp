// Surface contents on primitives and surface objects: the contents change
// and its notifications, the application's blocks made, converted and
// freed, and property values read and written in them.
#include "ge_model.h"
#include "ge_surf.h"
#include "limemman.h"

#include <cstring>

namespace
{

// The type of a generic pointer value.
constexpr LtNat32 kTypeGenericPtr = 11;

// Keeps a primitive's surface contents and the blocks of its entities in step. A change of
// contents stores the new record and calls the change handler of each class whose layout differs;
// a handler can then pass its entity and the old contents to LiSurfObjCreate, which builds the new
// block and carries the values over. Reading and writing a value go through the primitive's
// current layout, so a block must always match the contents stored at that moment. Writing a
// property that has no place yet widens the contents first.
LtStatus ReadContents(LtPrimitive primitive, LtSurfContents *out)
{
    *out = nullptr;
    LtData d{};
    const LtStatus status = LiPrimitiveGetProperty(primitive, kRlSurfContentsProperty, &d);
    // A stored property answers the address of the key of its object; a
    // primitive that does not store it answers the default get's pointer at
    // a zero word. An object that is no surface contents gives none.
    if (status == 0 && d.type == kTypeGenericPtr && d.value.ptr)
        *out = RlSurfContentsKnown(RlGeomKeyObjectAt(d.value.ptr, kRlKeyGeneric));
    return status;
}

LtStatus WriteContents(LtPrimitive primitive, LtSurfContents contents)
{
    // The primitive keeps a key of the contents; null clears it.
    LtData d{};
    d.type = kTypeGenericPtr;
    d.value.ptr = contents;
    return LiPrimitiveSetProperty(primitive, kRlSurfContentsProperty, &d);
}

// Only three class bits count, so any id of a class serves where a class id is asked for: 513 and
// 519 both give 2.
LtNat32 ClassOf(LtNat32 id)
{
    return (id >> 8) & 7;
}

// Calls the change handler of the id when it has one; *called says
// whether it did.
LtStatus Notify(LtPrimitive primitive, void *entity, void *block, LtNat32 id, LtSurfContents old,
                LtNat32 removed, bool *called = nullptr)
{
    // Without a handler the result is 0 and *called is left alone, so the caller has to set it to
    // false beforehand.
    const RlSurfPropertyDecl *d = RlSurfPropertyDeclared(id);
    auto change = d ? reinterpret_cast<RlSurfChangeFunc>(d->change) : nullptr;
    if (!change)
        return 0;
    if (called)
        *called = true;
    return change(primitive, entity, block, id, old, removed);
}

// The id that stands for a whole class in notifications, 257 or 513. Notify looks up the handler
// in that id's own declaration.
LtNat32 ClassId(LtNat32 surfClass)
{
    return surfClass * 256 + 1;
}

// Visits the properties with storage in index order and does not stop at a failure. The statuses
// are or-ed together, so a result may mix several codes: 1 and 2 give 3.
template <class F>
LtStatus EachStored(const RlSurfLayout *l, F &&f)
{
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlSurfCapacity; ++index)
        if (l->entries[index].offset >= 0)
            status |= f(index, RlSurfPropertyDeclared(l->surfClass * 256 + index));
    return status;
}

// The callback is not given the block, only the entity, so the application's block pointer must be
// set before this is called.
LtStatus Init(const RlSurfPropertyDecl *d, LtPrimitive primitive, void *entity, LtNat32 index)
{
    auto init = d ? reinterpret_cast<RlSurfInitFunc>(d->init) : nullptr;
    return init ? init(primitive, entity, index) : 0;
}

LtStatus Destroy(const RlSurfPropertyDecl *d, LtPrimitive primitive, void *entity)
{
    auto destroy = d ? reinterpret_cast<RlSurfDestroyFunc>(d->destroy) : nullptr;
    return destroy ? destroy(primitive, entity) : 0;
}

// Null means either a layout without storage or a failed allocation; callers tell them apart by
// blockSize. The block is zeroed, so a property without an init callback starts as zero.
void *NewBlock(RlSurfLayout *l)
{
    if (!l->pool)
        return nullptr;
    void *block = LiFreeListAllocate(l->pool);
    if (block)
        std::memset(block, 0, l->blockSize);
    return block;
}

} // namespace

// The id matters only when the contents is null or unchanged; it then names the property whose
// handler is called. A real change notifies by class instead.
LtStatus RlSurfContentsChange(LtPrimitive primitive, void *entity, void **block, LtSurfContents contents,
                              LtNat32 id)
{
    LtSurfContents current = nullptr;
    if (LtStatus status = ReadContents(primitive, &current))
        return status;
    if (!contents)
        return Notify(primitive, nullptr, nullptr, id, nullptr, 0);
    if (contents == current) {
        void *held = block ? *block : nullptr;
        // A caller that passes a block pointer asks about one entity; with no block or no entity
        // there is nothing to tell a handler.
        if (block && (!held || !entity))
            return 0;
        void *who = block ? entity : nullptr;
        if (id)
            return Notify(primitive, who, held, id, nullptr, 0);
        LtStatus status = 0;
        for (LtNat32 i = 0; i < contents->count; ++i)
            status = Notify(primitive, who, held, ClassId(contents->layouts[i]->surfClass), nullptr, 0);
        return status;
    }
    // Classes that disappear are dealt with before the new contents is written, so their destroy
    // callbacks and handlers still find the old layout on the primitive.
    LtStatus status = 0;
    if (current)
        for (LtNat32 i = 0; i < current->count; ++i) {
            const RlSurfLayout *gone = current->layouts[i];
            if (RlSurfContentsLayout(contents, gone->surfClass))
                continue;
            EachStored(gone,
                       [&](LtNat32, const RlSurfPropertyDecl *d) { return Destroy(d, primitive, nullptr); });
            // The last argument, 1, marks the class as removed; the other notifications here pass
            // 0.
            status = Notify(primitive, nullptr, nullptr, ClassId(gone->surfClass), nullptr, 1);
        }
    // Written before the handlers below run, because LiSurfObjCreate takes the new layout from the
    // primitive and only the old one from its argument.
    const LtStatus written = WriteContents(primitive, contents);
    bool notified = false;
    for (LtNat32 i = 0; i < contents->count; ++i) {
        const RlSurfLayout *now = contents->layouts[i];
        const RlSurfLayout *before = RlSurfContentsLayout(current, now->surfClass);
        // Layouts are shared, so the same pointer means the same mask. Adding a property to class
        // 2 leaves class 1 blocks as they are, without a call.
        if (before == now)
            continue;
        // A class that is new gets a null old contents, which makes LiSurfObjCreate build a fresh
        // block rather than convert one.
        status = Notify(primitive, nullptr, nullptr, ClassId(now->surfClass), before ? current : nullptr, 0,
                        &notified);
    }
    return notified ? status : written;
}

LtStatus LiPrimitiveSetSurfContents(LtPrimitive primitive, LtSurfContents contents)
{
    if (!primitive)
        return 0;
    RlPrimitiveChanged(primitive);
    LtSurfContents current = nullptr;
    // The status can be ignored because ReadContents clears its output first: a failed read counts
    // as having no contents.
    ReadContents(primitive, &current);
    if (contents) {
        if (current) {
            if (current != contents)
                RlSurfContentsChange(primitive, nullptr, nullptr, contents, 0);
            return 0;
        }
        // First attachment: no blocks exist to convert, so each class is notified with a null old
        // contents.
        if (LtStatus status = WriteContents(primitive, contents))
            return status;
        LtStatus status = 0;
        for (LtNat32 i = 0; i < contents->count; ++i)
            status =
                Notify(primitive, nullptr, nullptr, ClassId(contents->layouts[i]->surfClass), nullptr, 0);
        return status;
    }
    // Clearing passes through the empty contents, because RlSurfContentsChange given null only
    // notifies. Against the empty record every present class counts as gone, so its destroy
    // callbacks and removal notice run before the property is cleared.
    if (LtSurfContents empty = LiSurfContentsMatch(0, nullptr))
        RlSurfContentsChange(primitive, nullptr, nullptr, empty, 0);
    WriteContents(primitive, nullptr);
    return 0;
}

LtSurfContents LiPrimitiveGetSurfContents(LtPrimitive primitive)
{
    LtSurfContents current = nullptr;
    if (!primitive || ReadContents(primitive, &current) != 0)
        return nullptr;
    return current;
}

// With a null old contents this makes a first block for the entity; otherwise it converts *block
// from old's layout to the primitive's current one. The new contents must already be on the
// primitive, and *block must have been laid out by old.
LtStatus LiSurfObjCreate(LtPrimitive primitive, void *entity, void **block, LtNat32 classId,
                         LtSurfContents old)
{
    if (!primitive || !entity || !block)
        return 2;
    RlPrimitiveChanged(primitive);
    const LtNat32 surfClass = ClassOf(classId);
    LtSurfContents current = LiPrimitiveGetSurfContents(primitive);
    RlSurfLayout *now = RlSurfContentsLayout(current, surfClass);
    if (!old) {
        if (!current)
            return 2;
        // The class has no properties here, so the entity needs no block and *block is left as it
        // was.
        if (!now)
            return 0;
        *block = NewBlock(now);
        if (!*block && now->blockSize)
            return kRlGeomNoMemory;
        return EachStored(now, [&](LtNat32 index, const RlSurfPropertyDecl *d) {
            return Init(d, primitive, entity, index);
        });
    }
    RlSurfLayout *before = RlSurfContentsLayout(old, surfClass);
    if (!before)
        return 2;
    void *oldBlock = *block;
    void *newBlock = nullptr;
    LtStatus status = 0;
    // When the class is gone there is no new block; each stored property then takes the destroy
    // path below and *block ends up null.
    if (now) {
        newBlock = NewBlock(now);
        if (!newBlock && now->blockSize)
            return kRlGeomNoMemory;
        *block = newBlock;
        status |= EachStored(now, [&](LtNat32 index, const RlSurfPropertyDecl *d) {
            return Init(d, primitive, entity, index);
        });
    }
    for (LtNat32 index = 0; index < kRlSurfCapacity; ++index) {
        const RlLayoutEntry from = before->entries[index];
        const RlLayoutEntry to = now ? now->entries[index] : RlLayoutEntry{-1, 0};
        const RlSurfPropertyDecl *d = RlSurfPropertyDeclared(surfClass * 256 + index);
        // Offsets may move even for a kept property: a 4-byte integer at 0 goes to 8 once an
        // 8-byte double joins the class. The copy follows the init callbacks above, so old values
        // replace what those wrote.
        if (from.offset >= 0 && to.offset >= 0) {
            if (oldBlock && newBlock)
                std::memcpy(static_cast<char *>(newBlock) + to.offset,
                            static_cast<const char *>(oldBlock) + from.offset,
                            from.size < to.size ? from.size : to.size);
        } else if (to.offset >= 0) {
            status |= Init(d, primitive, entity, index);
        } else if (from.offset >= 0) {
            // The value goes with the old layout: its destroy callback sees
            // the primitive and the entity as they were.
            WriteContents(primitive, old);
            *block = oldBlock;
            status |= Destroy(d, primitive, entity);
            // Puts the new contents and block back at once, so the remaining properties are
            // handled against the new state.
            WriteContents(primitive, current);
            *block = newBlock;
        }
    }
    // Freed last, since the copies and destroy callbacks above still need it, and to the old
    // layout's pool, as each layout with storage has its own.
    if (oldBlock && before->pool)
        LiFreeListDeallocate(before->pool, oldBlock);
    *block = newBlock;
    return status;
}

// Frees the memory only; no destroy callback runs. The pool comes from the primitive's current
// contents, so the block must have been made for that layout. Nulling *block makes a second call
// harmless.
LtStatus LiSurfObjDestroy(LtPrimitive primitive, void **block, LtNat32 classId)
{
    if (!primitive || !block)
        return 0;
    RlPrimitiveChanged(primitive);
    RlSurfLayout *l = RlSurfContentsLayout(LiPrimitiveGetSurfContents(primitive), ClassOf(classId));
    if (!l)
        return 0;
    if (*block && l->pool)
        LiFreeListDeallocate(l->pool, *block);
    *block = nullptr;
    return 0;
}

// A stored value is answered as a pointer into the block, not as a copy, whatever its declared
// type. It holds until the block is converted or freed.
LtStatus LiSurfObjGetEntityProperty(LtPrimitive primitive, void *block, LtNat32 id, LtData *out)
{
    if (!primitive || !out)
        return 2;
    RlSurfLayout *l = RlSurfContentsLayout(LiPrimitiveGetSurfContents(primitive), ClassOf(id));
    const LtNat32 index = id & 0xFF;
    if (!l || index >= kRlSurfCapacity)
        return 0;
    const int16_t offset = l->entries[index].offset;
    if (offset >= 0) {
        // A stored value needs the entity's block to live in.
        if (!block)
            return 2;
        out->type = kTypeGenericPtr;
        out->value.ptr = static_cast<char *>(block) + offset;
        return 0;
    }
    // A property without storage is answered by its get callback, which may be given a null block;
    // with no such callback the result is 2.
    const RlSurfPropertyDecl *d = RlSurfPropertyDeclared(id);
    auto get = d ? reinterpret_cast<RlSurfGetFunc>(d->get) : nullptr;
    return get ? get(primitive, block, out, index) : 2;
}

LtStatus LiSurfObjSetEntityProperty(LtPrimitive primitive, void *entity, void **block, LtNat32 id,
                                    LtData *value)
{
    if (!primitive || !value)
        return 2;
    RlPrimitiveChanged(primitive);
    LtSurfContents current = LiPrimitiveGetSurfContents(primitive);
    if (!current)
        return 0;
    const LtNat32 surfClass = ClassOf(id), index = id & 0xFF;
    if (!RlSurfContentsLayout(current, surfClass)) {
        // The empty contents is never widened.
        if (current->count == 0)
            return 0;
        // The class is missing, so it is added for the whole primitive, and its handler can give
        // blocks to the entities. The contents is read again because the old handle no longer
        // describes the primitive.
        LiPrimitiveSetSurfContents(primitive, LiSurfContentsUnion(current, 1, &id));
        current = LiPrimitiveGetSurfContents(primitive);
    }
    RlSurfLayout *l = RlSurfContentsLayout(current, surfClass);
    if (!l || index >= kRlSurfCapacity)
        return 0;
    const void *from = value->value.ptr;
    if (!from)
        return 2;
    // The common case: the place exists and the value is overwritten. The caller's pointer must
    // reach at least the entry's size in bytes.
    if (l->entries[index].offset >= 0 && block && *block) {
        std::memcpy(static_cast<char *>(*block) + l->entries[index].offset, from, l->entries[index].size);
        return 0;
    }
    // Reached when the property has no storage in the layout or the entity has no block. If the
    // property is already in the set, the union returns the same handle and RlSurfContentsChange
    // takes its unchanged path.
    LtSurfContents widened = LiSurfContentsUnion(current, 1, &id);
    if (!widened)
        return kRlGeomNoMemory;
    const LtStatus status = RlSurfContentsChange(primitive, entity, block, widened, id);
    if (status)
        return status;
    // Layout and *block are both read again, since the handler may have replaced the block and
    // moved the offsets. The value is stored only if there is now a place for it.
    RlSurfLayout *w = RlSurfContentsLayout(LiPrimitiveGetSurfContents(primitive), surfClass);
    if (w && w->entries[index].offset >= 0 && block && *block)
        std::memcpy(static_cast<char *>(*block) + w->entries[index].offset, from, w->entries[index].size);
    return 0;
}

// Runs the init callback again for a stored property. The block itself is not touched here, so
// without a callback the value stays.
LtStatus LiSurfObjResetSurfProperty(LtPrimitive primitive, void *entity, LtNat32 id)
{
    RlPrimitiveChanged(primitive);
    RlSurfLayout *l = RlSurfContentsLayout(LiPrimitiveGetSurfContents(primitive), ClassOf(id));
    const LtNat32 index = id & 0xFF;
    if (!l || index >= kRlSurfCapacity || l->entries[index].offset < 0)
        return 0;
    return Init(RlSurfPropertyDeclared(id), primitive, entity, index);
}

// Removes the property from the primitive's contents, and so from every entity of its class, not
// from one. With notifyOnly set, the handler is called and the contents stays unchanged.
LtStatus LiSurfObjDestroyEntityProperty(LtPrimitive primitive, LtNat32 id, LtNat32 notifyOnly)
{
    if (notifyOnly)
        return Notify(primitive, nullptr, nullptr, id, nullptr, 0);
    RlPrimitiveChanged(primitive);
    LtSurfContents current = LiPrimitiveGetSurfContents(primitive);
    if (LiSurfContentsFindOffset(current, id) < 0)
        return 0;
    LtSurfContents without = LiSurfContentsSubtract(current, 1, &id);
    // Removing the last property gives the empty record, not null, so null here can only be a
    // failure.
    if (!without)
        return kRlGeomNoMemory;
    // If the property was the last of its class, the handler is told that the class is removed;
    // otherwise it gets the old contents to convert from.
    return RlSurfContentsChange(primitive, nullptr, nullptr, without, id);
}

LtStatus LiSurfObjDebugSurfProperty(void)
{
    return 0;
}
