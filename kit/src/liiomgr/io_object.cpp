// The object calls: each is sent to the back end that the IO mode and the
// write version choose, or offered to the back ends in turn until one
// answers. Rows that only the object stream serves answer 0x40000012 when
// that module is absent, instead of calling through an empty entry.
#include "io_vars.h"

#include <initializer_list>

namespace iomgr
{
namespace
{

// The object stream's answer for a stream it holds open but cannot count.
constexpr LtStatus kNotCounted = 256;

template <typename F>
F Entry(Record *r, Row row, int column)
{
    return reinterpret_cast<F>(r->table[row][column]);
}

// The back end a write goes to; -1 for none.
int WriteColumn(const Record *r)
{
    if (r->mode == kModeObjectStream)
        return ObjectStream;
    if (r->mode == kModeArchive)
        return Archive;
    return r->writeVersion > kLastObjectStreamVersion ? Archive : ObjectStream;
}

// Calls each present entry of the row as the mode allows until one answers
// `stop`; the mode is read again after every call, since a back end may
// change it.
template <typename F, typename Call>
LtStatus TryInTurn(Row row, LtStatus stop, Call call)
{
    Record *r = Current();
    if (!r)
        return 0x40000012;
    int first, last;
    switch (r->mode) {
    case kModeAutomatic:
        first = ObjectStream, last = Archive;
        break;
    case kModeObjectStream:
        first = last = ObjectStream;
        break;
    case kModeArchive:
        first = last = Archive;
        break;
    default:
        return 2;
    }
    LtStatus result = 2;
    for (int column = first; column <= last; ++column) {
        if (column != first && Current()->mode != kModeAutomatic)
            break;
        F f = Entry<F>(Current(), row, column);
        if (!f)
            continue;
        result = call(f);
        if (result == 0 || result == stop)
            return result;
    }
    return result;
}

} // namespace
} // namespace iomgr

using namespace iomgr;

LtStatus LiObjectOpen(void *stream, LtNat32 flags)
{
    typedef LtStatus (*F)(void *, LtNat32);
    if (flags & 2) {
        Record *r = Current();
        if (!r)
            return 0x20000012;
        F f = Entry<F>(r, RowOpen, WriteColumn(r));
        return f ? f(stream, flags) : 0x20000012;
    }
    return TryInTurn<F>(RowOpen, 0, [&](F f) { return f(stream, flags); });
}

LtStatus LiObjectClose(void *stream)
{
    typedef LtStatus (*F)(void *);
    return TryInTurn<F>(RowClose, 0, [&](F f) { return f(stream); });
}

LtStatus LiObjectWrite(void *stream, const LtObject *object)
{
    typedef LtStatus (*F)(void *, const LtObject *);
    Record *r = Current();
    if (!r)
        return 0x40000012;
    F f = Entry<F>(r, RowWrite, WriteColumn(r));
    return f ? f(stream, object) : 0x40000012;
}

LtStatus LiObjectRead(void *stream, LtObject *object)
{
    typedef LtStatus (*F)(void *, LtObject *);
    return TryInTurn<F>(RowRead, 0, [&](F f) { return f(stream, object); });
}

LtStatus LiObjectReadSpecific(void *stream, LtNat32 kind, LtObject *object)
{
    typedef LtStatus (*F)(void *, LtNat32, LtObject *);
    return TryInTurn<F>(RowReadSpecific, 0, [&](F f) { return f(stream, kind, object); });
}

LtStatus LiObjectGetNextObjectType(void *stream, LtNat32 *kind)
{
    typedef LtStatus (*F)(void *, LtNat32 *);
    return TryInTurn<F>(RowNextKind, 0, [&](F f) { return f(stream, kind); });
}

LtStatus LiObjectGetStoredObjectsCount(void *stream, LtNat32 *count)
{
    typedef LtStatus (*F)(void *, LtNat32 *);
    return TryInTurn<F>(RowCount, kNotCounted, [&](F f) { return f(stream, count); });
}

namespace
{

// The entry of a row that only the object stream serves, or none.
template <typename F>
F StreamOnly(Row row)
{
    Record *r = Current();
    return r ? Entry<F>(r, row, ObjectStream) : nullptr;
}

} // namespace

LtNat32 LiObjectGetVersion(void *stream, LtNat32 kind)
{
    typedef LtNat32 (*F)(void *, LtNat32);
    F f = StreamOnly<F>(RowGetVersion);
    return f ? f(stream, kind) : 0;
}

LtStatus LiObjectSetVersion(LtNat32 kind, LtNat32 version)
{
    typedef LtStatus (*F)(LtNat32, LtNat32);
    F f = StreamOnly<F>(RowSetVersion);
    return f ? f(kind, version) : 0x40000012;
}

LtStatus LiObjectDeclare(LtNat32 kind, LtNat32 version, LtObjectFunc write, LtObjectFunc read,
                         LtObjectFunc allocate, LtObjectFunc deallocate)
{
    typedef LtStatus (*F)(LtNat32, LtNat32, LtObjectFunc, LtObjectFunc, LtObjectFunc, LtObjectFunc);
    F f = StreamOnly<F>(RowDeclare);
    return f ? f(kind, version, write, read, allocate, deallocate) : 0x40000012;
}

LtStatus LiObjectSetFunc(LtNat32 kind, LtNat32 which, LtObjectFunc function)
{
    typedef LtStatus (*F)(LtNat32, LtNat32, LtObjectFunc);
    F f = StreamOnly<F>(RowSetFunc);
    return f ? f(kind, which, function) : 0x40000012;
}

LtObjectFunc LiObjectGetFunc(LtNat32 kind, LtNat32 which)
{
    typedef LtObjectFunc (*F)(LtNat32, LtNat32);
    F f = StreamOnly<F>(RowGetFunc);
    return f ? f(kind, which) : nullptr;
}

LtStatus LiObjectGetReadStatus(void *stream)
{
    typedef LtStatus (*F)(void *);
    F f = StreamOnly<F>(RowReadStatus);
    return f ? f(stream) : 0x40000012;
}

LtStatus LiImageCodecSetCallBack(LtNat32 codec, LtImageEncodeFunc encoder, LtImageDecodeFunc decoder)
{
    typedef LtStatus (*F)(LtNat32, LtImageEncodeFunc, LtImageDecodeFunc);
    Record *r = Current();
    if (!r)
        return 0x40000012;
    LtStatus status = 0;
    for (int column : {ObjectStream, Archive})
        if (F f = Entry<F>(r, RowCodecSet, column))
            status |= f(codec, encoder, decoder);
    return status;
}

LtStatus LiImageCodecGetCallBack(LtNat32 codec, LtImageEncodeFunc *encoder, LtImageDecodeFunc *decoder)
{
    typedef LtStatus (*F)(LtNat32, LtImageEncodeFunc *, LtImageDecodeFunc *);
    F f = StreamOnly<F>(RowCodecGet);
    return f ? f(codec, encoder, decoder) : 2;
}
