// Interpreter stubs of the IO manager: interpreted shaders reach the object
// calls by name. Each stub takes the interpreter's argument records and
// leaves the call's status in a result record of type 0.
#include "io_vars.h"

namespace
{

typedef void (*LtStub)(LtData *arguments, void *unused, LtData *result);
typedef LtStatus (*LtRegisterStub)(const char *name, LtStub stub);

void Result(LtData *result, LtStatus status)
{
    result->type = 0;
    result->value.n32 = status;
}

template <typename T>
T Arg(LtData *args, int i)
{
    return reinterpret_cast<T>(args[i].value.ptr);
}

void StubEntry(LtData *a, void *, LtData *r)
{
    Result(r, LiEntryIOManager(a[0].value.n32, Arg<LtData *>(a, 1)));
}
void StubCodecGet(LtData *a, void *, LtData *r)
{
    Result(r, LiImageCodecGetCallBack(a[0].value.n32, Arg<LtImageEncodeFunc *>(a, 1),
                                      Arg<LtImageDecodeFunc *>(a, 2)));
}
void StubCodecSet(LtData *a, void *, LtData *r)
{
    Result(r, LiImageCodecSetCallBack(a[0].value.n32, Arg<LtImageEncodeFunc>(a, 1),
                                      Arg<LtImageDecodeFunc>(a, 2)));
}
void StubClose(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectClose(a[0].value.ptr));
}
void StubDeclare(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectDeclare(a[0].value.n32, a[1].value.n32, Arg<LtObjectFunc>(a, 2),
                              Arg<LtObjectFunc>(a, 3), Arg<LtObjectFunc>(a, 4), Arg<LtObjectFunc>(a, 5)));
}
// The read-done and pre-write callbacks of a kind belong to the object
// stream, which hands them out itself; without it there is nothing to do.
void StubNoObjectStream(LtData *, void *, LtData *r)
{
    Result(r, 0x40000012);
}
void StubGetFunc(LtData *a, void *, LtData *r)
{
    r->type = 0;
    r->value.func = LiObjectGetFunc(a[0].value.n32, a[1].value.n32);
}
void StubNextType(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectGetNextObjectType(a[0].value.ptr, Arg<LtNat32 *>(a, 1)));
}
void StubReadStatus(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectGetReadStatus(a[0].value.ptr));
}
void StubGetVersion(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectGetVersion(a[0].value.ptr, a[1].value.n32));
}
void StubOpen(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectOpen(a[0].value.ptr, a[1].value.n32));
}
void StubRead(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectRead(a[0].value.ptr, Arg<LtObject *>(a, 1)));
}
void StubReadSpecific(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectReadSpecific(a[0].value.ptr, a[1].value.n32, Arg<LtObject *>(a, 2)));
}
void StubSetFunc(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectSetFunc(a[0].value.n32, a[1].value.n32, Arg<LtObjectFunc>(a, 2)));
}
void StubSetVersion(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectSetVersion(a[0].value.n32, a[1].value.n32));
}
void StubWrite(LtData *a, void *, LtData *r)
{
    Result(r, LiObjectWrite(a[0].value.ptr, Arg<const LtObject *>(a, 1)));
}

} // namespace

LtStatus RlIOManagerRegisterInterpreter()
{
    auto reg = reinterpret_cast<LtRegisterStub>(LiCallBackGet(0x9A0014));
    if (!reg)
        return 0;
    auto find = reinterpret_cast<LtStub (*)(const char *)>(LiCallBackGet(0x9A0016));
    if (find && find("LiEntryIOManager"))
        return 0;
    static const struct
    {
        const char *name;
        LtStub stub;
    } stubs[] = {
        {"LiEntryIOManager", StubEntry},
        {"LiImageCodecGetCallBack", StubCodecGet},
        {"LiImageCodecSetCallBack", StubCodecSet},
        {"LiObjectClose", StubClose},
        {"LiObjectDeclare", StubDeclare},
        {"LiObjectGetCallBack", StubNoObjectStream},
        {"LiObjectGetFunc", StubGetFunc},
        {"LiObjectGetNextObjectType", StubNextType},
        {"LiObjectGetReadStatus", StubReadStatus},
        {"LiObjectGetVersion", StubGetVersion},
        {"LiObjectOpen", StubOpen},
        {"LiObjectRead", StubRead},
        {"LiObjectReadSpecific", StubReadSpecific},
        {"LiObjectSetCallBack", StubNoObjectStream},
        {"LiObjectSetFunc", StubSetFunc},
        {"LiObjectSetVersion", StubSetVersion},
        {"LiObjectWrite", StubWrite},
    };
    LtStatus status = 0;
    for (const auto &s : stubs)
        status |= reg(s.name, s.stub);
    return status;
}
