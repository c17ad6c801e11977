// Plug-in archives: ".rla" files holding one plug-in entity saved by the
// session, whose plug-in record is a "PlugIn" archive element with the
// record's class, type, versions and needed features as attributes and
// its data as one child element tagged by the class handler. Reading an
// element initialises its plug-in through the handler.
//
// Archives are read from the library folder and from the archive folder
// (controls 0x940002 and 0x940003), from trusted files only, and written
// into the archive folder only, never over an existing file.
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "lirlaio.h"
#include "pl_vars.h"
#include "sn_store.h"
#include "sn_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

using namespace plugin;

namespace
{

// Not plugin::kTag, the record word of the same name.
constexpr LtNat32 kElementTag = 0x940001, kObjectType = 0x960001;
constexpr LtNat32 kNoTag = 0xFFFFFFFFu;

// The session functions, of the types they are handed out as.
typedef decltype(&LiEntityRead) ReadFunc;
typedef decltype(&LiEntityWrite) WriteFunc;
typedef decltype(&LiEntityDestroy) DestroyFunc;

// The attributes after the class, with the record words they fill.
constexpr struct
{
    LtNat32 number;
    PlugInWord word;
    LtNat32 type;
} kAttributes[] = {{2, kType, LtTypeEnum},
                   {3, kVersion, LtTypeEnum},
                   {4, kRequired, LtTypeEnum},
                   {5, kLevel, LtTypeBitfield}};

bool IsNumber(const LtData *value)
{
    return value &&
           (value->type == LtTypeEnum || value->type == LtTypeNat32 || value->type == LtTypeBitfield);
}

LtData Word32(LtNat32 type, uintptr_t word)
{
    LtData d{};
    d.type = type;
    d.value.n32 = static_cast<LtNat32>(word);
    return d;
}

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *p = static_cast<RlPlugIn *>(value);
    if (!p)
        return 0x20000012;
    RlPlugInHandler *h = LiPlugInHandlerGet(static_cast<LtNat32>(p->words[kClass]));
    const LtNat32 tag = h ? static_cast<LtNat32>(h->words[kHTag]) : kNoTag;
    if (tag == kNoTag) {
        LtStatus status = RlArchiveWriterBeginElement(writer, kElementTag, nullptr);
        return status | RlArchiveWriterEndElement(writer, kElementTag);
    }
    LtData cls = Word32(LtTypeEnum, p->words[kClass]);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &cls, 0);
    for (const auto &a : kAttributes) {
        LtData v = Word32(a.type, p->words[a.word]);
        status |= RlArchiveAttributeSet(attributes, a.number, &v, 0);
    }
    status |= RlArchiveWriterBeginElement(writer, kElementTag, attributes);
    if (!(status & 2) && p->words[kData])
        status |= RlArchiveWriteByTagCode(tag, writer, 0, 0, reinterpret_cast<void *>(p->words[kData]));
    return status | RlArchiveWriterEndElement(writer, kElementTag);
}

LtStatus Give(LcElementFrame *element, RlPlugIn *p, LtStatus answer)
{
    if (LtStatus given = RlArchiveElementReturnValue(element, p)) {
        LiPlugInDestroy(p);
        return given;
    }
    return answer;
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    RlPlugIn *p = LiPlugInCreate();
    if (!p)
        return 0x20000006;
    const LtData *cls = RlArchiveElementGetAttribute(element, 1, 1);
    if (!cls)
        return Give(element, p, 0);
    if (!IsNumber(cls)) {
        LiPlugInDestroy(p);
        return 2;
    }
    p->words[kClass] = cls->value.n32;
    RlPlugInHandler *h = LiPlugInHandlerGet(cls->value.n32);
    if (!h) {
        LiPlugInDestroy(p);
        return status | 2;
    }
    for (const auto &a : kAttributes) {
        const LtData *v = RlArchiveElementGetAttribute(element, a.number, 1);
        if (!IsNumber(v)) {
            LiPlugInDestroy(p);
            return 2;
        }
        p->words[a.word] = v->value.n32;
    }
    // The first value handed up under the handler's tag is the data; it is
    // the record's from now on.
    const auto tag = static_cast<int32_t>(static_cast<LtNat32>(h->words[kHTag]));
    if (LcValueRing *ring = tag != -1 ? RlArchiveElementGetValues(element) : nullptr)
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (v->record.code == tag && v->record.value) {
                p->words[kData] = reinterpret_cast<uintptr_t>(v->record.value);
                v->record = RlArchiveValue{};
                break;
            }
    LtStatus answer = 0;
    State *s = Current();
    if (s && s->on && h->words[kHEnabled] && h->words[kHInitialise])
        answer = reinterpret_cast<LtPlugInInitialiseFunc>(h->words[kHInitialise])(p, LiCallBackGet(0x104C1),
                                                                                  LiCallBackGet(0x104C2));
    return Give(element, p, answer);
}

void TagFree(RlArchiveValue *record)
{
    if (!record || !record->value)
        return;
    LiPlugInDestroy(static_cast<RlPlugIn *>(record->value));
    record->value = nullptr;
}

// The element content this kit does not interpret stays with the record.
LtStatus TagExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *p = record ? static_cast<RlPlugIn *>(record->value) : nullptr;
    if (!p || !io)
        return 0;
    auto *held = reinterpret_cast<LcUnknownElement *>(p->words[kElement]);
    if (store) {
        if (held && held != *io)
            RlArchiveUnknownElementRelease(held);
        p->words[kElement] = reinterpret_cast<uintptr_t>(*io);
    } else {
        *io = held;
    }
    return 0;
}

// An archive held in memory as the session's reader takes its bytes: a
// request past the end fails, so a damaged archive that asks to skip far
// ahead ends at once rather than seek on beyond the end of a file.
struct Bytes
{
    std::vector<unsigned char> data;
    size_t at = 0;
};

LtStatus BytesRead(void *buffer, LtNat32 length, void *handle)
{
    auto *b = static_cast<Bytes *>(handle);
    if (b->data.size() - b->at < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, b->data.data() + b->at, length);
    b->at += length;
    return 0;
}

// Plug-in archives hold one plug-in: anything larger is not one.
constexpr off_t kLargestArchive = 16 << 20;

bool ReadWhole(int fd, const struct stat &st, Bytes *bytes)
{
    if (st.st_size > kLargestArchive)
        return false;
    bytes->data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes->data.size()) {
        ssize_t n = read(fd, bytes->data.data() + done, bytes->data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads one archive through the session's reader of stored trees, which
// reads its "PlugIn" elements; the entity read is not kept.
void ReadArchive(const std::string &path)
{
    auto read = reinterpret_cast<ReadFunc>(SessionFunction(0x170418));
    auto destroy = reinterpret_cast<DestroyFunc>(SessionFunction(0x170429));
    struct stat st
    {};
    int fd = OpenTrusted(path.c_str(), &st);
    if (fd < 0)
        return;
    Bytes bytes;
    const bool whole = ReadWhole(fd, st, &bytes);
    close(fd);
    LtEntity entity = whole && read && destroy ? read(&bytes, BytesRead, 0) : nullptr;
    if (entity)
        destroy(entity);
    else
        Post(kSeverityError, 1403, {Text(path.c_str()), Word(0)});
}

} // namespace

namespace plugin
{

LtStatus RegisterArchiveTag()
{
    if (LiModuleIsInitialised(150, 0) != 0 || RlArchiveTagFind(kElementTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kElementTag, "PlugIn", nullptr, TagEnd, TagWrite, TagFree,
                                                 nullptr, TagExchange, nullptr);
    if (!tag)
        return 0x20000006;
    LtStatus status = RlArchiveUserTagAddArg(tag, 1, "class", LtTypeEnum);
    status |= RlArchiveUserTagAddArg(tag, 2, "type", LtTypeEnum);
    status |= RlArchiveUserTagAddArg(tag, 3, "version", LtTypeEnum);
    status |= RlArchiveUserTagAddArg(tag, 4, "required_version", LtTypeEnum);
    status |= RlArchiveUserTagAddArg(tag, 5, "rla_enabled_level", LtTypeBitfield);
    return status | rlaio::RlArchiveTagMapAdd(kElementTag, kObjectType);
}

LtStatus ReadArchives(State *state)
{
    if (!state->on)
        return 0;
    // A plug-in read from an archive is not offered to be archived again.
    state->reading = 1;
    for (const char *folder : {state->directory, state->archives}) {
        if (!folder || folder[0] != '/' ||
            (folder == state->archives && state->directory && std::string(folder) == state->directory))
            continue;
        for (const std::string &file : FolderFiles(folder, ".rla"))
            ReadArchive(std::string(folder) + "/" + file);
    }
    state->reading = 0;
    return 0;
}

LtStatus WriteArchiveExclusive(LtEntity entity, const std::string &path, int *existed)
{
    *existed = 0;
    auto write = reinterpret_cast<WriteFunc>(SessionFunction(0x17041A));
    if (!write)
        return 0x20000012;
    struct stat there
    {};
    if (lstat(path.c_str(), &there) == 0) {
        *existed = 1;
        return 0;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    std::string temporary = folder + "/.plugin-archive-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return 2;
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        return 2;
    }
    LtStatus status = write(entity, file, nullptr, 0);
    if (!(status & 2) && (std::fflush(file) != 0 || fsync(fileno(file)) != 0))
        status = 2;
    if (std::fclose(file) != 0 && !(status & 2))
        status = 2;
    // A second name for the complete file: it fails when the name is taken,
    // so an archive there, or one made meanwhile, is never replaced.
    if (!(status & 2) && link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST)
            *existed = 1;
        else
            status = 2;
    }
    unlink(temporary.c_str());
    if (!(status & 2) && !*existed)
        RlSessionSyncFolder(folder.c_str());
    return status;
}

} // namespace plugin
