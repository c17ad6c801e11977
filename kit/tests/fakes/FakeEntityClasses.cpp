#include "FakeEntityClasses.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liobject.h"

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "LcValueRing.h"

#include <algorithm>
#include <cstring>
#include <cstdio>

// The render queue's edit lock depth, when the queue is linked in.
LI_EXPORT LtNat32 RlRenderQueueEditDepth(void) __attribute__((weak));

namespace
{

LtStatus Free(LtEntity entity, void *data, LtNat32)
{
    ++FakeClassCalls().calls[0];
    auto *d = static_cast<FakeEntityData *>(data);
    FakeClassCalls().freed.push_back(d);
    FakeClassCalls().editDepthInFree = FakeEditLockDepth();
    if (d->onFree)
        d->onFree(entity);
    delete d;
    return 0;
}

LtEntity DefaultEntity()
{
    ++FakeClassCalls().calls[1];
    return nullptr;
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32, void **out)
{
    ++FakeClassCalls().calls[2];
    auto *d = static_cast<FakeEntityData *>(data);
    auto *copy = new FakeEntityData;
    copy->value = d ? d->value : 0;
    *out = copy;
    return 0;
}

LtStatus Merge(LtEntity, void *, LtEntity, void *, void *, LtNat32)
{
    ++FakeClassCalls().calls[3];
    return 0;
}

int ChildOperation(LtEntity, void *, LtEntity, LtEntity, LtNat32)
{
    ++FakeClassCalls().calls[4];
    return 0;
}

int Children(LtEntity, void *data, void *, LtNat32, LtEntityRef *out)
{
    ++FakeClassCalls().calls[5];
    auto *d = static_cast<FakeEntityData *>(data);
    *out = nullptr;
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
        *out = RlEntityRefAllocate(*it, *out);
    return static_cast<int>(d->children.size());
}

LtEntity LinkTarget(LtEntity, void *data)
{
    ++FakeClassCalls().calls[6];
    return static_cast<FakeEntityData *>(data)->target;
}

template <int Slot>
LtStatus Counted()
{
    ++FakeClassCalls().calls[Slot];
    return 0;
}

} // namespace

FakeClassRecord &FakeClassCalls()
{
    static FakeClassRecord record;
    return record;
}

FakeEntityData *FakeData(int value)
{
    auto *d = new FakeEntityData;
    d->value = value;
    return d;
}

_LtEntityClass *FakeTestClassRegister()
{
    return FakeTestClassRegisterAs("test", 0);
}

_LtEntityClass *FakeTestClassRegisterAs(const char *name, LtNat32 number)
{
    _LtEntityClass *c = number ? RlEntityClassCreate(name, number) : LiEntityClassCreate(name);
    const LtFunc slots[15] = {reinterpret_cast<LtFunc>(Free),
                              reinterpret_cast<LtFunc>(DefaultEntity),
                              reinterpret_cast<LtFunc>(Copy),
                              reinterpret_cast<LtFunc>(Merge),
                              reinterpret_cast<LtFunc>(ChildOperation),
                              reinterpret_cast<LtFunc>(Children),
                              nullptr,
                              reinterpret_cast<LtFunc>(Counted<7>),
                              reinterpret_cast<LtFunc>(Counted<8>),
                              reinterpret_cast<LtFunc>(Counted<9>),
                              reinterpret_cast<LtFunc>(Counted<10>),
                              reinterpret_cast<LtFunc>(Counted<11>),
                              reinterpret_cast<LtFunc>(Counted<12>),
                              reinterpret_cast<LtFunc>(Counted<13>),
                              reinterpret_cast<LtFunc>(Counted<14>)};
    for (LtNat32 slot = 0; slot < 15; ++slot)
        LiEntityClassSetCallBack(c, slot, slots[slot]);
    return c;
}

_LtEntityClass *FakeLinkClassRegister()
{
    _LtEntityClass *c = LiEntityClassCreate("testlink");
    LiEntityClassSetCallBack(c, 0, reinterpret_cast<LtFunc>(Free));
    LiEntityClassSetCallBack(c, 6, reinterpret_cast<LtFunc>(LinkTarget));
    return c;
}

int FakeEditLockDepth()
{
    return RlRenderQueueEditDepth ? static_cast<int>(RlRenderQueueEditDepth()) : 0;
}

LtStatus RlUserDataListCopy(void *list, void **copy)
{
    if (!list || !copy)
        return 0x20000012;
    *copy = new FakeUserDataList(*static_cast<FakeUserDataList *>(list));
    return 0;
}

LtStatus RlUserDataListUpdate(void **list, const char *key, LtNat32 flags, const LtData *value)
{
    if (!list)
        return 0x20000012;
    auto *l = static_cast<FakeUserDataList *>(*list);
    if (!key) {
        if (!value) {
            delete l;
            *list = nullptr;
        }
        return 0;
    }
    if (!l)
        *list = l = new FakeUserDataList;
    if (value) {
        l->entries[key] = *value;
        l->flags[key] = flags;
    } else {
        l->entries.erase(key);
        l->flags.erase(key);
    }
    return 0;
}

LtStatus RlUserDataListFind(void *list, const char *key, LtNat32 flags, LtData *out)
{
    auto *l = static_cast<FakeUserDataList *>(list);
    if (reinterpret_cast<uintptr_t>(key) <= 2) {
        *out = LtData{};
        out->type = LtTypeNat32;
        out->value.n32 = l ? static_cast<LtNat32>(l->entries.size()) : 0;
        return 0;
    }
    if (!l)
        return 2;
    auto it = l->entries.find(key);
    if (it == l->entries.end() || ((flags & 1) && !(l->flags[key] & 1)))
        return 2;
    *out = it->second;
    return 0;
}

LtStatus RlUserDataListWrite(void *list, void *stream)
{
    auto *l = static_cast<FakeUserDataList *>(list);
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 count = l ? static_cast<LtNat32>(l->entries.size()) : 0;
    LtStatus status = LiDataObjectWrite(2, &count, s);
    if (!l)
        return status;
    for (auto &[key, value] : l->entries) {
        if (value.type == LtTypeString)
            return 2;
        const char *text = key.c_str();
        LtNat32 flags = l->flags[key], type = value.type, words[2] = {};
        std::memcpy(words, &value.value, sizeof words);
        status |= LiDataObjectWrite(6, &text, s) | LiDataObjectWrite(2, &flags, s) |
                  LiDataObjectWrite(2, &type, s) | LiDataObjectWrite(2, &words[0], s) |
                  LiDataObjectWrite(2, &words[1], s);
    }
    return status;
}

LtStatus RlUserDataListRead(void **list, void *stream)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 count = 0;
    LtStatus status = LiDataObjectRead(2, &count, s);
    if (status & 2)
        return status;
    for (LtNat32 i = 0; i < count; ++i) {
        char *key = nullptr;
        LtNat32 flags = 0, type = 0, words[2] = {};
        status = LiDataObjectRead(6, &key, s);
        status |= LiDataObjectRead(2, &flags, s) | LiDataObjectRead(2, &type, s) |
                  LiDataObjectRead(2, &words[0], s) | LiDataObjectRead(2, &words[1], s);
        if ((status & 2) || !key || type == LtTypeString) {
            LiDeallocate(key);
            return 2;
        }
        LtData value{};
        value.type = type;
        std::memcpy(&value.value, words, sizeof words);
        RlUserDataListUpdate(list, key, flags, &value);
        LiDeallocate(key);
    }
    return 0;
}

namespace
{

// One user-data entry as an archive element: key, entry flags, type and
// the value's eight bytes as two words.
constexpr LtNat32 kUserDatumTag = 0x170092;

struct UserDatum
{
    std::string key;
    LtNat32 flags;
    LtData value;
};

LtStatus UserDatumWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *d = static_cast<UserDatum *>(value);
    LtNat32 words[2] = {};
    std::memcpy(words, &d->value.value, sizeof words);
    LtData key{};
    key.type = LtTypeString;
    key.value.str = d->key.c_str();
    const LtData flags = RlDataNat32(d->flags, LtTypeNat32), type = RlDataNat32(d->value.type, LtTypeNat32),
                 low = RlDataNat32(words[0], LtTypeNat32), high = RlDataNat32(words[1], LtTypeNat32);
    LtStatus status =
        RlArchiveAttributeSet(attributes, 1, &key, 0) | RlArchiveAttributeSet(attributes, 2, &flags, 0) |
        RlArchiveAttributeSet(attributes, 3, &type, 0) | RlArchiveAttributeSet(attributes, 4, &low, 0) |
        RlArchiveAttributeSet(attributes, 5, &high, 0);
    return status | RlArchiveWriterBeginElement(writer, kUserDatumTag, attributes);
}

LtStatus UserDatumEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtData *key = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *parts[4];
    for (LtNat32 i = 0; i < 4; ++i)
        if (!(parts[i] = RlArchiveElementGetAttribute(element, i + 2, 1)))
            return 2;
    if (!key || key->type != LtTypeString || !key->value.str || parts[1]->value.n32 == LtTypeString)
        return 2;
    auto *d = new UserDatum{key->value.str, parts[0]->value.n32, LtData{}};
    d->value.type = parts[1]->value.n32;
    const LtNat32 words[2] = {parts[2]->value.n32, parts[3]->value.n32};
    std::memcpy(&d->value.value, words, sizeof words);
    if (RlArchiveElementReturnValue(element, d) != 0) {
        delete d;
        return 2;
    }
    return 0;
}

void UserDatumFree(RlArchiveValue *record)
{
    delete static_cast<UserDatum *>(record->value);
    record->value = nullptr;
}

} // namespace

LtStatus RlUserDataTagsRegister(void)
{
    if (RlArchiveTagFind(kUserDatumTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kUserDatumTag, "UserDatum", nullptr, UserDatumEnd,
                                                 UserDatumWrite, UserDatumFree, nullptr, nullptr, nullptr);
    if (!tag)
        return 0x20000006;
    return RlArchiveUserTagAddArg(tag, 1, "key", LtTypeString) |
           RlArchiveUserTagAddArg(tag, 2, "flags", LtTypeNat32) |
           RlArchiveUserTagAddArg(tag, 3, "type", LtTypeNat32) |
           RlArchiveUserTagAddArg(tag, 4, "low", LtTypeNat32) |
           RlArchiveUserTagAddArg(tag, 5, "high", LtTypeNat32);
}

LtStatus RlUserDataListWriteElements(void *list, LcWriter *writer)
{
    auto *l = static_cast<FakeUserDataList *>(list);
    LtStatus status = 0;
    for (auto &[key, value] : l ? l->entries : std::map<std::string, LtData>{}) {
        if (value.type == LtTypeString)
            return 2;
        UserDatum d{key, l->flags[key], value};
        status |= RlArchiveWriteByTagCode(kUserDatumTag, writer, 0, 0, &d);
    }
    return status;
}

LtStatus RlUserDataListTakeElementValue(void **list, int32_t code, void *value)
{
    if (code != static_cast<int32_t>(kUserDatumTag))
        return 2;
    auto *d = static_cast<UserDatum *>(value);
    LtStatus status = RlUserDataListUpdate(list, d->key.c_str(), d->flags, &d->value);
    delete d;
    return status & 2 ? 0 : status;
}
