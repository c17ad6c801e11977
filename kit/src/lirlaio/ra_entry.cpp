// Entry of the archive module: its context record (form, binary options,
// keep settings, caller-source functions, the tag map and the open
// streams), its controls, and the callbacks that hand out the back-end
// operations and the element API.
#include "ss_vmstb.h"
#include "LcBinWriter.h"
#include "LcDataSourceFile.h"
#include "LcDataSourceMemory.h"
#include "LcDataSourceUser.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcPager.h"
#include "LcRootElement.h"
#include "LcTagAttributes.h"
#include "LcTagIntImage.h"
#include "LcTagIntRoot.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueCodec.h"
#include "liiomgr.h"
#include "lirlaio.h"
#include "ss_entry.h"

#include <cstring>

class LcTxtReader;

namespace rlaio
{

constexpr LtNat32 kModule = 150;
constexpr LtNat32 kIoModeControl = 0x950001, kIoModeAutomatic = 1;
// The three built-in codecs and room for callers' own.
constexpr LtNat32 kMaxCodecs = 16;

struct TagPair
{
    LtNat32 kind;
    int32_t code;
};

// One open stream: its source, writer or reader, and the root's cursor.
struct Stream
{
    void *handle;
    LcDataSource *source;
    LcObjectWriter *writer;
    LcObjectReader *reader;
    LcRootElement *cursor;
    bool rootRead;
    Stream *next;
};

struct Record
{
    LtNat32 form;
    LtNat32 imageCodec;
    RlArchiveBinaryOptions options;
    LtFunc read, write, seek, open, close;
    LtFunc parser[3];
    // Image codecs by id, for the image tags to store pixels with.
    struct
    {
        LtNat32 id;
        LtImageEncodeFunc encode;
        LtImageDecodeFunc decode;
    } codecs[kMaxCodecs];
    LtNat32 codecCount;
    TagPair *pairs;
    LtNat32 pairCount, pairCapacity;
    Stream *streams;
};

Record *Current()
{
    return static_cast<Record *>(LiContext(kModule));
}

namespace
{

LtStatus CopyRecord(void *record, void **copy)
{
    auto *from = static_cast<Record *>(record);
    auto *c = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (!c)
        return 0x20000006;
    *c = *from;
    c->streams = nullptr;
    c->pairs = nullptr;
    c->pairCapacity = c->pairCount = 0;
    if (from->pairCount) {
        c->pairs = static_cast<TagPair *>(LiAllocate(from->pairCount * sizeof(TagPair)));
        if (!c->pairs) {
            LiDeallocate(c);
            return 0x20000006;
        }
        std::memcpy(c->pairs, from->pairs, from->pairCount * sizeof(TagPair));
        c->pairCount = c->pairCapacity = from->pairCount;
    }
    *copy = c;
    return 0;
}

void CloseStream(Stream *s);

LtStatus FreeRecord(void *record)
{
    auto *r = static_cast<Record *>(record);
    while (r->streams) {
        Stream *s = r->streams;
        r->streams = s->next;
        CloseStream(s);
    }
    LiDeallocate(r->pairs);
    LiDeallocate(r);
    return 0;
}

// Without a text parser installed every one of its three calls posts that
// none is there. Each has the type the text reader calls it through.
LtStatus NoParser()
{
    LiDiagnosticBegin(2, 1338, kModule);
    LiDiagnosticEnd();
    return 2;
}

LtStatus DefaultParserCreate(void *)
{
    return NoParser();
}

LtStatus DefaultParserDestroy(LcTxtReader *)
{
    return NoParser();
}

LtStatus DefaultParserParse(LcTxtReader *, LtNat32, void *)
{
    return NoParser();
}

} // namespace

LtStatus RlArchiveTagMapAdd(int32_t code, LtNat32 kind)
{
    Record *r = Current();
    if (!r)
        return 0x20000012;
    if (r->pairCount == r->pairCapacity) {
        auto *grown = static_cast<TagPair *>(LiAllocate((r->pairCapacity + 10) * sizeof(TagPair)));
        if (!grown)
            return 0x20000006;
        if (r->pairCount)
            std::memcpy(grown, r->pairs, r->pairCount * sizeof(TagPair));
        LiDeallocate(r->pairs);
        r->pairs = grown;
        r->pairCapacity += 10;
    }
    r->pairs[r->pairCount++] = TagPair{kind, code};
    return 0;
}

int32_t RlArchiveTagForObjectKind(LtNat32 kind)
{
    Record *r = Current();
    for (LtNat32 i = 0; r && i < r->pairCount; ++i)
        if (r->pairs[i].kind == (kind & 0xFFFFFF))
            return r->pairs[i].code;
    return -1;
}

LtNat32 RlArchiveObjectKindForTag(int32_t code)
{
    Record *r = Current();
    for (LtNat32 i = 0; r && i < r->pairCount; ++i)
        if (r->pairs[i].code == code)
            return r->pairs[i].kind;
    return 0;
}

namespace
{

Stream *FindStream(Record *r, void *handle)
{
    for (Stream *s = r ? r->streams : nullptr; s; s = s->next)
        if (s->handle == handle)
            return s;
    return nullptr;
}

void Unlink(Record *r, Stream *gone)
{
    for (Stream **at = &r->streams; *at; at = &(*at)->next)
        if (*at == gone) {
            *at = gone->next;
            return;
        }
}

void CloseStream(Stream *s)
{
    if (s->writer) {
        s->writer->EndRoot();
        delete s->writer;
    }
    delete s->reader;
    delete s->cursor;
    if (s->source) {
        s->source->CloseReading();
        s->source->CloseWriting();
        s->source->Release();
    }
    LiDeallocate(s);
}

LtStatus Track(Record *r, void *handle, LcDataSource *source, bool reading);

// Opens a stream for reading in the form its first bytes show: a binary
// archive by its opening letters, a text archive by its opening markup.
// The source is made as the binary form makes it (over the caller's read
// functions when they are set), which the text reader reads as well.
LtStatus OpenToRecognise(Record *r, void *handle)
{
    LcDataSource *source = nullptr;
    if (r->read)
        source = new LcDataSourceUser(
            reinterpret_cast<LtArchiveReadFunc>(r->read), reinterpret_cast<LtArchiveWriteFunc>(r->write),
            reinterpret_cast<LtArchiveSeekFunc>(r->seek), reinterpret_cast<LtArchiveOpenFunc>(r->open),
            reinterpret_cast<LtArchiveCloseFunc>(r->close), handle, nullptr);
    else
        source = new LcDataSourceFile(static_cast<FILE *>(handle), 1, 0);
    if (!source || !source->Valid()) {
        if (source)
            source->Release();
        return 0x20000006;
    }
    if (!source->InputKindTest()) {
        if (!source->TextInputTest()) {
            source->Release();
            return 2;
        }
        source->SetTextForm(1);
    }
    return Track(r, handle, source, true);
}

// Whether the IO manager reads in its automatic mode, where the input
// rather than the form control tells the text form from the binary one.
bool ReadingAutomatically()
{
    LtData mode{};
    return LiControlGet(kIoModeControl, &mode) == 0 && mode.value.n32 == kIoModeAutomatic;
}

LtStatus Open(void *handle, LtNat32 kind)
{
    Record *r = Current();
    if (!handle || !r)
        return 0x20000012;
    if ((kind & 1) && ReadingAutomatically())
        return OpenToRecognise(r, handle);
    // A caller source frees the word its open function gets; the IO
    // manager's caller pointer stays the caller's, so the source gets none
    // and works on the stream handle it is given.
    void *callerWord = nullptr;
    LcDataSource *source = nullptr;
    const bool reading = kind & 1;
    if (r->form == 2 && !(kind & 1) && !(kind & 2))
        return 0x20000006;
    if (r->form != 1 && r->form != 2)
        return 0x20000012;
    LtFunc own = reading ? r->read : r->write;
    bool user = r->form == 2 ? own != nullptr : (!reading && r->read && r->write);
    if (user)
        source = new LcDataSourceUser(
            reinterpret_cast<LtArchiveReadFunc>(r->read), reinterpret_cast<LtArchiveWriteFunc>(r->write),
            reinterpret_cast<LtArchiveSeekFunc>(r->seek), reinterpret_cast<LtArchiveOpenFunc>(r->open),
            reinterpret_cast<LtArchiveCloseFunc>(r->close), handle, callerWord);
    else
        source = new LcDataSourceFile(static_cast<FILE *>(handle), reading ? 1 : 2, r->form == 1);
    if (!source || !source->Valid()) {
        if (source)
            source->Release();
        return 0x20000006;
    }
    if (r->form == 2 && reading && !source->InputKindTest()) {
        source->Release();
        return 2;
    }
    return Track(r, handle, source, reading);
}

// Keeps the opened source as the handle's stream, replacing an earlier
// one, and starts reading it.
LtStatus Track(Record *r, void *handle, LcDataSource *source, bool reading)
{
    auto *s = static_cast<Stream *>(LiAllocate(sizeof(Stream)));
    if (!s) {
        source->Release();
        return 0x20000006;
    }
    *s = Stream{handle, source, nullptr, nullptr, nullptr, false, nullptr};
    if (Stream *old = FindStream(r, handle)) {
        Unlink(r, old);
        CloseStream(old);
    }
    s->next = r->streams;
    r->streams = s;
    if (!reading)
        return 0;
    s->reader = new LcObjectReader;
    const LtStatus status = s->reader ? s->reader->Start(source) : 0x20000006;
    // A stream whose reading cannot start is not kept: its caller sees the
    // opening fail and never closes it, so it would outlive the handle, and
    // a later stream given the same handle (a C stream opened at the same
    // address, or the same one opened again as an object stream) would be
    // taken for it: the calls the IO manager offers each back end in turn
    // would find it and empty the records the object stream had filled.
    if (status & 2) {
        Unlink(r, s);
        CloseStream(s);
    }
    return status;
}

LtStatus Close(void *handle)
{
    Record *r = Current();
    Stream *s = FindStream(r, handle);
    if (!s)
        return 2;
    Unlink(r, s);
    LtStatus status = 0;
    if (s->writer) {
        status |= s->writer->EndRoot();
        status |= s->writer->Finish();
    }
    CloseStream(s);
    return status;
}

// Object kinds whose value lies in the record's value area itself rather
// than behind a pointer, with the kit type of the value element that
// carries them and the number of reals they hold. Kind 8 is a single in
// the area's first four bytes; the others are 8-byte reals.
struct InlineKind
{
    LtNat32 kind, tag, type, reals;
};
constexpr InlineKind kInlineKinds[] = {{8, 4, 3, 1},    {10, 8, 8, 3},   {11, 9, 9, 3},
                                       {12, 6, 7, 3},   {13, 15, 44, 6}, {14, 11, 43, 3},
                                       {15, 10, 42, 3}, {16, 16, 48, 2}, {21, 7, 49, 4}};
// Kind 19 is a matrix of sixteen reals held inline; its tag takes the
// block of reals.
constexpr LtNat32 kMatrixKind = 19, kMatrixTag = 97, kMatrixReals = 16;

const InlineKind *InlineByKind(LtNat32 kind)
{
    for (const InlineKind &k : kInlineKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const InlineKind *InlineByTag(int32_t tag)
{
    for (const InlineKind &k : kInlineKinds)
        if (static_cast<int32_t>(k.tag) == tag && k.kind != 8)
            return &k;
    return nullptr;
}

// Kinds 7 to 21 other than the wide string (7) and the end marker (9)
// keep their value in the record: what a tag gets for them is the place
// of the value, never the value's bytes taken as a pointer.
bool HeldInline(LtNat32 kind)
{
    return kind >= 8 && kind <= 21 && kind != 9;
}

LtStatus Write(void *handle, const LtObject *object)
{
    Record *r = Current();
    if (!r || !object)
        return 2;
    int32_t code = RlArchiveTagForObjectKind(object->kind);
    if (code == -1)
        return 2;
    Stream *s = FindStream(r, handle);
    if (!s || !s->source || s->reader)
        return 2;
    static const LtNat32 types[7] = {0, 1, 2, 5, 3, 4, 10};
    const LtNat32 kind = object->kind & 0xFFFFFF;
    LtData data{};
    void *value = object->value.ptr;
    if (kind >= 1 && kind <= 6) {
        data.type = types[kind];
        if (kind == 4 || kind == 5)
            data.value.d = object->value.d;
        else if (kind == 6)
            data.value.str = object->value.str;
        else
            data.value.n32 = object->value.n32;
        value = &data;
    } else if (const InlineKind *k = InlineByKind(kind)) {
        data.type = k->type;
        if (kind == 8) {
            float single = 0;
            std::memcpy(&single, object->value.bytes, sizeof single);
            data.value.d = single;
        } else {
            for (LtNat32 i = 0; i < k->reals; ++i)
                data.value.v[i] = object->value.reals[i];
        }
        value = &data;
        // The binary form has no stored layout for every kit type: refuse
        // before anything is written rather than leave an empty element
        // that would read back as nothing.
        if (!s->source->TextForm() && !LcValueCodec::Encodable(data.type))
            return 0x20000102;
    } else if (HeldInline(kind)) {
        value = const_cast<double *>(object->value.reals);
    }
    if (!s->writer) {
        s->writer = new LcObjectWriter;
        if (!s->writer)
            return 0x20000006;
        LtStatus status = s->writer->Start(s->source, r->options);
        if (status == 0)
            status = s->writer->BeginRoot();
        if (status & 2) {
            delete s->writer;
            s->writer = nullptr;
            return status;
        }
    }
    if (!value)
        return 0;
    // The record made here points at the caller's text: nothing to free.
    return s->writer->Write(value, static_cast<LtNat32>(code) | (object->kind & LcTagIntBase::kShared));
}

// Runs the reader over the whole archive once and keeps a cursor.
LtStatus ReadRoot(Stream *s)
{
    if (s->rootRead)
        return 0;
    s->rootRead = true;
    LtStatus status = s->reader->Run(nullptr);
    RlArchiveValue result = s->reader->TakeResult();
    if (status != 0) {
        LcValueRing::FreeValue(result);
        return status;
    }
    if (result.code == static_cast<int32_t>(LcTagIntRoot::kCode)) {
        s->cursor = static_cast<LcRootElement *>(result.value);
        return 0;
    }
    auto *ring = new LcValueRing;
    if (!ring || (result.code != -1 && !ring->Append(result))) {
        delete ring;
        LcValueRing::FreeValue(result);
        return 0x20000006;
    }
    s->cursor = new LcRootElement(ring);
    if (!s->cursor) {
        delete ring;
        return 0x20000006;
    }
    return 0;
}

LtStatus ReadyToRead(void *handle, Stream *&s)
{
    s = FindStream(Current(), handle);
    if (!s || !s->source)
        return 2;
    if (s->writer || !s->reader)
        return 0x20000012;
    return ReadRoot(s);
}

LtNat32 KindOf(const RlArchiveValue *v)
{
    if (!v)
        return 9;
    switch (v->code) {
    case 1:
    case 2:
    case 4:
    case 5:
        return static_cast<LtNat32>(v->code);
    case 3:
    case 12:
        return 3;
    case 17:
        return 6;
    default:
        return RlArchiveObjectKindForTag(v->code);
    }
}

// Gives the caller what was written: words and reals as values, an enum's
// word for kind 3 and a string's text for kind 6 (the caller frees the
// text with LiDeallocate); other tags hand over their object.
LtStatus Convert(RlArchiveValue v, LtObject *out)
{
    LtStatus status = v.code == -1 ? 2 : 0;
    out->kind = KindOf(&v);
    auto *data = static_cast<LtData *>(v.value);
    switch (v.code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 17:
        if (data) {
            out->byPointer = 0;
            if (v.code == 4 || v.code == 5)
                out->value.d = data->value.d;
            else if (v.code == 17)
                out->value.str = data->value.str, data->value.str = nullptr;
            else if (v.code == 3)
                out->value.n32 = data->value.n8;
            else
                out->value.n32 = data->value.n32;
        }
        LcValueRing::FreeValue(v);
        break;
    default:
        // Values of the inline kinds are copied into the record, as the
        // object stream hands them back, and their memory freed here.
        if (const InlineKind *k = InlineByTag(v.code); k && out->kind == k->kind) {
            if (data) {
                out->byPointer = 0;
                for (LtNat32 i = 0; i < k->reals; ++i)
                    out->value.reals[i] = data->value.v[i];
            }
            LcValueRing::FreeValue(v);
            break;
        }
        if (v.code == static_cast<int32_t>(kMatrixTag) && out->kind == kMatrixKind) {
            if (v.value) {
                out->byPointer = 0;
                std::memcpy(out->value.reals, v.value, kMatrixReals * sizeof(double));
            }
            LcValueRing::FreeValue(v);
            break;
        }
        // A value no object kind is paired with cannot be used by the
        // caller, who could not even free it: it goes here.
        if (out->kind == 0)
            LcValueRing::FreeValue(v);
        else
            out->value.ptr = v.value;
        break;
    }
    return status;
}

void Empty(LtObject *out)
{
    out->kind = 9;
    out->value.ptr = nullptr;
    out->byPointer = 1;
}

LtStatus Read(void *handle, LtObject *out)
{
    if (!out)
        return 0x20000012;
    // The IO manager asks each back end in turn: a stream the object stream
    // holds keeps the record as its reader left it, whose object the caller
    // frees even when the read failed.
    if (!FindStream(Current(), handle))
        return 2;
    Empty(out);
    Stream *s;
    if (LtStatus status = ReadyToRead(handle, s))
        return status;
    if (!s->cursor || s->cursor->Done())
        return 0;
    return Convert(s->cursor->Next(), out);
}

LtStatus ReadSpecific(void *handle, LtNat32 kind, LtObject *out)
{
    if (!out)
        return 0x20000012;
    if (!FindStream(Current(), handle))
        return 2;
    Empty(out);
    Stream *s;
    if (LtStatus status = ReadyToRead(handle, s))
        return status;
    if (KindOf(s->cursor ? s->cursor->Current() : nullptr) != kind)
        return 2;
    if (!s->cursor || s->cursor->Done())
        return 0;
    return Convert(s->cursor->Next(), out);
}

LtStatus NextKind(void *handle, LtNat32 *kind)
{
    if (!kind)
        return 0x20000012;
    Stream *s;
    if (LtStatus status = ReadyToRead(handle, s))
        return status;
    *kind = KindOf(s->cursor ? s->cursor->Current() : nullptr);
    return 0;
}

LtStatus Count(void *handle, LtNat32 *count)
{
    if (!count)
        return 0x20000012;
    Stream *s;
    if (LtStatus status = ReadyToRead(handle, s))
        return status;
    *count = s->cursor ? s->cursor->Count() : 0;
    return 0;
}

LtNat32 StoredVersion(void *handle)
{
    Stream *s = FindStream(Current(), handle);
    return s && s->source && s->source->Pager() ? s->source->Pager()->Version() : 0;
}

LtStatus Nothing()
{
    return 0;
}

// 2 when the id is taken or no room is left.
LtStatus ImageCodecSet(LtNat32 id, LtImageEncodeFunc encode, LtImageDecodeFunc decode)
{
    Record *r = Current();
    if (!r || r->codecCount == kMaxCodecs)
        return 2;
    for (LtNat32 i = 0; i < r->codecCount; ++i)
        if (r->codecs[i].id == id)
            return 2;
    r->codecs[r->codecCount++] = {id, encode, decode};
    // The image tag stores pixels with the codecs of its own list.
    if (auto *image = dynamic_cast<LcTagIntLtImage *>(RlArchiveTagFind(LcTagIntLtImage::kCode))) {
        auto *codec = new LcImageCodecUser(id, encode, decode);
        if (image->CodecAdd(codec) != 0)
            delete codec;
    }
    return 0;
}

LtStatus ImageCodecGet(LtNat32 id, LtImageEncodeFunc *encode, LtImageDecodeFunc *decode)
{
    Record *r = Current();
    for (LtNat32 i = 0; r && i < r->codecCount; ++i)
        if (r->codecs[i].id == id) {
            if (encode)
                *encode = r->codecs[i].encode;
            if (decode)
                *decode = r->codecs[i].decode;
            return 0;
        }
    return 2;
}

} // namespace
} // namespace rlaio

using namespace rlaio;

// Whole values and the thin entries of the element API.
LtStatus RlArchiveTagWrite(LcTagIntBase *tag, LcWriter *writer, LtNat32 group, LtNat32 key, void *value)
{
    return tag ? tag->WriteElement(tag->Code(), writer, value, static_cast<uint8_t>(group), key) : 0x20000012;
}

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value)
{
    LcTagIntBase *tag = RlArchiveTagFind(codeWord);
    return tag ? tag->WriteElement(codeWord, writer, value, static_cast<uint8_t>(group), key) : 0x20000012;
}

LcUnknownElement *RlArchiveObjectRelease(LcUnknownElement *element)
{
    RlArchiveUnknownElementRelease(element);
    return nullptr;
}

LtStatus RlArchiveValueFree(RlArchiveValue *record)
{
    if (record && record->value)
        LcValueRing::FreeValue(*record);
    return 0;
}

LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value)
{
    Record *r = Current();
    if (!source || !value || !r)
        return 0x20000012;
    LcObjectWriter writer;
    LtStatus status = writer.Start(source, r->options);
    if (status == 0)
        status |= writer.Write(value->value, static_cast<LtNat32>(value->code));
    return status | writer.Finish();
}

LtStatus RlArchiveReadValueAt(LcDataSource *source, LcDataSourceAddress *address, RlArchiveValue *out)
{
    if (!out)
        return 0x20000012;
    *out = RlArchiveValue{};
    LcObjectReader reader;
    LtStatus status = reader.Start(source);
    if (status != 0)
        return status;
    status = reader.Run(address);
    *out = reader.TakeResult();
    return status;
}

LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out)
{
    return RlArchiveReadValueAt(source, nullptr, out);
}

LtStatus RlArchiveCopy(LcDataSource *from, LcDataSource *to)
{
    Record *r = Current();
    if (!r)
        return 0x20000012;
    LtStatus status;
    {
        LcObjectReader reader;
        status = reader.StartCopy(from, to, r->options);
        if (status == 0)
            status = reader.Run(nullptr);
    }
    if (from)
        from->Reset();
    if (to)
        to->Reset();
    return status;
}

LcDataSource *RlArchiveMemorySourceCreate(int text)
{
    auto *source = new LcDataSourceMemory(text);
    if (source && !source->Valid()) {
        source->Release();
        return nullptr;
    }
    return source;
}

LtStatus RlArchiveMemorySourceAttach(LcDataSourceMemory *source, const void *data, LtNat32 length)
{
    if (!source || source->Buffer()->Length())
        return 0x20000012;
    return source->Buffer()->Attach(data, length);
}

LtNat32 RlArchiveMemorySourceGetData(LcDataSourceMemory *source, const void **data)
{
    if (!source)
        return 0;
    if (data)
        *data = source->Buffer()->Data();
    return source->Buffer()->Length();
}

LcDataSource *RlArchiveDataSourceRetain(LcDataSource *source)
{
    if (source)
        source->Retain();
    return source;
}

LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source)
{
    if (source)
        source->Release();
    return nullptr;
}

int RlArchiveDataSourceIsText(LcDataSource *source)
{
    return source && source->TextForm() ? 1 : 0;
}

LcDataSourceAddress *RlArchiveDataSourceGetAddress(LcDataSource *source)
{
    return source ? source->NewAddress() : nullptr;
}

LtStatus RlArchiveAddressDestroy(LcDataSourceAddress *address)
{
    delete address;
    return 0;
}

LtNat32 RlArchiveDataSourceCapabilities(LcDataSource *source)
{
    return source ? source->Capabilities() : 0;
}

LcGrowBuffer *RlArchiveGrowBufferCreate(LtNat32 initial, LtNat32 step)
{
    return new LcGrowBuffer(initial, step);
}

LtStatus RlArchiveBufferDestroy(LcGrowBuffer *buffer)
{
    if (!buffer)
        return 0x20000012;
    delete buffer;
    return 0;
}

LtStatus RlArchiveBufferWrite(LcGrowBuffer *buffer, const void *bytes, LtNat32 length)
{
    return buffer ? buffer->Write(bytes, length) : 0x20000012;
}

LtStatus RlArchiveBufferRead(LcGrowBuffer *buffer, void *bytes, LtNat32 length)
{
    return buffer ? buffer->Read(bytes, length) : 0x20000012;
}

LtStatus RlArchiveBufferAttach(LcGrowBuffer *buffer, const void *data, LtNat32 length)
{
    if (!buffer || buffer->Length())
        return 0x20000012;
    return buffer->Attach(data, length);
}

LtStatus RlArchiveBufferDetach(LcGrowBuffer *buffer, void **bytes, LtNat32 *length)
{
    if (!buffer || !buffer->Data())
        return 2;
    if (bytes)
        *bytes = const_cast<unsigned char *>(buffer->Data());
    if (length)
        *length = buffer->Length();
    return buffer->Detach();
}

namespace rlaio
{
namespace
{

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtFunc Handed(LtNat32 code)
{
    switch (code) {
    case 0x96041D:
        return Fn(Open);
    case 0x96041C:
        return Fn(Close);
    case 0x960007:
        return Fn(Write);
    case 0x960008:
        return Fn(Read);
    case 0x960418:
        return Fn(ReadSpecific);
    case 0x960419:
        return Fn(NextKind);
    case 0x960442:
        return Fn(Count);
    case 0x960019:
        return Fn(StoredVersion);
    case 0x960405:
        return Fn(ImageCodecSet);
    case 0x960404:
        return Fn(ImageCodecGet);
    case 0x960006:
    case 0x960009:
    case 0x960410:
    case 0x960413:
    case 0x960417:
        return Fn(Nothing);
    case 0x96042E:
        return Fn(RlArchiveUserTagRegister);
    case 0x960444:
        return Fn(RlArchiveUserTagRegisterEx);
    case 0x96042F:
        return Fn(RlArchiveUserTagAddArg);
    case 0x960430:
        return Fn(RlArchiveUserTagCopyArgs);
    case 0x960431:
        return Fn(RlArchiveTagFind);
    case 0x960433:
        return Fn(RlArchiveTagWrite);
    case 0x960432:
        return Fn(RlArchiveWriteByTagCode);
    case 0x960422:
        return Fn(RlArchiveWriterBeginElement);
    case 0x960423:
        return Fn(RlArchiveWriterEndElement);
    case 0x960420:
        return Fn(RlArchiveAttributeSet);
    case 0x960421:
        return Fn(RlArchiveAttributeGet);
    case 0x960428:
        return Fn(RlArchiveElementGetAttribute);
    case 0x960427:
        return Fn(RlArchiveElementGetAttributes);
    case 0x960424:
        return Fn(RlArchiveElementGetUserData);
    case 0x960425:
        return Fn(RlArchiveElementSetUserData);
    case 0x960426:
        return Fn(RlArchiveElementGetParent);
    case 0x96042C:
        return Fn(RlArchiveElementGetTagCode);
    case 0x96042D:
        return Fn(RlArchiveElementSetFlags);
    case 0x96042B:
        return Fn(RlArchiveElementGetValues);
    case 0x960429:
        return Fn(RlArchiveElementReturnValue);
    case 0x96042A:
        return Fn(RlArchiveElementReturnValueAs);
    case 0x960446:
        return Fn(RlArchiveElementGetDataSource);
    case 0x96041E:
        return Fn(RlArchiveObjectRelease);
    case 0x96044C:
        return Fn(RlArchiveValueFree);
    case 0x960443:
        return Fn(RlArchiveTagMapAdd);
    case 0x960434:
        return Fn(RlArchiveTypeToTagCode);
    case 0x960438:
        return Fn(RlArchiveMemorySourceCreate);
    case 0x960439:
        return Fn(RlArchiveMemorySourceAttach);
    case 0x96043A:
        return Fn(RlArchiveMemorySourceGetData);
    case 0x960449:
        return Fn(RlArchiveDataSourceRetain);
    case 0x96043B:
        return Fn(RlArchiveDataSourceRelease);
    case 0x960447:
        return Fn(RlArchiveDataSourceIsText);
    case 0x96044A:
        return Fn(RlArchiveDataSourceGetAddress);
    case 0x96044B:
        return Fn(RlArchiveAddressDestroy);
    case 0x960448:
        return Fn(RlArchiveDataSourceCapabilities);
    case 0x960436:
        return Fn(RlArchiveWriteValue);
    case 0x960435:
        return Fn(RlArchiveReadValue);
    case 0x960445:
        return Fn(RlArchiveReadValueAt);
    case 0x960437:
        return Fn(RlArchiveCopy);
    case 0x96043C:
        return Fn(RlArchiveGrowBufferCreate);
    case 0x96043D:
        return Fn(RlArchiveBufferDestroy);
    case 0x96043E:
        return Fn(RlArchiveBufferWrite);
    case 0x96043F:
        return Fn(RlArchiveBufferRead);
    case 0x960440:
        return Fn(RlArchiveBufferAttach);
    case 0x960441:
        return Fn(RlArchiveBufferDetach);
    default:
        return nullptr;
    }
}

LtFunc *Settable(Record *r, LtNat32 code)
{
    switch (code) {
    case 0x960001:
        return &r->write;
    case 0x960002:
        return &r->read;
    case 0x960003:
        return &r->seek;
    case 0x960004:
        return &r->open;
    case 0x960005:
        return &r->close;
    case 0x960401:
    case 0x960402:
    case 0x960403:
        return &r->parser[code - 0x960401];
    default:
        return nullptr;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    Record *r = Current();
    if (!r || !value)
        return 0x20000012;
    if (LtFunc *slot = Settable(r, code)) {
        if (set)
            *slot = *value;
        else
            *value = *slot;
        return 0;
    }
    if (set)
        return 0x20000012;
    *value = Handed(code);
    return *value ? 0 : 2;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    Record *r = Current();
    if (!r || !value)
        return 0x20000012;
    switch (code) {
    case 0x960001:
        r->imageCodec = value->value.n32;
        return 0;
    case 0x960002:
        LcTagManager::SetKeepUnknown(value->value.n32 != 0);
        return 0;
    case 0x960003:
        LcTagManager::SetWriteKept(value->value.n32 != 0);
        return 0;
    case 0x960401:
        if (value->value.n32 != 1 && value->value.n32 != 2)
            return 2;
        r->form = value->value.n32;
        return 0;
    case 0x960402:
        r->options.pageFlags = value->value.n32;
        return 0;
    case 0x960403:
        r->options.layoutFlags = value->value.n32;
        return 0;
    case 0x960404:
        if (value->value.n32 < LcPager::kMinExponent || value->value.n32 > LcPager::kMaxExponent)
            return 0x20000012;
        r->options.exponent = value->value.n32;
        return 0;
    default:
        return 2;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    Record *r = Current();
    if (!r || !value)
        return 0x20000012;
    std::memset(value, 0, sizeof *value);
    switch (code) {
    case 0x960001:
        value->type = LtTypeEnum, value->value.n32 = r->imageCodec;
        return 0;
    case 0x960002:
        value->type = LtTypeBoolean, value->value.n32 = LcTagManager::KeepUnknown();
        return 0;
    case 0x960003:
        value->type = LtTypeBoolean, value->value.n32 = LcTagManager::WriteKept();
        return 0;
    case 0x960401:
        value->type = LtTypeEnum, value->value.n32 = r->form;
        return 0;
    case 0x960402:
        value->type = LtTypeBitfield, value->value.n32 = r->options.pageFlags;
        return 0;
    case 0x960403:
        value->type = LtTypeBitfield, value->value.n32 = r->options.layoutFlags;
        return 0;
    case 0x960404:
        value->type = LtTypeNat8, value->value.n32 = r->options.exponent;
        return 0;
    default:
        return 2;
    }
}

// The value tags' object kinds, in the order the tag manager records them.
// (object kind, tag code) in the order recorded; objects given to the
// object-level calls, and embedded object streams read back, find their
// tag through the first pair of their kind: images, shaders, materials,
// views and matrices as well as the values.
constexpr TagPair kValuePairs[] = {{1, 1},  {2, 2},   {4, 4},   {8, 4},   {5, 5},   {12, 6},  {21, 7},
                                   {10, 8}, {11, 9},  {15, 10}, {14, 11}, {3, 12},  {13, 15}, {16, 16},
                                   {6, 17}, {37, 18}, {30, 64}, {31, 65}, {32, 96}, {19, 97}};

LtStatus Initialise()
{
    if (Current())
        return 0x20000012;
    auto *r = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (!r)
        return 0x20000006;
    std::memset(static_cast<void *>(r), 0, sizeof(Record));
    r->form = 2;
    r->imageCodec = 3;
    r->options = RlArchiveBinaryOptions{};
    r->open = reinterpret_cast<LtFunc>(LiFileOpen);
    r->close = reinterpret_cast<LtFunc>(LiFileClose);
    r->parser[0] = reinterpret_cast<LtFunc>(DefaultParserCreate);
    r->parser[1] = reinterpret_cast<LtFunc>(DefaultParserDestroy);
    r->parser[2] = reinterpret_cast<LtFunc>(DefaultParserParse);
    LtStatus status = LiContextRegister(kModule, r, CopyRecord, FreeRecord, nullptr);
    if (status & 2) {
        LiDeallocate(r);
        return status;
    }
    LcTagManager::SetKeepUnknown(true);
    LcTagManager::SetWriteKept(true);
    for (const TagPair &pair : kValuePairs)
        status |= RlArchiveTagMapAdd(pair.code, pair.kind);
    return status;
}

LtStatus Terminate()
{
    Record *r = Current();
    if (!r)
        return 0;
    LtStatus status = RlArchiveTagManagerDestroy() != 0 ? 2 : 0;
    status |= LiContextUnregister(kModule);
    FreeRecord(r);
    return status;
}

// The module's interpreter table, in the kit's stub convention
// (ss_vmstb.h): interpreted shaders resolve the entry's name once per
// process, but its stub answers 0x20000012, since the entry function
// installs modules.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryRLAIO", nullptr},
};

LtStatus Start()
{
    return RlVmRegisterTable(kStubs);
}

} // namespace
} // namespace rlaio

LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = rlaio::ControlSet,
        .controlGet = rlaio::ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, rlaio::kModule},
        .initialise = rlaio::Initialise,
        .name = "lirlaio",
        .terminate = rlaio::Terminate,
        .start = rlaio::Start,
        .text = "zurtkit tagged archive",
        .callBacks = rlaio::CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164EBB2},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The element API's functions that have no callback code.
LcDataSource *RlArchiveFindDataSource(void *stream)
{
    rlaio::Stream *s = nullptr;
    for (s = rlaio::Current() ? rlaio::Current()->streams : nullptr; s && s->handle != stream; s = s->next) {
    }
    return s ? s->source : nullptr;
}

LtStatus RlArchiveDataSourceSetCallBack(LcDataSource *source, LtNat32 code, LtFunc function)
{
    if (!source || source->KindNumber() != 1 || code < 0x950001 || code > 0x950005)
        return 0x20000012;
    return static_cast<LcDataSourceUser *>(source)->SetCallBack(code, function);
}

LcTagAttributes *RlArchiveAttributesCreate()
{
    auto *attributes = new LcTagAttributes;
    if (attributes && !attributes->TableValid()) {
        delete attributes;
        return nullptr;
    }
    return attributes;
}

LtStatus RlArchiveAttributesDestroy(LcTagAttributes *attributes)
{
    delete attributes;
    return 0;
}

LtStatus RlArchiveTagSetRaw(LtNat32 code, LtNat32 raw)
{
    LcTagIntBase *tag = RlArchiveTagFind(code);
    if (!tag)
        return 0x20000012;
    tag->SetRaw(raw);
    return 0;
}

LtStatus RlArchiveSetBinaryOptions(const RlArchiveBinaryOptions *options)
{
    rlaio::Record *r = rlaio::Current();
    if (!r || !options)
        return 0x20000012;
    r->options.pageFlags = options->pageFlags;
    r->options.layoutFlags = options->layoutFlags;
    if (options->exponent < LcPager::kMinExponent || options->exponent > LcPager::kMaxExponent)
        return 0x20000000;
    r->options.exponent = options->exponent;
    return 0;
}

LtNat32 RlArchiveImageCodecSetting()
{
    rlaio::Record *r = rlaio::Current();
    return r ? r->imageCodec : 3;
}

LtStatus RlArchiveGetBinaryOptions(RlArchiveBinaryOptions *options)
{
    if (!options)
        return 0x20000012;
    rlaio::Record *r = rlaio::Current();
    *options = r ? r->options : RlArchiveBinaryOptions{};
    return 0;
}

LtStatus RlArchiveReport(int flag, const char *text)
{
    LiDiagnosticBegin(flag ? 0x40000000 : 0x20000000, flag ? 1339 : 1340, rlaio::kModule);
    LiDiagnosticString(text ? text : "");
    LiDiagnosticEnd();
    return 0;
}

LtStatus RlArchiveTextParser(LtFunc functions[3])
{
    rlaio::Record *r = rlaio::Current();
    for (int i = 0; i < 3; ++i)
        functions[i] = r ? r->parser[i] : nullptr;
    return r ? 0 : 0x20000012;
}

LcDataSource *RlArchiveFileStreamSourceCreate(FILE *stream, LtNat32 kind, int text)
{
    if (!stream || (kind != 1 && kind != 2))
        return nullptr;
    auto *source = new LcDataSourceFile(stream, kind, text);
    if (source && !source->Valid()) {
        source->Release();
        return nullptr;
    }
    return source;
}
