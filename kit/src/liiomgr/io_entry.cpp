// Entry of the IO manager (module 149): its context record, the controls
// for the IO mode, the write version and the caller pointer, and the
// callbacks that set the back ends' byte functions together.
#include "io_vars.h"
#include "limemman.h"
#include "ss_entry.h"

#include <cstring>

namespace iomgr
{
namespace
{

// Callback codes of the two back ends, one pair per row of the table.
constexpr LtNat32 kRowCodes[RowTotal][2] = {
    {0x700007, 0x960007}, {0x700419, 0x960419}, {0x700418, 0x960418}, {0x700008, 0x960008},
    {0x70041D, 0x96041D}, {0x70041C, 0x96041C}, {0x700019, 0x960019}, {0x700413, 0x960413},
    {0x700006, 0x960006}, {0x700009, 0x960009}, {0x700410, 0x960410}, {0x700417, 0x960417},
    {0x70001B, 0x960442}, {0x700403, 0x960405}, {0x700402, 0x960404},
};

// Drops a function's type so that entries of different signatures share one table type; whoever
// calls the result must first cast it back to its exact signature, as Entry in the object calls
// does.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// A flat copy is enough because the record owns nothing beyond itself: both copies share the
// caller pointer and the same back-end functions, while mode and write version go their own ways
// from here.
LtStatus CopyRecord(void *record, void **copy)
{
    auto *c = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (!c)
        return 0x20000006;
    std::memcpy(c, record, sizeof(Record));
    *copy = c;
    return 0;
}

LtStatus FreeRecord(void *record)
{
    LiDeallocate(record);
    return 0;
}

// Automatic mode and the mode already in force are accepted without a look at the table. Naming
// one back end needs that back end present, and a refusal leaves the old mode standing.
LtStatus SetMode(Record *r, LtNat32 mode)
{
    if (mode == r->mode || mode == kModeAutomatic) {
        r->mode = mode;
        return 0;
    }
    if (mode == kModeObjectStream || mode == kModeArchive) {
        int column = mode == kModeObjectStream ? ObjectStream : Archive;
        // The open entry stands for the whole back end: FillTable leaves it null where the module
        // was not initialised.
        if (!r->table[RowOpen][column])
            return 0x102;
        r->mode = mode;
        return 0;
    }
    return 0x20000012;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    Record *r = Current();
    if (!r || !value)
        return 0x20000012;
    switch (code) {
    case 0x950001:
        return SetMode(r, value->value.n32);
    // Any number is accepted. It steers writes only in automatic mode: 0x07040300 lies above
    // 0x0702FFFF and goes to the archive, 0x07020000 goes to the object stream.
    case 0x950002:
        r->writeVersion = value->value.n32;
        return 0;
    case 0x950003:
        r->callerPointer = value->value.ptr;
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
    switch (code) {
    case 0x950001:
        value->type = LtTypeEnum;
        value->value.n32 = r->mode;
        return 0;
    case 0x950002:
        value->type = LtTypeEnum;
        value->value.n32 = r->writeVersion;
        return 0;
    case 0x950003:
        value->type = LtTypeGenericPtr;
        value->value.ptr = r->callerPointer;
        return 0;
    default:
        return 2;
    }
}

// The API functions handed out by code; they cannot be replaced.
LtFunc ApiFunction(LtNat32 code)
{
    switch (code) {
    case 0x950006:
        return Fn(LiObjectDeclare);
    case 0x950007:
        return Fn(LiObjectWrite);
    case 0x950008:
        return Fn(LiObjectRead);
    case 0x950009:
        return Fn(LiObjectSetFunc);
    case 0x950019:
        return Fn(LiObjectGetVersion);
    case 0x950410:
        return Fn(LiObjectGetFunc);
    case 0x950413:
        return Fn(LiObjectSetVersion);
    case 0x950417:
        return Fn(LiObjectGetReadStatus);
    case 0x950418:
        return Fn(LiObjectReadSpecific);
    case 0x950419:
        return Fn(LiObjectGetNextObjectType);
    case 0x95041C:
        return Fn(LiObjectClose);
    case 0x95041D:
        return Fn(LiObjectOpen);
    case 0x95041E:
        return Fn(LiImageCodecGetCallBack);
    case 0x95041F:
        return Fn(LiImageCodecSetCallBack);
    default:
        return nullptr;
    }
}

// The five user callbacks live in the back ends: each of ours names the
// back ends' slots it stands for (0 where a back end has none).
bool UserSlots(LtNat32 code, LtNat32 *stream, LtNat32 *archive)
{
    switch (code) {
    // The numbers cross over: our 1 is slot 2 of both back ends, and our 2 is their slot 1.
    case 0x950001:
        *stream = 0x700002, *archive = 0x960002;
        return true;
    case 0x950002:
        *stream = 0x700001, *archive = 0x960001;
        return true;
    // These keep their low 16 bits, so 0x950004 becomes 0x960004, and the object stream has no
    // counterpart.
    case 0x950003:
    case 0x950004:
    case 0x950005:
        *stream = 0, *archive = 0x960000 | (code & 0xFFFF);
        return true;
    default:
        return false;
    }
}

// User callbacks are kept in no record here: setting passes them on to the back ends and getting
// asks them again. API codes can only be read; setting one answers 0x20000012, and an unknown code
// answers 2.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (!value)
        return 0x20000012;
    LtNat32 stream = 0, archive = 0;
    if (UserSlots(code, &stream, &archive)) {
        if (set) {
            LtStatus status = 0;
            if (stream)
                status |= LiCallBackSet(stream, *value);
            // The archive is set even if the stream refused, and the status bits of both are
            // joined.
            status |= LiCallBackSet(archive, *value);
            return status;
        }
        if (!stream) {
            *value = LiCallBackGet(archive);
            return 0;
        }
        *value = LiCallBackGet(stream);
        // When the two back ends disagree, the caller still gets the stream's function, with
        // 0x20000000 as notice.
        return LiCallBackGet(archive) != *value ? 0x20000000 : 0;
    }
    LtFunc api = ApiFunction(code);
    if (set)
        return api ? 0x20000012 : 2;
    *value = api;
    return api ? 0 : 2;
}

// The record must be registered and its table filled before the codecs are set, since
// LiImageCodecSetCallBack finds the back ends through Current(). A second call in the same context
// is refused.
LtStatus Initialise()
{
    if (Current())
        return 0x20000012;
    auto *r = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (!r)
        return 0x20000006;
    std::memset(r, 0, sizeof(Record));
    LtStatus status = LiContextRegister(kModule, r, CopyRecord, FreeRecord, nullptr);
    // Only bit 2 counts as failure: 0x20000012 and 0x20000006 both carry it, 0x20000000 does not.
    // Other bits are kept and returned with the final status.
    if (status & 2) {
        LiDeallocate(r);
        return status;
    }
    r->mode = 0;
    r->writeVersion = kDefaultWriteVersion;
    r->callerPointer = nullptr;
    LtStatus filled = FillTable(r);
    if (filled & 2) {
        // With neither back end there is nothing to route to, so the registration is undone before
        // the record is freed and Current() does not keep finding it.
        LiContextUnregister(kModule);
        LiDeallocate(r);
        return filled;
    }
    r->mode = kModeAutomatic;
    status |= filled;
    status |= LiImageCodecSetCallBack(1, RlImageCodecCopyEncode, RlImageCodecCopyDecode);
    status |= LiImageCodecSetCallBack(2, RlImageCodecZlibEncode, RlImageCodecZlibDecode);
    status |= LiImageCodecSetCallBack(3, RlImageCodecJpegEncode, RlImageCodecJpegDecode);
    return status;
}

// Does nothing and answers 0 when no record is registered, so it may follow a failed Initialise.
LtStatus Terminate()
{
    Record *r = Current();
    if (!r)
        return 0;
    LtStatus status = LiContextUnregister(kModule);
    LiDeallocate(r);
    return status;
}

LtStatus Start()
{
    return RlIOManagerRegisterInterpreter();
}

} // namespace

Record *Current()
{
    return static_cast<Record *>(LiContext(kModule));
}

// Takes a snapshot: a back end initialised later stays unseen until this runs again. One back end
// is enough for success, and the other's column is then null, which the object calls test before
// calling.
LtStatus FillTable(Record *r)
{
    // An answer of 0 means initialised; 0x70 is module 112 and 0x96 module 150.
    bool stream = LiModuleIsInitialised(0x70, 0) == 0;
    bool archive = LiModuleIsInitialised(0x96, 0) == 0;
    for (int row = 0; row < RowTotal; ++row) {
        r->table[row][ObjectStream] = stream ? LiCallBackGet(kRowCodes[row][ObjectStream]) : nullptr;
        r->table[row][Archive] = archive ? LiCallBackGet(kRowCodes[row][Archive]) : nullptr;
    }
    return stream || archive ? 0 : 2;
}

} // namespace iomgr

LtStatus LiEntryIOManager(LtNat32 query, LtData *answer)
{
    using namespace iomgr;
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kModule},
        .initialise = Initialise,
        .name = "liiomgr",
        .terminate = Terminate,
        .start = Start,
        .text = "zurtkit IO manager",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164EBE9},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
