// Writing and reading the entity lists of clipboard and drag data.
#include "OLE/LcObject.h"

#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleStreamLock.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_store.h"

#include <cstring>
#include <string_view>

namespace
{
constexpr uint16_t kClassTag = 0xFFFF;
constexpr std::string_view kClassName = "LcObject";
// Entity write flag of the kit: the header instead of the whole entity.
constexpr LtNat32 kHeaderOnly = 8;
// The smallest entity record (its length word and a byte) and key.
constexpr size_t kMinEntityBytes = 5, kKeyBytes = 4;
// The smallest object: class record, data length and kind.
constexpr size_t kMinObjectBytes = 6 + kClassName.size() + 4 + 4;

void PutU16(QByteArray *out, uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out->append(b, 2);
}

void PutU32(QByteArray *out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out->append(b, 4);
}

// A bounded reader over the bytes: a read past the end fails and leaves
// the cursor where it was.
struct Cursor
{
    const unsigned char *at;
    size_t left;

    bool U16(uint16_t *v)
    {
        if (left < 2)
            return false;
        *v = static_cast<uint16_t>(at[0] | (at[1] << 8));
        at += 2;
        left -= 2;
        return true;
    }
    bool U32(uint32_t *v)
    {
        if (left < 4)
            return false;
        *v = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
             (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
        at += 4;
        left -= 4;
        return true;
    }
    bool Take(size_t n, Cursor *part)
    {
        if (left < n)
            return false;
        *part = {at, n};
        at += n;
        left -= n;
        return true;
    }
};

LtStatus SinkToArray(const void *data, LtNat32 length, void *handle)
{
    static_cast<QByteArray *>(handle)->append(static_cast<const char *>(data),
                                              static_cast<qsizetype>(length));
    return 0;
}

LtStatus SourceFromCursor(void *buffer, LtNat32 length, void *handle)
{
    auto *c = static_cast<Cursor *>(handle);
    if (c->left < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, c->at, length);
    c->at += length;
    c->left -= length;
    return 0;
}

// One entity in the kit's stored form, or null when the kit cannot read it
// or leaves bytes of the record unread.
_LtEntity *ReadEntity(Cursor record)
{
    Cursor c = record;
    _LtEntity *entity = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(LcOleStreamLock());
        entity = LiEntityRead(&c, SourceFromCursor, 0);
    }
    if (entity && c.left != 0) {
        LiEntityDestroy(entity);
        return nullptr;
    }
    return entity;
}

LcObject::Error ReadData(Cursor data, LcObject::Read *out)
{
    uint32_t kind = 0;
    if (!data.U32(&kind))
        return LcObject::eTRUNCATED;
    if (kind != LcObject::kCurrentKind && kind != LcObject::kOlderKind)
        return LcObject::eBAD_KIND;
    out->older = kind == LcObject::kOlderKind;
    uint32_t pid = 0, low = 0, high = 0, count = 0;
    if (!data.U32(&pid))
        return LcObject::eTRUNCATED;
    if (!out->older && (!data.U32(&low) || !data.U32(&high)))
        return LcObject::eTRUNCATED;
    if (!data.U32(&out->windowKey) || !data.U32(&count))
        return LcObject::eTRUNCATED;
    out->pid = static_cast<int>(pid);
    out->serial = (static_cast<uint64_t>(high) << 32) | low;
    // Every entity needs its record and its key: a count the bytes cannot
    // hold is refused before anything is made.
    if (count > data.left / (kMinEntityBytes + kKeyBytes))
        return LcObject::eBAD_COUNT;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        Cursor record{};
        if (!data.U32(&length) || !data.Take(length, &record))
            return LcObject::eTRUNCATED;
        _LtEntity *entity = ReadEntity(record);
        if (!entity)
            return LcObject::eBAD_ENTITY;
        out->entities.push_back(entity);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        if (!data.U32(&key))
            return LcObject::eTRUNCATED;
        out->keys.push_back(key);
    }
    return data.left == 0 ? LcObject::eOK : LcObject::eTRAILING;
}
} // namespace

bool LcObject::Read::SameProcess() const
{
    // The older layout has no serial: its process id alone decides.
    if (older)
        return pid == LcOleEntityKeys::ProcessId();
    return LcOleEntityKeys::Instance().IsThisProcess(pid, serial);
}

void LcObject::Read::DestroyEntities()
{
    for (_LtEntity *entity : entities)
        LiEntityDestroy(entity);
    entities.clear();
}

LcObject::Error LcObject::Write(const _LtEntityRef *list, bool headers, uint32_t windowKey, QByteArray *out,
                                int *skipped, uint32_t kind)
{
    if (skipped)
        *skipped = 0;
    if (!out)
        return eWRITE_FAILED;
    std::vector<_LtEntity *> live;
    for (const _LtEntityRef *node = list; node; node = node->next) {
        if (LcOleEntityKeys::IsLive(node->entity))
            live.push_back(node->entity);
        else if (skipped)
            ++*skipped;
    }
    if (live.empty())
        return eNO_ENTITIES;
    QByteArray data;
    PutU32(&data, kind);
    PutU32(&data, static_cast<uint32_t>(LcOleEntityKeys::ProcessId()));
    if (kind == kCurrentKind) {
        const uint64_t serial = LcOleEntityKeys::Instance().ProcessSerial();
        PutU32(&data, static_cast<uint32_t>(serial));
        PutU32(&data, static_cast<uint32_t>(serial >> 32));
    }
    PutU32(&data, windowKey);
    PutU32(&data, static_cast<uint32_t>(live.size()));
    for (_LtEntity *entity : live) {
        QByteArray record;
        LtStatus status = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(LcOleStreamLock());
            status = LiEntityWrite(entity, &record, SinkToArray, headers ? kHeaderOnly : 0);
        }
        if ((status & 2) || record.isEmpty())
            return eWRITE_FAILED;
        PutU32(&data, static_cast<uint32_t>(record.size()));
        data.append(record);
    }
    for (_LtEntity *entity : live)
        PutU32(&data, LcOleEntityKeys::Instance().KeyOf(entity));

    out->clear();
    PutU32(out, 1);
    PutU16(out, kClassTag);
    PutU16(out, kSchema);
    PutU16(out, static_cast<uint16_t>(kClassName.size()));
    out->append(kClassName.data(), static_cast<qsizetype>(kClassName.size()));
    PutU32(out, static_cast<uint32_t>(data.size()));
    out->append(data);
    return eOK;
}

LcObject::Error LcObject::ReadObjects(const QByteArray &bytes, std::vector<Read> *out)
{
    if (!out)
        return eTRUNCATED;
    out->clear();
    Cursor c{reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<size_t>(bytes.size())};
    uint32_t count = 0;
    if (!c.U32(&count))
        return eTRUNCATED;
    if (count > c.left / kMinObjectBytes)
        return eBAD_COUNT;
    Error error = eOK;
    for (uint32_t i = 0; i < count && error == eOK; ++i) {
        uint16_t tag = 0, schema = 0, nameLength = 0;
        Cursor name{}, data{};
        uint32_t length = 0;
        if (!c.U16(&tag) || !c.U16(&schema) || !c.U16(&nameLength) || !c.Take(nameLength, &name)) {
            error = eTRUNCATED;
            break;
        }
        if (tag != kClassTag || schema != kSchema ||
            std::string_view(reinterpret_cast<const char *>(name.at), name.left) != kClassName) {
            error = eBAD_CLASS;
            break;
        }
        if (!c.U32(&length) || !c.Take(length, &data)) {
            error = eTRUNCATED;
            break;
        }
        out->emplace_back();
        error = ReadData(data, &out->back());
    }
    if (error == eOK && c.left != 0)
        error = eTRAILING;
    if (error != eOK) {
        for (Read &read : *out)
            read.DestroyEntities();
        out->clear();
    }
    return error;
}

LcObject::Error LcObject::ReadFirst(const QByteArray &bytes, Read *out)
{
    if (!out)
        return eTRUNCATED;
    *out = Read{};
    std::vector<Read> all;
    const Error error = ReadObjects(bytes, &all);
    if (error != eOK)
        return error;
    if (all.empty())
        return eNO_ENTITIES;
    *out = std::move(all.front());
    for (size_t i = 1; i < all.size(); ++i)
        all[i].DestroyEntities();
    return eOK;
}

const char *LcObject::ErrorText(Error error)
{
    switch (error) {
    case eOK:
        return "no error";
    case eTRUNCATED:
        return "the data ends inside a field";
    case eBAD_CLASS:
        return "the data holds no entity object";
    case eBAD_COUNT:
        return "a count exceeds the data";
    case eBAD_KIND:
        return "the entity object has an unknown layout";
    case eBAD_ENTITY:
        return "an entity of the data cannot be read";
    case eTRAILING:
        return "bytes follow the last object";
    case eNO_ENTITIES:
        return "no entity to carry";
    case eWRITE_FAILED:
        return "an entity cannot be written";
    }
    return "unknown error";
}
