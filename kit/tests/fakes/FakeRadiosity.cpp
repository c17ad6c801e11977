/*
 * Answers as module 6, keeping a pretend radiosity solution as a few counters in one static record
 * that FakeRadiosity() hands out. FakeRadiosityEntry offers the handlers: Execute changes the
 * counters, ControlSet and ControlGet reach the settings, and CallBacks gives out the functions
 * for refinements, saving and drawing. Encode and Decode turn the solution into 32 bytes and back,
 * and the mesh callbacks, the object stream and the archive tag share that form. Initialise has to
 * run before the object types and default controls exist, and Start then adds the archive tag.
 * Many calls also leave a line of text in the record's call list, so a caller can check what ran
 * and in which order.
 */
#include "FakeRadiosity.h"

#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "TestShaders.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "ligeom.h"
#include "limeshio.h"
#include "liobject.h"
#include "LcTagIntShader.h"
#include "ss_entry.h"

#include <cstddef>
#include <cstring>

struct RlRadiosityRefinement;

// The kit's geometry, where the program links it.
LI_EXPORT LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 flags) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive) __attribute__((weak));
LI_EXPORT LtReference *LiPrimitiveListCreate(LtNat32 count, LtPrimitive *primitives) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 destroyPrimitives)
    __attribute__((weak));
LI_EXPORT LtContents LiContentsMatch(LtNat32 count, const LtNat32 *ids) __attribute__((weak));

namespace
{

// The same number has separate meanings in separate tables: 0x60002 is the solution's object type
// and archive tag here, a step in Execute and the creation of a refinement in CallBacks.
constexpr LtNat32 kRefinementType = 0x60001, kSolutionType = 0x60002, kSolutionTag = 0x60002;
// Four bytes of mark, five words of four bytes and eight bytes of convergence: 4 + 20 + 8 = 32. A
// field added to Encode and Decode has to change this too.
constexpr size_t kSolutionBytes = 32;

void Log(const std::string &line)
{
    FakeRadiosity().calls.push_back(line);
}

// Upper case without a prefix, so code 0x6000A is logged as "6000A". Eight digits and the closing
// zero fit well within the buffer.
std::string Hex(LtNat32 v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(v));
    return text;
}

// Real values are taken from the double member for both float and double types, the rest from the
// 32-bit word. A float of 0.5 gives "0.5", and a null pointer or type 0 gives "unset".
std::string ValueText(const LtData *v)
{
    if (!v || v->type == 0)
        return "unset";
    char text[64];
    if (v->type == LtTypeFloat || v->type == LtTypeDouble)
        std::snprintf(text, sizeof text, "%.6g", v->value.d);
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(v->value.n32));
    return text;
}

// Lowest byte first whatever the machine's own order: 0x60002 is stored as 02 00 06 00.
void PutWord(unsigned char *p, LtNat32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

LtNat32 GetWord(const unsigned char *p)
{
    LtNat32 v = 0;
    // The byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= LtNat32{p[i]} << (8 * i);
    return v;
}

// Words sit at offsets 4 to 20 and convergence at 24, which Decode must mirror. The record's
// lastId, controls and forced statuses are left out.
std::vector<unsigned char> Encode()
{
    const FakeRadiosityRecord &r = FakeRadiosity();
    std::vector<unsigned char> b(kSolutionBytes);
    std::memcpy(b.data(), "FRS1", 4);
    PutWord(&b[4], r.hasSolution);
    PutWord(&b[8], r.id);
    PutWord(&b[12], r.steps);
    PutWord(&b[16], r.primaries);
    PutWord(&b[20], r.percent);
    uint64_t bits;
    // Copying the bit pattern keeps the double exact. For 1.0 the bits are 0x3FF0000000000000, so
    // the word at 24 is 0 and the word at 28 is 0x3FF00000.
    std::memcpy(&bits, &r.convergence, 8);
    PutWord(&b[24], static_cast<LtNat32>(bits));
    PutWord(&b[28], static_cast<LtNat32>(bits >> 32));
    return b;
}

// Takes a stored solution into the module; 2 for bytes that are not one.
LtStatus Decode(const unsigned char *b, size_t n)
{
    // The length is tested first so that the comparison and the reads below stay inside the
    // buffer. Refused bytes leave the record as it was.
    if (n != kSolutionBytes || std::memcmp(b, "FRS1", 4) != 0)
        return 2;
    FakeRadiosityRecord &r = FakeRadiosity();
    r.hasSolution = GetWord(&b[4]) != 0;
    r.id = GetWord(&b[8]);
    r.steps = GetWord(&b[12]);
    r.primaries = GetWord(&b[16]);
    r.percent = GetWord(&b[20]);
    // The high word is widened to 64 bits before it moves up, since shifting a 32-bit value by 32
    // is undefined.
    const uint64_t bits = GetWord(&b[24]) | uint64_t{GetWord(&b[28])} << 32;
    std::memcpy(&r.convergence, &bits, 8);
    return 0;
}

// Clears only the solution's own fields. lastId, controls, statuses and the call list stay, so the
// next solution still gets a new number.
void Discard()
{
    FakeRadiosityRecord &r = FakeRadiosity();
    r.hasSolution = false;
    r.id = r.steps = r.primaries = r.percent = 0;
    r.convergence = 0;
}

// A step reports its progress; 64 when the kit asks to pause.
LtStatus Progress()
{
    if (!FakeRadiosity().progress)
        return 0;
    LtData none{};
    // Only 64 is passed on; whatever else the progress call answers counts as carrying on. The
    // step has already been counted by then, so a pause does not undo it.
    return LiProgress(0x060504, &none) == 64 ? 64 : 0;
}

LtStatus Execute(LtNat32 code)
{
    FakeRadiosityRecord &r = FakeRadiosity();
    Log("execute " + Hex(code));
    // A status set for this code replaces the whole action: the call is logged, but no counter
    // changes.
    if (auto it = r.statuses.find(code); it != r.statuses.end())
        return it->second;
    switch (code) {
    case 0x60005:
        // Discarding first resets the steps and convergence of an earlier solution. The number
        // comes from lastId, which Discard leaves alone, so a second solution after number 1 gets
        // number 2.
        Discard();
        r.hasSolution = true;
        r.id = ++r.lastId;
        r.percent = 100;
        r.primaries = r.initialPrimaries;
        return 0;
    case 0x60002:
        // The test keeps the unsigned count from wrapping below zero. With two primaries at the
        // start, three steps leave primaries at 0 and steps at 3.
        if (r.primaries)
            --r.primaries;
        ++r.steps;
        return Progress();
    // This kind of step raises convergence by the record's convergenceStep and leaves the
    // primaries alone; no upper limit is applied.
    case 0x60007:
        ++r.steps;
        r.convergence += r.convergenceStep;
        return Progress();
    case 0x60003:
        Discard();
        return 0;
    case 0x60001:
    case 0x6000A:
    case 0x6000B:
        return 0;
    default:
        return 2;
    }
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return 0x20000012;
    FakeRadiosityRecord &r = FakeRadiosity();
    Log("control " + Hex(code) + " " + ValueText(value));
    // Any code is accepted and kept, known or not. The structure is copied as it is, so a pointer
    // value such as the file in 0x60400 has to stay valid as long as the control may be read.
    r.controls[code] = *value;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return 0x20000012;
    const FakeRadiosityRecord &r = FakeRadiosity();
    *value = LtData{};
    // These four codes are answered from the solution's counters, so a value stored under one of
    // them by ControlSet is never given back. Other codes come from the stored controls, and one
    // that was never stored gives 2 with the output cleared.
    switch (code) {
    case 0x60017:
        value->type = LtTypeNat32;
        value->value.n32 = r.steps;
        return 0;
    case 0x60031:
        value->type = LtTypeNat32;
        value->value.n32 = r.primaries;
        return 0;
    case 0x60038:
        value->type = LtTypeNat32;
        value->value.n32 = r.percent;
        return 0;
    case 0x6002C:
        value->type = LtTypeFloat;
        value->value.d = r.convergence;
        return 0;
    default:
        break;
    }
    auto it = r.controls.find(code);
    if (it == r.controls.end())
        return 2;
    *value = it->second;
    return 0;
}

// The solution a renderer draws: like the module's, a primitive list (one
// primitive the stand-in makes on first use and lets go of when it
// terminates), where the kit's geometry is linked; without it the
// record stands for it.
LtReference *g_solutionList = nullptr;

// The answer is null exactly when there is no solution. The list is kept from one call to the next
// and does not follow the counters, so a later solution is drawn with the same list.
void *GetSolution()
{
    if (!FakeRadiosity().hasSolution)
        return nullptr;
    // The geometry functions are weak symbols, whose address is null when the program does not
    // link them, so each is tested before it is called.
    if (!g_solutionList && LiPrimitiveCreate && LiPrimitiveListCreate && LiContentsMatch) {
        const LtNat32 ids[] = {1025};
        if (LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(1, ids), 3)) {
            g_solutionList = LiPrimitiveListCreate(1, &p);
            // Without a list nothing else would hold the primitive, so it is destroyed here and
            // the record's address is answered instead.
            if (!g_solutionList)
                LiPrimitiveDestroy(p);
        }
    }
    return g_solutionList ? static_cast<void *>(g_solutionList) : &FakeRadiosity();
}

// The second argument asks for the primitives to go with the list. Clearing the pointer lets
// GetSolution build a new list if the module is started again.
LtStatus Terminate()
{
    if (g_solutionList && LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(g_solutionList, 1);
    g_solutionList = nullptr;
    return 0;
}

// The session manager's calls are typed as the radiosity module's; the
// stand-in's records are its own behind that name.
FakeRefinement *Fake(RlRadiosityRefinement *refinement)
{
    return reinterpret_cast<FakeRefinement *>(refinement);
}

// Zeroed memory means no criterion is set and each type is 0. The count of live refinements rises
// only when the allocation worked, and RefinementDestroy lowers it again, so a test can find
// leaks.
RlRadiosityRefinement *RefinementCreate()
{
    void *r = LiAllocate(sizeof(FakeRefinement));
    if (r) {
        std::memset(r, 0, sizeof(FakeRefinement));
        ++FakeRadiosity().refinements;
    }
    return static_cast<RlRadiosityRefinement *>(r);
}

// Going through RefinementCreate counts the copy as a refinement of its own, which has to be
// destroyed separately. The record is flat arrays, so a byte copy is complete.
RlRadiosityRefinement *RefinementCopy(RlRadiosityRefinement *refinement)
{
    if (!refinement)
        return nullptr;
    RlRadiosityRefinement *r = RefinementCreate();
    if (r)
        std::memcpy(Fake(r), Fake(refinement), sizeof(FakeRefinement));
    return r;
}

LtStatus RefinementDestroy(RlRadiosityRefinement *refinement)
{
    if (!refinement)
        return 0x20000012;
    --FakeRadiosity().refinements;
    LiDeallocate(refinement);
    return 0;
}

LtStatus RefinementDebug(RlRadiosityRefinement *)
{
    return 0;
}

// Rebuilds a value from the parallel arrays, with the type choosing between real and word. The
// caller must have checked the pointer and that the criterion is below kFakeCriteria.
LtData CriterionValue(const FakeRefinement *r, LtNat32 criterion)
{
    LtData v{};
    v.type = r->type[criterion];
    if (v.type == LtTypeFloat || v.type == LtTypeDouble)
        v.value.d = r->real[criterion];
    else
        v.value.n32 = r->word[criterion];
    return v;
}

LtStatus SetCriterion(RlRadiosityRefinement *refinement, LtNat32 criterion, const LtData *value)
{
    FakeRefinement *r = Fake(refinement);
    if (!r || criterion >= kFakeCriteria || !value)
        return 0x20000012;
    Log("set " + std::to_string(criterion) + " " + ValueText(value));
    r->set[criterion] = value->type != 0;
    r->type[criterion] = value->type;
    const bool real = value->type == LtTypeFloat || value->type == LtTypeDouble;
    r->real[criterion] = real ? value->value.d : 0;
    r->word[criterion] = real ? 0 : value->value.n32;
    return 0;
}

LtStatus UnSetCriterion(RlRadiosityRefinement *refinement, LtNat32 criterion)
{
    FakeRefinement *r = Fake(refinement);
    if (!r || criterion >= kFakeCriteria)
        return 0x20000012;
    Log("unset " + std::to_string(criterion));
    r->set[criterion] = r->type[criterion] = r->word[criterion] = 0;
    r->real[criterion] = 0;
    return 0;
}

// An unset criterion answers 2, the same as a bad argument, and the output is then left untouched.
LtStatus GetCriterion(RlRadiosityRefinement *refinement, LtNat32 criterion, LtData *out)
{
    FakeRefinement *r = Fake(refinement);
    if (!r || criterion >= kFakeCriteria || !out || !r->set[criterion])
        return 2;
    *out = CriterionValue(r, criterion);
    return 0;
}

// A null refinement or a criterion out of range counts as not set, so this gives 0 where the
// setters give an error.
int CriterionState(RlRadiosityRefinement *refinement, LtNat32 criterion)
{
    FakeRefinement *r = Fake(refinement);
    return r && criterion < kFakeCriteria && r->set[criterion] ? 1 : 0;
}

LtStatus Unused()
{
    return 0;
}

// Fills an interface shader from a refinement: nothing to copy here, the
// call is logged.
LtStatus FillInterface(RlRadiosityRefinement *refinement, _LtShader *shader)
{
    Log("fill");
    return refinement && shader ? 0 : 0x20000012;
}

LtStatus Save()
{
    // The writer is looked up at each save, so callback 0x460001 has to be in place before the
    // call. The save is logged even when there is no writer and 2 is returned.
    auto write = reinterpret_cast<LtMeshWriteFunc>(LiCallBackGet(0x460001));
    Log("save " + std::to_string(FakeRadiosity().id));
    if (!write)
        return 2;
    const std::vector<unsigned char> bytes = Encode();
    // Written in two blocks, as a mesh file is.
    return write(8, bytes.data()) | write(static_cast<LtNat32>(bytes.size() - 8), bytes.data() + 8);
}

LtStatus Restore()
{
    auto read = reinterpret_cast<LtMeshReadFunc>(LiCallBackGet(0x460002));
    if (!read)
        return 2;
    unsigned char bytes[kSolutionBytes];
    // The length goes in as the room in the buffer and comes back as the number of bytes read.
    // Anything but a full 32 is refused before Decode sees it.
    LtNat32 length = kSolutionBytes;
    LtStatus status = read(&length, bytes);
    if (status & 2 || length != kSolutionBytes)
        return 2;
    status = Decode(bytes, length);
    // Logged after decoding, so the line shows the number of the restored solution and not the one
    // it replaced.
    Log("restore " + std::to_string(FakeRadiosity().id));
    return status;
}

// Gives functions of differing signatures one type for the callback table. Whoever fetches one
// must cast it back to its real signature before calling it.
LtFunc Fn(auto f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    // The table can only be read: a request to set a callback is refused with 2, like an unknown
    // code.
    if (!value || set)
        return 2;
    switch (code) {
    case 0x60001:
        *value = Fn(GetSolution);
        return 0;
    case 0x60002:
        *value = Fn(RefinementCreate);
        return 0;
    case 0x60003:
        *value = Fn(RefinementCopy);
        return 0;
    case 0x60004:
        *value = Fn(RefinementDestroy);
        return 0;
    case 0x60005:
        *value = Fn(SetCriterion);
        return 0;
    case 0x60006:
        *value = Fn(GetCriterion);
        return 0;
    case 0x60007:
        *value = Fn(UnSetCriterion);
        return 0;
    case 0x60008:
        *value = Fn(CriterionState);
        return 0;
    case 0x60009:
    case 0x6000A:
    case 0x6001E:
        *value = Fn(Unused);
        return 0;
    case 0x6000B:
        *value = Fn(Save);
        return 0;
    case 0x6000C:
        *value = Fn(Restore);
        return 0;
    case 0x6000D:
        *value = Fn(RefinementDebug);
        return 0;
    case 0x6001F:
        *value = Fn(FillInterface);
        return 0;
    default:
        return 2;
    }
}

// ---- Stored forms -----------------------------------------------------------

// The solution written from a file (its bytes from the start) or, for
// none, from the module.
std::vector<unsigned char> SourceBytes(FILE *file)
{
    return file ? FakeRadiosityFileBytes(file) : Encode();
}

// Bytes read go into a file (from its start) or, for none, the module.
LtStatus TakeBytes(FILE *file, const unsigned char *bytes, size_t n)
{
    if (!file)
        return Decode(bytes, n);
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(bytes, 1, n, file) != n || std::fflush(file) != 0)
        return 2;
    return 0;
}

LtStatus SolutionWrite(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    // The object is the address of a file pointer, not the file itself. A null address and an
    // address holding a null pointer both stand for the module's solution.
    FILE *file = object ? *static_cast<FILE **>(object) : nullptr;
    const std::vector<unsigned char> bytes = SourceBytes(file);
    return RlObjectStreamWriteInt32(static_cast<LtNat32>(bytes.size()), s) |
           RlObjectStreamWrite(bytes.data(), static_cast<LtNat32>(bytes.size()), s);
}

LtStatus SolutionRead(LtNat32, LtNat32, void *target, LtNat32, RlObjectStream *s)
{
    FILE *file = target ? *static_cast<FILE **>(target) : nullptr;
    LtNat32 n = 0;
    // The count comes from the stream, so it is held to what remains there and to 4096 before any
    // memory is allocated for it.
    if (RlObjectStreamReadInt32(&n, s) != 0 || n > RlObjectStreamRemaining(s) || n > 4096)
        return 2;
    std::vector<unsigned char> bytes(n);
    if (RlObjectStreamRead(bytes.data(), n, s) != 0)
        return 2;
    return TakeBytes(file, bytes.data(), n);
}

// What the object module allocates a refinement with when it reads one,
// and frees it with when it drops one.
void *RefinementAllocate(LtNat32)
{
    // The size passed in is not needed, because RefinementCreate allocates the same
    // sizeof(FakeRefinement) that DeclareTypes declares.
    return RefinementCreate();
}

// Freeing through RefinementDestroy keeps the count of live refinements balanced with
// RefinementAllocate.
void RefinementDeallocate(void *memory)
{
    RefinementDestroy(static_cast<RlRadiosityRefinement *>(memory));
}

// Each type is looked up first, so running Initialise again does not declare it twice. The
// solution has no fields of its own and relies on its two functions, while the refinement is
// described field by field.
void DeclareTypes()
{
    if (!RlObjectTypeFind(kSolutionType)) {
        RlObjectTypeDeclare(kSolutionType, 1, 0, nullptr, nullptr, nullptr, nullptr, 0);
        RlObjectTypeSetWriteFunc(kSolutionType, SolutionWrite, nullptr);
        RlObjectTypeSetReadFunc(kSolutionType, SolutionRead, nullptr);
    }
    if (!RlObjectTypeFind(kRefinementType)) {
        // The four arrays run in parallel: entry 0 describes set, 1 type, 2 word and 3 real, each
        // with kFakeCriteria elements. A new member of FakeRefinement needs an entry in each array
        // and a higher field count in the call below.
        const LtNat32 codes[] = {2, 2, 2, 5},
                      counts[] = {kFakeCriteria, kFakeCriteria, kFakeCriteria, kFakeCriteria},
                      offsets[] = {offsetof(FakeRefinement, set), offsetof(FakeRefinement, type),
                                   offsetof(FakeRefinement, word), offsetof(FakeRefinement, real)},
                      since[] = {1, 1, 1, 1};
        RlObjectTypeDeclare(kRefinementType, 1, 4, codes, counts, offsets, since, sizeof(FakeRefinement));
        RlObjectTypeSetAllocator(kRefinementType, RefinementAllocate, RefinementDeallocate);
    }
}

// "RadiositySolution": attribute 1 "data" holds the stored form. The
// value written is the place of a file, none for the module's solution.
LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    std::vector<unsigned char> bytes = SourceBytes(value ? *static_cast<FILE **>(value) : nullptr);
    LtData data{};
    data.type = 47;
    data.value.arr.count = static_cast<uint32_t>(bytes.size());
    // The attribute points into the local vector, which lives until the element has been both
    // begun and ended.
    data.value.arr.elements = bytes.data();
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &data, 0);
    status |= RlArchiveWriterBeginElement(writer, kSolutionTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kSolutionTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    // Bit 2 marks a failure, so an element that already failed is passed back without touching the
    // solution.
    if (status & 2)
        return status;
    LtData *data = RlArchiveElementGetAttribute(element, 1, 1);
    if (!data || data->type != 47)
        return 2;
    // Unlike TagWrite, which gets the address of a file pointer, this control holds the file
    // pointer itself. When it is null, as by default, the bytes go into the module.
    auto target = FakeRadiosity().controls.find(0x60400);
    FILE *file =
        target == FakeRadiosity().controls.end() ? nullptr : static_cast<FILE *>(target->second.value.ptr);
    return TakeBytes(file, static_cast<const unsigned char *>(data->value.arr.elements),
                     data->value.arr.count);
}

LtStatus Initialise()
{
    FakeRadiosityRecord &r = FakeRadiosity();
    // Every control the kit sets has a value of its type first.
    static const struct
    {
        LtNat32 code, type, value;
    } kDefaults[] = {
        {0x60012, LtTypeNat32, 0},      {0x60013, LtTypeBoolean, 1},   {0x60015, LtTypeBoolean, 1},
        {0x60016, LtTypeBoolean, 0},    {0x6001F, LtTypeFloat, 0},     {0x60026, LtTypeFloat, 0},
        {0x60027, LtTypeNat32, 0},      {0x6002B, LtTypeBoolean, 0},   {0x6002F, LtTypeBoolean, 0},
        {0x60039, LtTypeNat32, 0},      {0x6003C, LtTypeBoolean, 0},   {0x60040, LtTypeNat32, 0},
        {0x60041, LtTypeGenericPtr, 0}, {0x60400, LtTypeGenericPtr, 0}};
    for (const auto &d : kDefaults) {
        LtData v{};
        v.type = d.type;
        v.value.n32 = d.value;
        // Only missing controls are filled in, so a value set before initialisation survives, and
        // so does one from an earlier run.
        if (r.controls.find(d.code) == r.controls.end())
            r.controls[d.code] = v;
    }
    DeclareTypes();
    return 0;
}

// The archive tag once every module is initialised.
LtStatus Start()
{
    // Registers only when module 150 answers 0 here and the tag is not known yet, so a repeated
    // start adds nothing. Otherwise the start still succeeds, without the tag.
    if (LiModuleIsInitialised(150, 0) == 0 && !RlArchiveTagFind(kSolutionTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kSolutionTag, "RadiositySolution", nullptr, TagEnd,
                                                     TagWrite, nullptr, nullptr, nullptr, nullptr);
        // Argument 1 and type 47 have to match what TagWrite sets and what TagEnd looks for.
        if (!tag || RlArchiveUserTagAddArg(tag, 1, "data", 47) != 0)
            return 2;
    }
    return 0;
}

} // namespace

FakeRadiosityRecord &FakeRadiosity()
{
    // Built on first use and shared by the whole program, so the reference stays valid; a reset
    // replaces the contents, not the object.
    static FakeRadiosityRecord record;
    return record;
}

// Controls, forced statuses, the call list and the numbering all start over. The default controls
// come back only when Initialise runs again, and the count of live refinements restarts too, so
// destroy refinements first.
void FakeRadiosityReset()
{
    FakeRadiosity() = FakeRadiosityRecord{};
}

LtStatus FakeRadiosityEntry(LtNat32 query, LtData *answer)
{
    // The entry is filled anew for each query and RlModuleEntryAnswer picks the answer from it.
    // Number 6 is also the upper half of the module's codes: 0x60005 >> 16 is 6.
    RlModuleEntry entry{};
    entry.controlSet = ControlSet;
    entry.controlGet = ControlGet;
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 6};
    entry.initialise = Initialise;
    entry.start = Start;
    entry.terminate = Terminate;
    entry.name = "liradios";
    entry.execute = Execute;
    entry.callBacks = CallBacks;
    return RlModuleEntryAnswer(entry, query, answer);
}

// Text for a test to compare: criterion 4 holding 0.5 gives "4=0.5", an unset one "4=unset", and a
// null refinement or a number out of range "none".
std::string FakeRefinementCriterion(void *refinement, LtNat32 criterion)
{
    auto *r = static_cast<FakeRefinement *>(refinement);
    if (!r || criterion >= kFakeCriteria)
        return "none";
    const LtData v = CriterionValue(r, criterion);
    return std::to_string(criterion) + "=" + (r->set[criterion] ? ValueText(&v) : "unset");
}

// Rewinds first and leaves the position at the end of the file. A null file, a failed seek and an
// empty file all give an empty result.
std::vector<unsigned char> FakeRadiosityFileBytes(FILE *file)
{
    std::vector<unsigned char> bytes;
    if (!file || std::fseek(file, 0, SEEK_SET) != 0)
        return bytes;
    unsigned char block[256];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    return bytes;
}

void FakeRadiosityShadersAdd()
{
    const struct
    {
        LtNat32 index;
        const char *name;
        LtNat32 type;
    } arguments[] = {
        {1305, "quality", LtTypeEnum},          {1306, "second level", LtTypeNat32},
        {1307, "first level", LtTypeNat32},     {1308, "explicit criteria", LtTypeBitfield},
        {1313, "criterion 4", LtTypeFloat},     {1319, "criterion 8", LtTypeNat32},
        {1320, "criterion 9", LtTypeNat32},     {1321, "criterion 10", LtTypeEnum},
        {1317, "criterion 13", LtTypeFloat},    {1311, "criterion 2", LtTypeFloat},
        {1312, "criterion 3", LtTypeFloat},     {1309, "criterion 0", LtTypeBoolean},
        {1314, "criterion 15", LtTypeBitfield}, {1310, "criterion 1", LtTypeBoolean},
        {1316, "criterion 5", LtTypeNat32},     {1315, "criterion 6", LtTypeNat32},
        {1318, "criterion 7", LtTypeNat32},     {1407, "criterion 16", LtTypeBoolean},
        {1408, "criterion 17", LtTypeBoolean},  {1444, "criterion 18", LtTypeBoolean},
        {1445, "criterion 14", LtTypeBoolean},
    };
    std::vector<TestShaderParameter> refinement;
    // The order of the rows is the order of the shader's parameters, whatever their index. Each
    // fallback has its type but a zero value, and the index is tied to the name so that it can be
    // looked up later.
    for (const auto &a : arguments) {
        LtData fallback{};
        fallback.type = a.type;
        refinement.push_back({a.name, a.type, fallback});
        FakeSessionViews().argumentNames[a.index] = a.name;
    }
    // The arguments the radiosity module writes a refinement record into.
    const struct
    {
        const char *name;
        LtNat32 type;
    } recordArguments[] = {
        {"adaptive meshing", LtTypeBoolean},   {"keep edges", LtTypeBoolean},
        {"mesh accuracy", LtTypeFloat},        {"minimum area", LtTypeFloat},
        {"maximum area", LtTypeFloat},         {"mesh bits", LtTypeBitfield},
        {"initial elements", LtTypeNat32},     {"num patches", LtTypeNat32},
        {"maximum element area", LtTypeFloat}, {"maximum elements", LtTypeNat32},
        {"minimum samples", LtTypeNat32},      {"maximum samples", LtTypeNat32},
        {"FF accuracy", LtTypeEnum},           {"receive radiosity", LtTypeBoolean},
        {"bounce radiosity", LtTypeBoolean},   {"double sided", LtTypeBoolean},
        {"remove area direct", LtTypeBoolean}, {"set criteria", LtTypeBitfield},
    };
    // These join the same shader after the indexed arguments. They have no index, so no name is
    // recorded for them with the session views.
    for (const auto &a : recordArguments) {
        LtData fallback{};
        fallback.type = a.type;
        refinement.push_back({a.name, a.type, fallback});
    }
    TestShaderDefine(0x8C0001, "radiosity refinement", 1, refinement);
    // Float parameters carry their number in the double member, as ValueText and SetCriterion also
    // expect.
    auto real = [](double v) {
        LtData d{};
        d.type = LtTypeFloat;
        d.value.d = v;
        return d;
    };
    LtData on{};
    on.type = LtTypeBoolean;
    on.value.n32 = 1;
    // Both shaders are defined under 0x8C0001 and differ by name. Here the fallbacks hold real
    // values, such as 10, 30 and 50 for the three phases.
    TestShaderDefine(0x8C0001, "radiosity control", 1,
                     {{"first phase convergence", LtTypeFloat, real(10)},
                      {"second phase convergence", LtTypeFloat, real(30)},
                      {"third phase convergence", LtTypeFloat, real(50)},
                      {"render during primaries", LtTypeBoolean, on},
                      {"render during secondaries", LtTypeBoolean, on},
                      {"update interval", LtTypeFloat, real(10)}});
}
