// The system module's table of interpreter call stubs: the stubs of the
// lisystem functions by name, and the registration every kit module's
// table goes through. The convention, the checks of arena addresses and
// handle keys and the kit objects' handle table are in ss_vmstb.h.
#include "ss_vmstb.h"
#include "ss_state.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

// The table holds plain object pointers, so destroying the map alone would free the entries and
// leave the objects behind them. The destructor therefore goes through Clear, and the destroy
// functions given to Add must still be callable when the table itself goes away.
RlVmHandles::~RlVmHandles()
{
    Clear();
}

// Takes an object into the table and answers the 32-bit key that stands for it, since a word of
// that size cannot carry a host pointer. The kind is a tag that Find later compares by address, so
// the same pointer has to be passed in both places. With a destroy function the table releases the
// object in Clear; with a null one it merely refers to the object, which somebody else must
// release.
LtNat32 RlVmHandles::Add(void *object, const void *kind, Destroy destroy)
{
    // Zero is the answer for failure and is not issued as a key. The second test covers the
    // counter's wrap: after the highest key it becomes 0, and from then on Add refuses instead of
    // starting over with keys a program may still hold. On either refusal the destroy function is
    // not called, so the object stays with the caller.
    if (!object || m_next == 0)
        return 0;
    // The counter moves forward with each object added and is not turned back by Remove or Clear.
    // A stale key therefore finds nothing instead of a newer object: if key 7 is removed and the
    // counter stands at 8, the next object gets 8 and 7 stays unknown.
    LtNat32 key = m_next++;
    // The same object added twice gets two entries with different keys, as no search for the
    // pointer is made. If both entries carry a destroy function, Clear would call it twice on that
    // object, so an owned object should be added once.
    m_objects[key] = {object, kind, destroy};
    return key;
}

// Empties the table and releases what it owns; the table can be used again afterwards. Keys given
// out before the call stop resolving, and later objects carry on from the counter's current value,
// so the old keys do not come to name new objects.
void RlVmHandles::Clear()
{
    // The entries are moved to a local map before the first destroy function runs. Such a function
    // may reach back into this table through Find, Remove or Add, and changing the map being
    // walked could invalidate the loop's iterator. With the move it sees the emptied table, and
    // its own object can no longer be found by key.
    auto objects = std::move(m_objects);
    // A map that has been moved from is valid, but the standard does not promise that it is empty,
    // so it is cleared explicitly before it is used again.
    m_objects.clear();
    // Objects are released in the map's own order of iteration, which says nothing about which of
    // them depend on each other. A destroy function must therefore not count on another object of
    // the table being alive still. Entries it adds go to the member map and are outside this pass.
    for (auto &[key, entry] : objects)
        if (entry.destroy)
            entry.destroy(entry.object);
}

// Turns a key from interpreted code back into the host object, or into null. The result is
// borrowed: the entry stays in the table, so the caller must not free the object while its key is
// registered, and must not keep the pointer beyond a Clear that releases it.
void *RlVmHandles::Find(LtNat32 key, const void *kind) const
{
    auto found = m_objects.find(key);
    // A key is a mere number to the program, so one belonging to another kind of object can turn
    // up here. Without the comparison of kinds, the key of a time-date record could be passed
    // where a random generator is expected and its memory would be read as the wrong type. An
    // unknown key and a key of the wrong kind give the same null answer.
    if (found == m_objects.end() || found->second.kind != kind)
        return nullptr;
    return found->second.object;
}

// Drops the entry but does not run its destroy function, in contrast to Clear. That suits a caller
// that destroys the object itself: with the entry gone, Clear will not release it a second time.
// The pointer has to be fetched with Find beforehand, because the key no longer leads to it
// afterwards.
bool RlVmHandles::Remove(LtNat32 key)
{
    // The number of erased entries is 1 or 0, so the answer is true for the first removal of a key
    // and false for a repeated one, for key 0 and for a key that was not issued.
    return m_objects.erase(key) != 0;
}

LtStatus RlVmRefuse(LtData *, void *, LtData *result)
{
    return rlvm::Refuse(result);
}

// Hands a table of names and stubs to the interpreter through functions found in callback slots,
// so this code needs no direct link to the interpreter. It can be called repeatedly, since a table
// whose first name is already known is skipped. The rows must not contain a null name, and a null
// stub is allowed and means that the function is refused.
LtStatus RlVmRegisterTable(const RlVmTableRow *rows, size_t count)
{
    // These two types spell out what the functions in the slots must look like. The casts below
    // cannot check it, and calling through a pointer of the wrong type is undefined behaviour, so
    // a change of signature on the installing side has to be repeated here.
    typedef LtStatus (*Register)(const char *name, RlVmStub stub);
    typedef RlVmStub (*LookUp)(const char *name);
    auto reg = reinterpret_cast<Register>(LiCallBackGet(0x9A0014));
    // An empty slot is not an error: nothing is registered, the answer is 0, and a later call can
    // still do the work once the slot is filled. The test for an empty table must come before the
    // probe, which reads rows[0].
    if (!reg || count == 0)
        return 0;
    // The table's first name is its probe: when it is known, an earlier
    // update registered the table.
    auto find = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    // The look-up function is optional; when its slot is empty, the rows are passed to the
    // registration function on every call. Because one name decides for the whole table, the first
    // names of different tables must differ: a second table starting with a name already
    // registered would be skipped entirely and still answer 0.
    if (find && find(rows[0].name))
        return 0;
    // Results are gathered with a bitwise OR, so the final value is 0 when the rows all succeeded
    // and otherwise tells that something failed, though not which row. With different failures it
    // may match no single code: 0x20000012 and 0x20000001 would combine to 0x20000013. Callers
    // should test it against 0 instead of comparing it with one code.
    LtStatus status = 0;
    // A failing row does not stop the loop, so one rejected name does not keep the names after it
    // from being registered.
    for (size_t i = 0; i < count; ++i)
        status |= reg(rows[i].name, rows[i].stub ? rows[i].stub : RlVmRefuse);
    return status;
}

namespace
{

using namespace rlvm;

// The names interpreted code may call, in byte order. Every other name of
// the table stays registered, so that programs naming it still resolve,
// but its stub answers 0x20000012 and calls nothing. Left out, by group:
// - files, directories and file-search contexts (LiFile*, LiDirectoryCreate,
//   LiCollectionDump, LiSystemDumpModuleInfo): interpreted code comes from
//   plug-in archives and documents and must not reach the file system;
// - processes, actions and progress (LiExecute*, LiProgress*): they run
//   other modules' actions and the application's progress callback;
// - module installation and the kit's lifecycle (LiInstallModule,
//   LiSystemInitialise, Start, Update, Purge, GarbageCollect, Terminate):
//   they belong to the application alone;
// - callback and control slots (LiCallBackGet, LiCallBackSet, LiControlGet,
//   LiControlSet, LiParamConstraintTypeSetFunc): they hand out or replace
//   the kit's functions and settings;
// - the journal file's own text (LiJournalFunction, LiJournalText,
//   LiJournalVariableDeclaration) and its switch (LiRemoteProcedureCallLock,
//   LiRemoteProcedureCallUnlock): raw text would write statements of its
//   own into a replayable script, and the lock turns the journal on;
// - threads, locks, signals and per-thread contexts (LiThread*, LiContext*):
//   the host's threads are not the program's;
// - host memory and containers of host pointers (free lists, generic
//   references, binary trees, hash tables, collections, histories,
//   marshalling): their records and elements live outside the arena;
// - typed-data records, parameters and constraints (LiData*, LiParameter*,
//   LiParamConstraint*, LiJournalDataPtr, LiJournalProp*): a record's value
//   may be a host pointer that no arena check can vouch for;
// - host addresses and kit-owned texts (LiJournalAddress*, LiJournalGeneric*,
//   LiJournalIntAddr, LiJournalShader, LiJournalFuncPtr,
//   LiDiagnosticGenericPtr, LiModuleString, LiTypeGetTypeName,
//   LiVersionString, LiVersionToString, LiTimeGetString): a 32-bit word
//   cannot carry them, and they would show the program host addresses;
// - the simple generator's shared table (LiSimpleRandomFloatInitialise,
//   LiSimpleRandomFloatTerminate): its size is the application's choice; a
//   program could ask for gigabytes and a fill of as many draws;
// - LiByteOrderConvert: its spans follow from the contents of its order
//   tables, which the stub cannot bound.
// The shader database's names are here too (sd_vmstb.cpp gates its table
// by this list); left out of them: its module entry, class creation,
// prototype construction, registration, unregistration and release, entry
// setting and reading, the data block and alias data, reference counting,
// and export, import and the screen-buffer and post-process runs.
// The transforms module's names are here too (xf_vmstb.cpp gates its table
// by this list); left out of them: its module entry, classes, procedural
// creation, callback setting, LiTransformAssign and LiPrimitiveGetTransform.
// The driver module's image and drawing calls are here too (dr_vmstb.cpp
// gates its table by this list); left out of them: driver creation,
// destruction and choice, controls, callbacks, image utilities, image
// reads and every call that takes or hands out host records.
constexpr std::string_view kAllowed[] = {
    "LiAlignmentGet",
    "LiAssert",
    "LiByteOrderEnquire",
    "LiClock",
    "LiDiagnosticBegin",
    "LiDiagnosticDouble",
    "LiDiagnosticEnd",
    "LiDiagnosticInt32",
    "LiDiagnosticNat32",
    "LiDiagnosticString",
    "LiDisplayImageCreate",
    "LiDriverBGColourIndex",
    "LiDriverBGColourRGBFloat",
    "LiDriverBGColourRGBNat8",
    "LiDriverChannelSupported",
    "LiDriverCheckInterrupt",
    "LiDriverClear",
    "LiDriverColourIndex",
    "LiDriverColourRGBFloat",
    "LiDriverColourRGBNat8",
    "LiDriverCopyImage",
    "LiDriverDisplayBegin",
    "LiDriverDisplayEnd",
    "LiDriverEdgeFlag",
    "LiDriverImageBegin",
    "LiDriverImageEnd",
    "LiDriverImageType",
    "LiDriverIndexFromRGBNat8",
    "LiDriverInitLineClip",
    "LiDriverLine2",
    "LiDriverLine3",
    "LiDriverLine4",
    "LiDriverLineClip",
    "LiDriverLinePattern",
    "LiDriverLineThickness",
    "LiDriverPackedLinePattern",
    "LiDriverPoint2",
    "LiDriverPoint3",
    "LiDriverPoint4",
    "LiDriverRefresh",
    "LiDriverReset",
    "LiDriverScanIndex",
    "LiDriverScanRGBAFloat",
    "LiDriverScanRGBFloat",
    "LiDriverScanRGBNat8",
    "LiDriverTextOutput",
    "LiImageAllocateData",
    "LiImageCreate",
    "LiImageDeallocateData",
    "LiImageDestroy",
    "LiIntPower",
    "LiJournalBeforeFunction",
    "LiJournalBitfield",
    "LiJournalBitfieldArray",
    "LiJournalBitfieldPtr",
    "LiJournalBoolean",
    "LiJournalBooleanPtr",
    "LiJournalBounds",
    "LiJournalColour",
    "LiJournalDouble",
    "LiJournalDoubleArray",
    "LiJournalDoubleArrayPtr",
    "LiJournalDoubleHPoint",
    "LiJournalDoublePoint",
    "LiJournalDoublePtr",
    "LiJournalDoubleVector",
    "LiJournalEnd",
    "LiJournalEnum",
    "LiJournalEnumPtr",
    "LiJournalFloat",
    "LiJournalFloatArray",
    "LiJournalFloatPtr",
    "LiJournalHPoint",
    "LiJournalInt16",
    "LiJournalInt16Array",
    "LiJournalInt16Ptr",
    "LiJournalInt32",
    "LiJournalInt32Array",
    "LiJournalInt32Ptr",
    "LiJournalLock",
    "LiJournalLockNewStyle",
    "LiJournalMatrix",
    "LiJournalMatrixPtr",
    "LiJournalNat16",
    "LiJournalNat16Array",
    "LiJournalNat16Ptr",
    "LiJournalNat32",
    "LiJournalNat32Array",
    "LiJournalNat32Ptr",
    "LiJournalNat8",
    "LiJournalNat8Array",
    "LiJournalNat8Ptr",
    "LiJournalPoint",
    "LiJournalStatus",
    "LiJournalString",
    "LiJournalStringPtr",
    "LiJournalUnlock",
    "LiJournalVector",
    "LiLirtImageCreate",
    "LiMatrixAssign",
    "LiMatrixCreateAxisRotation",
    "LiMatrixCreateMirror",
    "LiMatrixCreateScale",
    "LiMatrixCreateShear",
    "LiMatrixCreateTranslation",
    "LiMatrixDeterminant",
    "LiMatrixInverse",
    "LiMatrixMultiply",
    "LiMatrixMultiplyDoubleHPoint",
    "LiMatrixSetIdentity",
    "LiMatrixSetZero",
    "LiMatrixTranspose",
    "LiMemoryDiagnostic",
    "LiModuleGetVersion",
    "LiModuleIsInitialised",
    "LiModuleVersionDiagnostic",
    "LiPrimitiveSetTransform",
    "LiRandomDouble",
    "LiRandomFloat",
    "LiRandomGeneratorCopy",
    "LiRandomGeneratorCreate",
    "LiRandomGeneratorDestroy",
    "LiRandomGeneratorDouble",
    "LiRandomGeneratorFloat",
    "LiRandomGeneratorInitialise",
    "LiRandomInitialise",
    "LiRandomInt32",
    "LiRandomPop",
    "LiRandomPush",
    "LiShaderArgFindFromName",
    "LiShaderAutoSetup",
    "LiShaderAutoSetupCreate",
    "LiShaderAutoSetupDestroy",
    "LiShaderAutoSetupGet",
    "LiShaderAutoSetupGetArg",
    "LiShaderAutoSetupSet",
    "LiShaderAutoSetupSetArg",
    "LiShaderCompare",
    "LiShaderCopy",
    "LiShaderCreate",
    "LiShaderDebug",
    "LiShaderDestroy",
    "LiShaderEnquire",
    "LiShaderGetArg",
    "LiShaderGetArgById",
    "LiShaderGetFlags",
    "LiShaderGetGlobalUse",
    "LiShaderGetId",
    "LiShaderGetPredefinedArg",
    "LiShaderGetPrototypes",
    "LiShaderGetShaderPrototype",
    "LiShaderInverse",
    "LiShaderParameterEnquire",
    "LiShaderPostrender",
    "LiShaderPrerender",
    "LiShaderPrototypeEnquire",
    "LiShaderPrototypeFindFromName",
    "LiShaderPrototypeGetArg",
    "LiShaderPrototypeGetEntryCode",
    "LiShaderPrototypeOverride",
    "LiShaderReplace",
    "LiShaderReset",
    "LiShaderSetArg",
    "LiShaderSetArgById",
    "LiShaderSetColour",
    "LiShaderSetGlobalUse",
    "LiShaderSetId",
    "LiShaderSetPredefinedArg",
    "LiShaderUseGlobal",
    "LiSimpleRandomFloat",
    "LiSimpleRandomFloatReset",
    "LiSqrtFast",
    "LiStringToVersion",
    "LiTimeConvertDate",
    "LiTimeDateCopy",
    "LiTimeDateCreate",
    "LiTimeDateDestroy",
    "LiTimeDateGetDate",
    "LiTimeDateGetTime",
    "LiTimeDateSetDate",
    "LiTimeDateSetDefault",
    "LiTimeDateSetTime",
    "LiTimeGet",
    "LiTimeSet",
    "LiTransformBounds",
    "LiTransformConcatenate",
    "LiTransformCopy",
    "LiTransformCreate",
    "LiTransformDebug",
    "LiTransformDefine",
    "LiTransformDestroy",
    "LiTransformDoubleHPoint",
    "LiTransformDoubleNormal",
    "LiTransformDoublePlane",
    "LiTransformDoublePlaneEquation",
    "LiTransformDoublePoint",
    "LiTransformDoubleVector",
    "LiTransformGetComponents",
    "LiTransformGetMatrix",
    "LiTransformGetType",
    "LiTransformHPoint",
    "LiTransformInverseDoubleNormal",
    "LiTransformInverseDoublePoint",
    "LiTransformInverseNormal",
    "LiTransformInversePoint",
    "LiTransformInverseVector",
    "LiTransformInvert",
    "LiTransformMirror",
    "LiTransformNormal",
    "LiTransformPlane",
    "LiTransformPlaneEquation",
    "LiTransformPoint",
    "LiTransformReset",
    "LiTransformRotateAxis",
    "LiTransformRotateMatrix",
    "LiTransformScale",
    "LiTransformSetType",
    "LiTransformSkew",
    "LiTransformTranslate",
    "LiTransformUpdate",
    "LiTransformVector",
    "LiTypeGetBaseType",
    "LiTypeGetDefaultConstraintType",
    "LiTypeGetRangeBaseType",
    "LiTypeGetTransferType",
    "LiTypeGetTypeSize",
    "LiVersionConvert",
    "LiVersionCurrent",
};

// The 300 functions of the system module, in byte order; a row without a
// stub is outside kAllowed. The first name is the probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiAlignmentGet", RL_VM_STUB(LiAlignmentGet, RWord)},
    {"LiAssert", RL_VM_STUB(LiAssert, RNone, S, W<int>)},
    {"LiBinaryTreeCreate", nullptr},
    {"LiBinaryTreeDestroy", nullptr},
    {"LiBinaryTreeGetData", nullptr},
    {"LiBinaryTreeGetFirstNode", nullptr},
    {"LiBinaryTreeGetLastNode", nullptr},
    {"LiBinaryTreeGetNextNode", nullptr},
    {"LiBinaryTreeInsert", nullptr},
    {"LiBinaryTreeRemove", nullptr},
    {"LiByteOrderConvert", nullptr},
    {"LiByteOrderEnquire", RL_VM_STUB(LiByteOrderEnquire, RWord, W<LtNat32>, P<LtNat32>, P<LtNat32>)},
    {"LiCallBackGet", nullptr},
    {"LiCallBackSet", nullptr},
    {"LiClock", RL_VM_STUB(LiClock, RReal)},
    {"LiCollectionAddElement", nullptr},
    {"LiCollectionAddList", nullptr},
    {"LiCollectionAddToIndex", nullptr},
    {"LiCollectionCreate", nullptr},
    {"LiCollectionCreateIndex", nullptr},
    {"LiCollectionDestroy", nullptr},
    {"LiCollectionDump", nullptr},
    {"LiCollectionGetCount", nullptr},
    {"LiCollectionGetElement", nullptr},
    {"LiCollectionGetPosition", nullptr},
    {"LiCollectionRemoveElement", nullptr},
    {"LiCollectionRemoveFromIndex", nullptr},
    {"LiCollectionSearchBy", nullptr},
    {"LiContext", nullptr},
    {"LiContextCopy", nullptr},
    {"LiContextDestroy", nullptr},
    {"LiContextRegister", nullptr},
    {"LiContextUnregister", nullptr},
    {"LiControlGet", nullptr},
    {"LiControlSet", nullptr},
    {"LiDataArrayCreate", nullptr},
    {"LiDataArrayDestroy", nullptr},
    {"LiDataArrayGetElement", nullptr},
    {"LiDataArraySetElement", nullptr},
    {"LiDataCoerce", nullptr},
    {"LiDataCompare", nullptr},
    {"LiDataCreate", nullptr},
    {"LiDataDestroy", nullptr},
    {"LiDataGetTypeName", nullptr},
    {"LiDataIsEquivalent", nullptr},
    {"LiDataToString", nullptr},
    {"LiDiagnosticBegin", RL_VM_STUB(LiDiagnosticBegin, RNone, W<LtStatus>, W<LtNat32>, W<LtNat32>)},
    {"LiDiagnosticDouble", RL_VM_STUB(LiDiagnosticDouble, RNone, R)},
    {"LiDiagnosticEnd", RL_VM_STUB(LiDiagnosticEnd, RNone)},
    {"LiDiagnosticGenericPtr", nullptr},
    {"LiDiagnosticInt32", RL_VM_STUB(LiDiagnosticInt32, RNone, W<int32_t>)},
    {"LiDiagnosticNat32", RL_VM_STUB(LiDiagnosticNat32, RNone, W<uint32_t>)},
    {"LiDiagnosticString", RL_VM_STUB(LiDiagnosticString, RNone, S)},
    {"LiDirectoryCreate", nullptr},
    {"LiExecute", nullptr},
    {"LiExecuteGet", nullptr},
    {"LiFileClose", nullptr},
    {"LiFileFlush", nullptr},
    {"LiFileGetContext", nullptr},
    {"LiFileOpen", nullptr},
    {"LiFileOpenExtended", nullptr},
    {"LiFileSearch", nullptr},
    {"LiFileSetContext", nullptr},
    {"LiFreeListAllocate", nullptr},
    {"LiFreeListAppend", nullptr},
    {"LiFreeListChildCreate", nullptr},
    {"LiFreeListChildCreateDebug", nullptr},
    {"LiFreeListChildDestroy", nullptr},
    {"LiFreeListCreate", nullptr},
    {"LiFreeListCreateDebug", nullptr},
    {"LiFreeListCreateVariable", nullptr},
    {"LiFreeListCreateVariableDebug", nullptr},
    {"LiFreeListDeallocate", nullptr},
    {"LiFreeListDestroy", nullptr},
    {"LiFreeListGarbageCollect", nullptr},
    {"LiFreeListPurge", nullptr},
    {"LiFreeListThreadSafetyGet", nullptr},
    {"LiFreeListThreadSafetySet", nullptr},
    {"LiGenericGeneratorListCreate", nullptr},
    {"LiGenericListCreate", nullptr},
    {"LiGenericReferenceAppend", nullptr},
    {"LiGenericReferenceCopy", nullptr},
    {"LiGenericReferenceCreate", nullptr},
    {"LiGenericReferenceDebug", nullptr},
    {"LiGenericReferenceDestroy", nullptr},
    {"LiGenericReferenceGeneratorAllocate", nullptr},
    {"LiGenericReferenceGeneratorCopy", nullptr},
    {"LiGenericReferenceGeneratorCreate", nullptr},
    {"LiGenericReferenceGeneratorDeallocate", nullptr},
    {"LiGenericReferenceGeneratorDebugCreate", nullptr},
    {"LiGenericReferenceGeneratorDestroy", nullptr},
    {"LiGenericReferenceGetFreeList", nullptr},
    {"LiGenericReferenceRemove", nullptr},
    {"LiHashTableCreate", nullptr},
    {"LiHashTableDestroy", nullptr},
    {"LiHashTableExtractRecord", nullptr},
    {"LiHashTableGetFirst", nullptr},
    {"LiHashTableGetNext", nullptr},
    {"LiHashTableReset", nullptr},
    {"LiHashTableStoreRecord", nullptr},
    {"LiHistoryAddElement", nullptr},
    {"LiHistoryAddList", nullptr},
    {"LiHistoryCreate", nullptr},
    {"LiHistoryDestroy", nullptr},
    {"LiHistoryGetEarliestElement", nullptr},
    {"LiHistoryGetElementAtVersion", nullptr},
    {"LiHistoryGetLatestElement", nullptr},
    {"LiInstallModule", nullptr},
    {"LiIntPower", RL_VM_STUB(LiIntPower, RReal, R, W<uint32_t>)},
    {"LiJournalAddress", nullptr},
    {"LiJournalAddressOfGenericPtr", nullptr},
    {"LiJournalBeforeFunction", RL_VM_STUB(LiJournalBeforeFunction, RNone, W<int>)},
    {"LiJournalBitfield", RL_VM_STUB(LiJournalBitfield, RNone, W<LtNat32>)},
    {"LiJournalBitfieldArray", RL_VM_STUB(LiJournalBitfieldArray, RNone, W<LtNat32>, A<const LtNat32, 0>)},
    {"LiJournalBitfieldPtr", RL_VM_STUB(LiJournalBitfieldPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalBoolean", RL_VM_STUB(LiJournalBoolean, RNone, W<LtBoolean>)},
    {"LiJournalBooleanPtr", RL_VM_STUB(LiJournalBooleanPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalBounds", RL_VM_STUB(LiJournalBounds, RNone, P<const double, 6>)},
    {"LiJournalColour", RL_VM_STUB(LiJournalColour, RNone, P<const double, 3>)},
    {"LiJournalDataPtr", nullptr},
    {"LiJournalDataPtrForOutput", nullptr},
    {"LiJournalDouble", RL_VM_STUB(LiJournalDouble, RNone, R)},
    {"LiJournalDoubleArray", RL_VM_STUB(LiJournalDoubleArray, RNone, W<LtNat32>, A<const double, 0>)},
    {"LiJournalDoubleArrayPtr", RL_VM_STUB(LiJournalDoubleArrayPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalDoubleHPoint", RL_VM_STUB(LiJournalDoubleHPoint, RNone, P<const double, 4>)},
    {"LiJournalDoublePoint", RL_VM_STUB(LiJournalDoublePoint, RNone, P<const double, 3>)},
    {"LiJournalDoublePtr", RL_VM_STUB(LiJournalDoublePtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalDoubleVector", RL_VM_STUB(LiJournalDoubleVector, RNone, P<const double, 3>)},
    {"LiJournalEnd", RL_VM_STUB(LiJournalEnd, RNone)},
    {"LiJournalEnum", RL_VM_STUB(LiJournalEnum, RNone, W<LtNat32>)},
    {"LiJournalEnumPtr", RL_VM_STUB(LiJournalEnumPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalFloat", RL_VM_STUB(LiJournalFloat, RNone, R)},
    {"LiJournalFloatArray", RL_VM_STUB(LiJournalFloatArray, RNone, W<LtNat32>, A<const double, 0>)},
    {"LiJournalFloatPtr", RL_VM_STUB(LiJournalFloatPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalFuncPtr", nullptr},
    {"LiJournalFunction", nullptr},
    {"LiJournalGenericPtr", nullptr},
    {"LiJournalGenericPtrArray", nullptr},
    {"LiJournalHPoint", RL_VM_STUB(LiJournalHPoint, RNone, P<const double, 4>)},
    {"LiJournalInt16", RL_VM_STUB(LiJournalInt16, RNone, H16<int16_t>)},
    {"LiJournalInt16Array", RL_VM_STUB(LiJournalInt16Array, RNone, W<LtNat32>, A<const int16_t, 0>)},
    {"LiJournalInt16Ptr", RL_VM_STUB(LiJournalInt16Ptr, RNone, P<const uint8_t, 0>)},
    {"LiJournalInt32", RL_VM_STUB(LiJournalInt32, RNone, W<int32_t>)},
    {"LiJournalInt32Array", RL_VM_STUB(LiJournalInt32Array, RNone, W<LtNat32>, A<const int32_t, 0>)},
    {"LiJournalInt32Ptr", RL_VM_STUB(LiJournalInt32Ptr, RNone, P<const uint8_t, 0>)},
    {"LiJournalIntAddr", nullptr},
    {"LiJournalLock", RL_VM_STUB(LiJournalLock, RWord)},
    {"LiJournalLockNewStyle", RL_VM_STUB(LiJournalLockNewStyle, RWord)},
    {"LiJournalMatrix", RL_VM_STUB(LiJournalMatrix, RNone, P<const double, 16>)},
    {"LiJournalMatrixPtr", RL_VM_STUB(LiJournalMatrixPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalNat16", RL_VM_STUB(LiJournalNat16, RNone, H16<uint16_t>)},
    {"LiJournalNat16Array", RL_VM_STUB(LiJournalNat16Array, RNone, W<LtNat32>, A<const uint16_t, 0>)},
    {"LiJournalNat16Ptr", RL_VM_STUB(LiJournalNat16Ptr, RNone, P<const uint8_t, 0>)},
    {"LiJournalNat32", RL_VM_STUB(LiJournalNat32, RNone, W<LtNat32>)},
    {"LiJournalNat32Array", RL_VM_STUB(LiJournalNat32Array, RNone, W<LtNat32>, A<const LtNat32, 0>)},
    {"LiJournalNat32Ptr", RL_VM_STUB(LiJournalNat32Ptr, RNone, P<const uint8_t, 0>)},
    {"LiJournalNat8", RL_VM_STUB(LiJournalNat8, RNone, H8)},
    {"LiJournalNat8Array", RL_VM_STUB(LiJournalNat8Array, RNone, W<LtNat32>, A<const uint8_t, 0>)},
    {"LiJournalNat8Ptr", RL_VM_STUB(LiJournalNat8Ptr, RNone, P<const uint8_t, 0>)},
    {"LiJournalPoint", RL_VM_STUB(LiJournalPoint, RNone, P<const double, 3>)},
    {"LiJournalPropValues", nullptr},
    {"LiJournalPropValuesArray", nullptr},
    {"LiJournalPropertyData", nullptr},
    {"LiJournalShader", nullptr},
    {"LiJournalStatus", RL_VM_STUB(LiJournalStatus, RNone, W<LtStatus>)},
    {"LiJournalString", RL_VM_STUB(LiJournalString, RNone, S)},
    {"LiJournalStringPtr", RL_VM_STUB(LiJournalStringPtr, RNone, P<const uint8_t, 0>)},
    {"LiJournalText", nullptr},
    {"LiJournalUnlock", RL_VM_STUB(LiJournalUnlock, RNone)},
    {"LiJournalVariableDeclaration", nullptr},
    {"LiJournalVector", RL_VM_STUB(LiJournalVector, RNone, P<const double, 3>)},
    {"LiMarshalForwards", nullptr},
    {"LiMarshalReset", nullptr},
    {"LiMatrixAssign", RL_VM_STUB(LiMatrixAssign, RWord, P<double, 16>, P<const double, 16>)},
    {"LiMatrixCreateAxisRotation",
     RL_VM_STUB(LiMatrixCreateAxisRotation, RWord, P<double, 16>, P<double, 16, true>, P<const double, 3>,
                P<const double, 3>, R)},
    {"LiMatrixCreateMirror", RL_VM_STUB(LiMatrixCreateMirror, RWord, P<double, 16>, P<double, 16, true>,
                                        P<const double, 3>, P<const double, 3>)},
    {"LiMatrixCreateScale",
     RL_VM_STUB(LiMatrixCreateScale, RWord, P<double, 16>, P<double, 16, true>, P<const double, 3>, R, R, R)},
    {"LiMatrixCreateShear", RL_VM_STUB(LiMatrixCreateShear, RWord, P<double, 16>, P<double, 16, true>,
                                       P<const double, 3>, P<const double, 3>, R)},
    {"LiMatrixCreateTranslation",
     RL_VM_STUB(LiMatrixCreateTranslation, RWord, P<double, 16>, P<double, 16, true>, P<const double, 3>)},
    {"LiMatrixDeterminant", RL_VM_STUB(LiMatrixDeterminant, RReal, P<const double, 16>)},
    {"LiMatrixInverse", RL_VM_STUB(LiMatrixInverse, RWord, P<const double, 16>, R, P<double, 16>)},
    {"LiMatrixMultiply",
     RL_VM_STUB(LiMatrixMultiply, RWord, P<double, 16>, P<const double, 16>, P<const double, 16>)},
    {"LiMatrixMultiplyDoubleHPoint",
     RL_VM_STUB(LiMatrixMultiplyDoubleHPoint, RWord, P<double, 4>, P<const double, 4>, P<const double, 16>)},
    {"LiMatrixSetIdentity", RL_VM_STUB(LiMatrixSetIdentity, RWord, P<double, 16>)},
    {"LiMatrixSetZero", RL_VM_STUB(LiMatrixSetZero, RWord, P<double, 16>)},
    {"LiMatrixTranspose", RL_VM_STUB(LiMatrixTranspose, RWord, P<const double, 16>, P<double, 16>)},
    {"LiMemoryDiagnostic", RL_VM_STUB(LiMemoryDiagnostic, RWord, W<LtNat32>)},
    {"LiModuleGetVersion", RL_VM_STUB(LiModuleGetVersion, RWord, W<LtNat32>)},
    {"LiModuleIsInitialised", RL_VM_STUB(LiModuleIsInitialised, RWord, W<LtNat32>, W<int>)},
    {"LiModuleString", nullptr},
    {"LiModuleVersionDiagnostic", RL_VM_STUB(LiModuleVersionDiagnostic, RWord, W<LtNat32>)},
    {"LiParamConstraintCheckValue", nullptr},
    {"LiParamConstraintCreate", nullptr},
    {"LiParamConstraintDestroy", nullptr},
    {"LiParamConstraintEnquire", nullptr},
    {"LiParamConstraintModify", nullptr},
    {"LiParamConstraintTypeClone", nullptr},
    {"LiParamConstraintTypeCommit", nullptr},
    {"LiParamConstraintTypeCreate", nullptr},
    {"LiParamConstraintTypeSetFunc", nullptr},
    {"LiParameterClone", nullptr},
    {"LiParameterCreate", nullptr},
    {"LiParameterDestroy", nullptr},
    {"LiParameterEnquire", nullptr},
    {"LiParameterGetArg", nullptr},
    {"LiParameterHistoryAddVersion", nullptr},
    {"LiParameterHistoryChangeInVersion", nullptr},
    {"LiParameterHistoryCreate", nullptr},
    {"LiParameterHistoryDestroy", nullptr},
    {"LiParameterHistoryGetDefAtVersion", nullptr},
    {"LiParameterHistoryGetEarliestDef", nullptr},
    {"LiParameterHistoryGetEarliestVersion", nullptr},
    {"LiParameterHistoryGetLatestDef", nullptr},
    {"LiParameterHistoryGetLatestVersion", nullptr},
    {"LiParameterHistorySetEarliestVersion", nullptr},
    {"LiParameterHistorySetLatestVersion", nullptr},
    {"LiParameterOverride", nullptr},
    {"LiParameterSetArg", nullptr},
    {"LiProgress", nullptr},
    {"LiProgressControlGet", nullptr},
    {"LiProgressControlSet", nullptr},
    {"LiProgressGetProcessString", nullptr},
    {"LiRandomDouble", RL_VM_STUB(LiRandomDouble, RReal)},
    {"LiRandomFloat", RL_VM_STUB(LiRandomFloat, RReal)},
    {"LiRandomGeneratorCopy",
     RL_VM_STUB(LiRandomGeneratorCopy, RKey<RlRandomGenerator, LiRandomGeneratorDestroy>,
                K<RlRandomGenerator>)},
    {"LiRandomGeneratorCreate",
     RL_VM_STUB(LiRandomGeneratorCreate, RKey<RlRandomGenerator, LiRandomGeneratorDestroy>)},
    {"LiRandomGeneratorDestroy", RL_VM_STUB(LiRandomGeneratorDestroy, RWord, KDrop<RlRandomGenerator>)},
    {"LiRandomGeneratorDouble", RL_VM_STUB(LiRandomGeneratorDouble, RReal, K<RlRandomGenerator>)},
    {"LiRandomGeneratorFloat", RL_VM_STUB(LiRandomGeneratorFloat, RReal, K<RlRandomGenerator>)},
    {"LiRandomGeneratorInitialise",
     RL_VM_STUB(LiRandomGeneratorInitialise, RNone, W<uint32_t>, K<RlRandomGenerator>)},
    {"LiRandomInitialise", RL_VM_STUB(LiRandomInitialise, RNone, W<uint32_t>)},
    {"LiRandomInt32", RL_VM_STUB(LiRandomInt32, RWord)},
    {"LiRandomPop", RL_VM_STUB(LiRandomPop, RWord)},
    {"LiRandomPush", RL_VM_STUB(LiRandomPush, RWord)},
    {"LiRemoteProcedureCallLock", nullptr},
    {"LiRemoteProcedureCallUnlock", nullptr},
    {"LiSimpleRandomFloat", RL_VM_STUB(LiSimpleRandomFloat, RReal)},
    {"LiSimpleRandomFloatInitialise", nullptr},
    {"LiSimpleRandomFloatReset", RL_VM_STUB(LiSimpleRandomFloatReset, RNone)},
    {"LiSimpleRandomFloatTerminate", nullptr},
    {"LiSqrtFast", RL_VM_STUB(LiSqrtFast, RReal, R)},
    {"LiStringToVersion", RL_VM_STUB(LiStringToVersion, RWord, S, P<LtNat32>)},
    {"LiSystemDumpModuleInfo", nullptr},
    {"LiSystemGarbageCollect", nullptr},
    {"LiSystemInitialise", nullptr},
    {"LiSystemPurge", nullptr},
    {"LiSystemStart", nullptr},
    {"LiSystemTerminate", nullptr},
    {"LiSystemUpdate", nullptr},
    {"LiThreadBegin", nullptr},
    {"LiThreadCreate", nullptr},
    {"LiThreadDebugLock", nullptr},
    {"LiThreadDebugTSDGet", nullptr},
    {"LiThreadDebugTSDSet", nullptr},
    {"LiThreadDebugUnlock", nullptr},
    {"LiThreadDebugWait", nullptr},
    {"LiThreadEnd", nullptr},
    {"LiThreadExit", nullptr},
    {"LiThreadJoin", nullptr},
    {"LiThreadLockCreate", nullptr},
    {"LiThreadLockDestroy", nullptr},
    {"LiThreadLockNameSet", nullptr},
    {"LiThreadLockRecursive", nullptr},
    {"LiThreadLockRecursiveCreate", nullptr},
    {"LiThreadLockRecursiveDestroy", nullptr},
    {"LiThreadMain", nullptr},
    {"LiThreadProcessors", nullptr},
    {"LiThreadSelf", nullptr},
    {"LiThreadSemaphoreClaim", nullptr},
    {"LiThreadSemaphoreCreate", nullptr},
    {"LiThreadSemaphoreDestroy", nullptr},
    {"LiThreadSemaphoreRelease", nullptr},
    {"LiThreadSignal", nullptr},
    {"LiThreadSignalCreate", nullptr},
    {"LiThreadSignalDestroy", nullptr},
    {"LiThreadSpecificDataCreate", nullptr},
    {"LiThreadSpecificDataDestroy", nullptr},
    {"LiThreadUnlockRecursive", nullptr},
    {"LiTimeConvertDate", RL_VM_STUB(LiTimeConvertDate, RReal, S)},
    {"LiTimeDateCopy", RL_VM_STUB(LiTimeDateCopy, RKey<LtTimeDate, LiTimeDateDestroy>, K<LtTimeDate>)},
    {"LiTimeDateCreate", RL_VM_STUB(LiTimeDateCreate, RKey<LtTimeDate, LiTimeDateDestroy>)},
    {"LiTimeDateDestroy", RL_VM_STUB(LiTimeDateDestroy, RNone, KDrop<LtTimeDate>)},
    {"LiTimeDateGetDate",
     RL_VM_STUB(LiTimeDateGetDate, RWord, K<LtTimeDate>, P<int32_t>, P<int32_t>, P<int32_t>)},
    {"LiTimeDateGetTime",
     RL_VM_STUB(LiTimeDateGetTime, RWord, K<LtTimeDate>, P<int32_t>, P<int32_t>, P<int32_t>, P<int32_t>)},
    {"LiTimeDateSetDate",
     RL_VM_STUB(LiTimeDateSetDate, RWord, K<LtTimeDate>, W<int32_t>, W<int32_t>, W<int32_t>)},
    {"LiTimeDateSetDefault", RL_VM_STUB(LiTimeDateSetDefault, RWord, K<LtTimeDate>)},
    {"LiTimeDateSetTime",
     RL_VM_STUB(LiTimeDateSetTime, RWord, K<LtTimeDate>, W<int32_t>, W<int32_t>, W<int32_t>, W<int32_t>)},
    {"LiTimeGet", RL_VM_STUB(LiTimeGet, RReal)},
    {"LiTimeGetString", nullptr},
    {"LiTimeSet", RL_VM_STUB(LiTimeSet, RWord, R)},
    {"LiTypeGetBaseType", RL_VM_STUB(LiTypeGetBaseType, RWord, W<LtNat32>)},
    {"LiTypeGetDefaultConstraintType", RL_VM_STUB(LiTypeGetDefaultConstraintType, RWord, W<LtNat32>)},
    {"LiTypeGetRangeBaseType", RL_VM_STUB(LiTypeGetRangeBaseType, RWord, W<LtNat32>)},
    {"LiTypeGetTransferType", RL_VM_STUB(LiTypeGetTransferType, RWord, W<LtNat32>)},
    {"LiTypeGetTypeName", nullptr},
    {"LiTypeGetTypeSize", RL_VM_STUB(LiTypeGetTypeSize, RWord, W<LtNat32>)},
    {"LiVersionConvert", RL_VM_STUB(LiVersionConvert, RWord, W<LtNat32>)},
    {"LiVersionCurrent", RL_VM_STUB(LiVersionCurrent, RWord)},
    {"LiVersionString", nullptr},
    {"LiVersionToString", nullptr},
};

} // namespace

// Decides by exact name whether interpreted code may call a function. Capitals count and a shared
// beginning is not enough: "LiTimeGet" is allowed, while "LiTimeGetString" is not. A name missing
// from the list is refused by default, so a newly added function stays closed to programs until it
// is entered there. The name must be a zero-terminated string and must not be null, because
// string_view measures its length.
bool RlSystemInterpreterAllows(const char *name)
{
    // The binary search relies on kAllowed being sorted by byte value; a name entered in the wrong
    // place may be missed and its function refused although it is listed. In that order digits
    // come before capitals and capitals before small letters, which is why "LiDriverLine4" stands
    // ahead of "LiDriverLineClip". Likewise "LiTimeGetString" would belong between "LiTimeGet" and
    // "LiTimeSet".
    return std::binary_search(std::begin(kAllowed), std::end(kAllowed), std::string_view(name));
}

// Gives access to the system module's rows as they are written, before RlVmAllowedTable has been
// applied, and with null stubs where a function is closed to programs. A caller that wants to
// register them should filter them first. The count is written without a test, so its pointer must
// not be null.
const RlVmTableRow *RlSystemInterpreterTable(size_t *count)
{
    *count = std::size(kStubs);
    // The array has static storage, so the pointer stays valid for the life of the program and
    // must not be freed. The count is taken from the array itself and follows when rows are added
    // or removed.
    return kStubs;
}

// Makes a copy of a table in which the names outside kAllowed have lost their stubs. The filter
// can take a stub away but not supply one, so opening a function to programs takes two steps: its
// name in kAllowed and a stub in its row. With one of the two missing, the function ends up
// refused.
std::vector<RlVmTableRow> RlVmAllowedTable(const RlVmTableRow *rows, size_t count)
{
    // The source rows are constant and may be shared, so the changes are made in a copy. The
    // copied rows still point to the original name strings, which therefore have to outlive the
    // returned vector; string literals, as in kStubs, do.
    std::vector<RlVmTableRow> allowed(rows, rows + count);
    // The loop variable has to be a reference, or the stub would be cleared in a temporary and the
    // returned row would keep it. A row is blanked instead of removed: the name still resolves in
    // a program, and the first row, which RlVmRegisterTable uses as its probe, stays first. A row
    // for "LiFileOpen" would lose a stub if it had one, while "LiClock" keeps its own.
    for (RlVmTableRow &row : allowed)
        if (!RlSystemInterpreterAllows(row.name))
            row.stub = nullptr;
    // The null stubs in the result are not meant to be called directly; RlVmRegisterTable replaces
    // them with RlVmRefuse when it registers the rows.
    return allowed;
}

// Registers the system module's own functions with the interpreter. The filtered table is a static
// local, built during the first call and reused afterwards; the language makes that initialisation
// happen once even if several threads arrive together. The registration that follows has no such
// protection here.
LtStatus RlSystemInterpreterRegister()
{
    // A stub is registered only for an allowed name, whatever the row holds.
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kStubs, std::size(kStubs));
    // The probe for this table is "LiAlignmentGet". If a call finds the registration slot filled
    // and that name unknown, it registers the rows; a later call that can look the name up finds
    // it and returns 0 without touching them. While the slot is empty the answer is 0 as well, so
    // a result of 0 does not prove that the names are in place.
    return RlVmRegisterTable(rows.data(), rows.size());
}
