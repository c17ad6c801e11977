// The kit's flat C interface: module lifecycle, statuses and diagnostics,
// callback slots, free lists, typed data, containers, versions, time,
// files, byte order, matrices and random numbers. Every exported function
// returns a kit status (0 success, bit 0x2 set on failure) or a handle
// (none on failure); out-arguments are cleared before any check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#define LI_EXPORT extern "C" __attribute__((visibility("default")))

typedef uint32_t LtStatus;
typedef int32_t LtInt32;
typedef uint32_t LtNat32;
typedef uint32_t LtBoolean;
typedef double LtFloat;
typedef double LtDouble;
typedef void (*LtFunc)(void);

// Type codes of the kit's typed values.
enum LtTypeCode : uint32_t
{
    LtTypeNull = 0,
    LtTypeInt32 = 1,
    LtTypeNat32 = 2,
    LtTypeFloat = 3,
    LtTypeDouble = 4,
    LtTypeEnum = 5,
    LtTypeBoolean = 6,
    LtTypeColour = 7,
    LtTypeVector = 8,
    LtTypePoint = 9,
    LtTypeString = 10,
    LtTypeGenericPtr = 11,
    LtTypeStatus = 21,
    LtTypeFunc = 22,
    LtTypeData = 28,
    LtTypeBitfield = 39,
    LtTypeNat8 = 45,
    LtTypeShader = 52,
    LtTypeInterface = 62,
    LtTypeSingle = 63,
    LtTypeCount = 64
};

struct LtArrayValue
{
    uint32_t count;
    void *elements;
};

// A type code and a value area aligned for doubles, large enough for six.
struct LtData
{
    LtNat32 type;
    union
    {
        int32_t i32;
        uint32_t n32;
        int16_t i16;
        uint16_t n16;
        uint8_t n8;
        float single;
        double d;
        double v[6];
        const char *str;
        void *ptr;
        LtFunc func;
        LtArrayValue arr;
    } value;
};

// Typed values, as messages, actions and variables take them.
inline LtData RlDataText(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

inline LtData RlDataPointer(const void *pointer)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = const_cast<void *>(pointer);
    return d;
}

inline LtData RlDataNat32(LtNat32 value, LtNat32 type = LtTypeNat32)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

inline LtData RlDataReal(double value, LtNat32 type = LtTypeDouble)
{
    LtData d{};
    d.type = type;
    d.value.d = value;
    return d;
}

typedef LtStatus (*LtEntryFunc)(LtNat32 query, LtData *answer);
typedef LtStatus (*LtControlSetFunc)(LtNat32 code, const LtData *value);
typedef LtStatus (*LtControlGetFunc)(LtNat32 code, LtData *value);
typedef LtStatus (*LtStepFunc)(void);
typedef LtStatus (*LtExecuteFunc)(LtNat32 code);
typedef LtStatus (*LtCallBackFunc)(int set, LtNat32 slot, LtFunc *value);
typedef const char *(*LtProcessStringFunc)(void *argument);
typedef LtStatus (*LtDiagnosticHandler)(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                                        const LtData *arguments);
typedef LtStatus (*LtTextOutputFunc)(const char *text);
typedef LtStatus (*LtHookFunc)(uint32_t *cookie);
typedef LtStatus (*LtProgressFunc)(LtNat32 code, const LtData *progress);

// Lifecycle and dispatch.
LI_EXPORT LtStatus LiSystemInitialise(void);
LI_EXPORT LtStatus LiSystemStart(void);
LI_EXPORT LtStatus LiSystemTerminate(void);
LI_EXPORT LtStatus LiSystemPurge(void);
LI_EXPORT LtStatus LiSystemGarbageCollect(void);
LI_EXPORT LtStatus LiSystemUpdate(void);
LI_EXPORT LtStatus LiSystemDumpModuleInfo(FILE *file);
LI_EXPORT int LiSystemGetStarting(void);
LI_EXPORT int LiSystemSetStarting(int value);
LI_EXPORT LtStatus LiInstallModule(LtEntryFunc entry);
LI_EXPORT LtStatus LiModuleIsInitialised(LtNat32 module, int report);
LI_EXPORT const char *LiModuleString(LtNat32 module);
LI_EXPORT LtNat32 LiModuleGetVersion(LtNat32 module);
LI_EXPORT LtStatus LiModuleVersionDiagnostic(LtNat32 module);
LI_EXPORT LtStatus LiControlSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiControlGet(LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiExecute(LtNat32 code);
LI_EXPORT LtStatus LiExecuteGet(LtNat32 *code);

// Diagnostics.
LI_EXPORT void LiDiagnosticBegin(LtStatus status, LtNat32 message, LtNat32 module);
LI_EXPORT void LiDiagnosticInt32(int32_t value);
LI_EXPORT void LiDiagnosticNat32(uint32_t value);
LI_EXPORT void LiDiagnosticDouble(double value);
LI_EXPORT void LiDiagnosticString(const char *value);
LI_EXPORT void LiDiagnosticGenericPtr(void *value);
LI_EXPORT LtStatus LiDiagnosticEnd(void);
LI_EXPORT LtStatus LiMemoryDiagnostic(LtNat32 filter);
LI_EXPORT LtStatus LiAssert(const char *text, int number);
LI_EXPORT const char *LiSprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
LI_EXPORT LtNat32 LiAlignmentGet(void);

// Callback slots and contexts.
LI_EXPORT LtStatus LiCallBackSet(LtNat32 slot, LtFunc function);
LI_EXPORT LtFunc LiCallBackGet(LtNat32 slot);
typedef LtStatus (*LtContextCopyFunc)(void *record, void **copy);
typedef LtStatus (*LtContextFreeFunc)(void *record);
LI_EXPORT LtStatus LiContextRegister(LtNat32 index, void *record, LtContextCopyFunc copy,
                                     LtContextFreeFunc free, LtFunc further);
LI_EXPORT LtStatus LiContextUnregister(LtNat32 index);
LI_EXPORT void *LiContext(LtNat32 index);
// Gives the calling thread copies of every module's context, which it reads
// while the kit runs multithreaded; a worker makes them while the
// application thread waits for it, since they are copied from the records
// the application thread changes.
LI_EXPORT LtStatus LiContextCopy(void);
LI_EXPORT LtStatus LiContextDestroy(void);
// Copies of every module's context made on one thread for another to take:
// a farmer makes its workers' copies itself before any of them runs, so no
// worker waits for the others to be scheduled and copy. Make answers the
// copies' status (a failed copy leaves its slot empty, as LiContextCopy
// does); Take gives them to the calling thread in place of its own, which
// are destroyed; Free destroys copies no thread took.
struct RlContextCopies
{
    void **table;
    LtNat32 count;
};
LI_EXPORT LtStatus RlContextCopiesMake(RlContextCopies *copies);
LI_EXPORT void RlContextCopiesTake(RlContextCopies *copies);
LI_EXPORT LtStatus RlContextCopiesFree(RlContextCopies *copies);
// Whether the calling thread is one the kit knows: the thread that started
// it, a thread holding its own context copies while the kit runs
// multithreaded, or one that works on the application thread's behalf
// (RlThreadActForApplication). Any other thread would share the
// application thread's per-thread state. Internal to the kit.
bool RlThreadKnown();
// Marks the calling thread as one that works on the application thread's
// contexts in its place (the session manager's render queue). Internal to
// the kit.
void RlThreadActForApplication();
extern "C" __attribute__((visibility("default"))) void *LiContextThreadSpecificData;

// Thread services (single-threaded: a created thread runs when joined).
typedef void *(*LtThreadFunc)(void *argument);
// Threads of the application's own that call the kit: the application
// thread calls LiThreadBegin before it starts them and LiThreadEnd after it
// has joined them; meanwhile the kit runs multithreaded (free lists and
// diagnostics lock, contexts are per thread), and the lifecycle calls and
// the storing and reading of entity trees answer 0x20000022 from any other
// thread, the lifecycle calls also on the application thread. Either call
// made on another thread answers 0x20000022.
LI_EXPORT LtStatus LiThreadBegin(void);
LI_EXPORT LtStatus LiThreadEnd(void);
LI_EXPORT LtNat32 LiThreadCreate(void *first, void *argument, LtThreadFunc function);
LI_EXPORT LtStatus LiThreadJoin(LtNat32 handle, void **result);
LI_EXPORT void LiThreadExit(void *value);
LI_EXPORT LtNat32 LiThreadSelf(void);
LI_EXPORT LtNat32 LiThreadMain(void);
LI_EXPORT int LiThreadProcessors(void);
LI_EXPORT void *LiThreadLockCreate(void);
LI_EXPORT LtStatus LiThreadLockDestroy(void *lock);
LI_EXPORT void LiThreadDebugLock(void *lock, const char *cookie);
LI_EXPORT void LiThreadDebugUnlock(void *lock, const char *cookie);
LI_EXPORT LtStatus LiThreadLockNameSet(void *lock, const char *name);
struct RlRecursiveLock;
LI_EXPORT RlRecursiveLock *LiThreadLockRecursiveCreate(void);
LI_EXPORT RlRecursiveLock *LiThreadLockRecursive(RlRecursiveLock *lock, const char *cookie);
LI_EXPORT RlRecursiveLock *LiThreadUnlockRecursive(RlRecursiveLock *lock, const char *cookie);
LI_EXPORT LtStatus LiThreadLockRecursiveDestroy(RlRecursiveLock *lock);
LI_EXPORT void *LiThreadSignalCreate(void);
LI_EXPORT LtStatus LiThreadSignalDestroy(void *signal);
LI_EXPORT void LiThreadSignal(void *signal, int value);
LI_EXPORT void LiThreadDebugWait(void *signal, void *lock, int value);
LI_EXPORT void *LiThreadSemaphoreCreate(void);
LI_EXPORT LtStatus LiThreadSemaphoreDestroy(void *semaphore);
LI_EXPORT LtStatus LiThreadSemaphoreClaim(void *semaphore);
LI_EXPORT LtStatus LiThreadSemaphoreRelease(void *semaphore);
LI_EXPORT void *LiThreadSpecificDataCreate(void);
LI_EXPORT LtStatus LiThreadSpecificDataDestroy(void *key);
LI_EXPORT void *LiThreadDebugTSDSet(void *key, void *value);
LI_EXPORT void *LiThreadDebugTSDGet(void *key);

// Free lists.
struct RlFreeList;
LI_EXPORT RlFreeList *LiFreeListCreate(LtNat32 classCode, LtNat32 recordSize);
LI_EXPORT RlFreeList *LiFreeListCreateVariable(LtNat32 classCode, LtNat32 recordSize,
                                               LtNat32 recordsPerBlock);
LI_EXPORT RlFreeList *LiFreeListCreateDebug(LtNat32 classCode, LtNat32 recordSize, const char *file,
                                            int line);
LI_EXPORT RlFreeList *LiFreeListCreateVariableDebug(LtNat32 classCode, LtNat32 recordSize,
                                                    LtNat32 recordsPerBlock, const char *file, int line);
LI_EXPORT RlFreeList *LiFreeListChildCreate(RlFreeList *parent);
LI_EXPORT RlFreeList *LiFreeListChildCreateDebug(RlFreeList *parent, const char *file, int line);
LI_EXPORT LtStatus LiFreeListDestroy(RlFreeList *list);
LI_EXPORT LtStatus LiFreeListChildDestroy(RlFreeList *list);
LI_EXPORT void *LiFreeListAllocate(RlFreeList *list);
LI_EXPORT LtStatus LiFreeListDeallocate(RlFreeList *list, void *record);
LI_EXPORT LtStatus LiFreeListPurge(RlFreeList *list);
LI_EXPORT LtStatus LiFreeListGarbageCollect(RlFreeList *list);
LI_EXPORT LtStatus LiFreeListAppend(RlFreeList *target, RlFreeList *source);
LI_EXPORT LtStatus LiFreeListThreadSafetySet(RlFreeList *list, int flag);
LI_EXPORT int LiFreeListThreadSafetyGet(RlFreeList *list);

// Typed data.
LI_EXPORT LtData *LiDataCreate(void);
LI_EXPORT LtStatus LiDataDestroy(LtData *record);
LI_EXPORT LtData *LiDataArrayCreate(LtNat32 count);
LI_EXPORT LtStatus LiDataArrayDestroy(LtData *array);
LI_EXPORT LtStatus LiDataArrayGetElement(const LtData *array, LtNat32 index, LtData *out);
LI_EXPORT LtStatus LiDataArraySetElement(LtData *array, LtNat32 index, const LtData *in);
LI_EXPORT LtStatus LiDataToString(const LtData *data, const char **text);
LI_EXPORT const char *LiDataGetTypeName(const LtData *data);
LI_EXPORT int LiDataIsEquivalent(const LtData *data, LtNat32 type);
LI_EXPORT LtStatus LiDataCoerce(LtData *data, LtNat32 type);
LI_EXPORT LtStatus LiDataCompare(const LtData *a, const LtData *b, int *equal);
LI_EXPORT const char *LiTypeGetTypeName(LtNat32 code);
LI_EXPORT LtNat32 LiTypeGetBaseType(LtNat32 code);
LI_EXPORT LtNat32 LiTypeGetTransferType(LtNat32 code);
LI_EXPORT LtNat32 LiTypeGetTypeSize(LtNat32 code);
LI_EXPORT LtNat32 LiTypeGetDefaultConstraintType(LtNat32 code);
LI_EXPORT LtNat32 LiTypeGetRangeBaseType(LtNat32 code);

// Collections.
struct RlCollection;
typedef int (*LtCollectionSearchFunc)(const LtData *key, const void *element);
typedef int (*LtCollectionSortFunc)(const void *a, const void *b);
typedef LtStatus (*LtCollectionElementFunc)(void *element, int flag);
typedef void (*LtCollectionPrintFunc)(FILE *file, const void *element);
LI_EXPORT RlCollection *LiCollectionCreate(const char *name);
LI_EXPORT LtStatus LiCollectionDestroy(RlCollection *collection, LtCollectionElementFunc callback);
LI_EXPORT LtStatus LiCollectionCreateIndex(RlCollection *collection, LtNat32 index,
                                           LtCollectionSearchFunc search, LtCollectionSortFunc sort,
                                           LtNat32 count, void **elements, LtNat32 reserved);
LI_EXPORT LtStatus LiCollectionAddElement(RlCollection *collection, void *element);
LI_EXPORT LtStatus LiCollectionAddList(RlCollection *collection, LtNat32 count, void **elements);
LI_EXPORT LtStatus LiCollectionAddToIndex(RlCollection *collection, LtNat32 index, void *element);
LI_EXPORT LtStatus LiCollectionRemoveElement(RlCollection *collection, void *element);
LI_EXPORT LtStatus LiCollectionRemoveFromIndex(RlCollection *collection, LtNat32 index, void *element,
                                               const LtData *key);
LI_EXPORT LtStatus LiCollectionGetElement(RlCollection *collection, LtNat32 index, LtNat32 position,
                                          void **out);
LI_EXPORT LtStatus LiCollectionGetCount(RlCollection *collection, LtNat32 index, LtNat32 *out);
LI_EXPORT LtStatus LiCollectionGetPosition(RlCollection *collection, LtNat32 index, void *element,
                                           LtNat32 *out);
LI_EXPORT LtStatus LiCollectionSearchBy(RlCollection *collection, LtNat32 index, const LtData *key, int mode,
                                        LtNat32 *position, void **element);
LI_EXPORT LtStatus LiCollectionDump(FILE *file, RlCollection *collection, LtCollectionPrintFunc printer);

// Generic references, binary trees, hash tables.
struct RlGenericReference
{
    RlGenericReference *next;
    void *data;
};
typedef void (*LtReleaseFunc)(void *data);
typedef void *(*LtCopyFunc)(void *data);
LI_EXPORT RlGenericReference *LiGenericReferenceCreate(void *data);
LI_EXPORT RlGenericReference *LiGenericReferenceAppend(RlGenericReference *list, RlGenericReference *other);
LI_EXPORT RlGenericReference *LiGenericReferenceRemove(RlGenericReference *list,
                                                       RlGenericReference **removed);
LI_EXPORT RlGenericReference *LiGenericReferenceDestroy(RlGenericReference *list, LtReleaseFunc release);
LI_EXPORT RlGenericReference *LiGenericListCreate(LtNat32 count, void **data);
LI_EXPORT RlGenericReference *LiGenericReferenceCopy(RlGenericReference *list, LtCopyFunc copy);
LI_EXPORT RlFreeList *LiGenericReferenceGetFreeList(void);
LI_EXPORT LtStatus LiGenericReferenceDebug(void);
LI_EXPORT RlFreeList *LiGenericReferenceGeneratorCreate(void);
LI_EXPORT RlFreeList *LiGenericReferenceGeneratorDebugCreate(const char *file, int line);
LI_EXPORT LtStatus LiGenericReferenceGeneratorDestroy(RlFreeList *generator);
LI_EXPORT RlGenericReference *LiGenericReferenceGeneratorAllocate(void *data, RlFreeList *generator);
LI_EXPORT LtStatus LiGenericReferenceGeneratorDeallocate(RlGenericReference *list, LtReleaseFunc release,
                                                         RlFreeList *generator);
LI_EXPORT RlGenericReference *LiGenericGeneratorListCreate(LtNat32 count, void **data, RlFreeList *generator);
LI_EXPORT RlGenericReference *LiGenericReferenceGeneratorCopy(RlGenericReference *list, LtCopyFunc copy,
                                                              RlFreeList *generator);
struct RlBinaryTree;
LI_EXPORT RlBinaryTree *LiBinaryTreeCreate(LtReleaseFunc release);
LI_EXPORT LtStatus LiBinaryTreeInsert(RlBinaryTree *tree, LtNat32 key, void *data);
LI_EXPORT LtStatus LiBinaryTreeRemove(RlBinaryTree *tree, LtNat32 key);
LI_EXPORT LtStatus LiBinaryTreeGetData(RlBinaryTree *tree, LtNat32 key, void **data);
LI_EXPORT LtStatus LiBinaryTreeGetFirstNode(RlBinaryTree *tree, LtNat32 *key);
LI_EXPORT LtStatus LiBinaryTreeGetLastNode(RlBinaryTree *tree, LtNat32 *key);
LI_EXPORT LtStatus LiBinaryTreeGetNextNode(LtNat32 key, RlBinaryTree *tree, LtNat32 *next);
LI_EXPORT LtStatus LiBinaryTreeDestroy(RlBinaryTree *tree);
struct RlHashTable;
LI_EXPORT RlHashTable *LiHashTableCreate(LtNat32 size);
LI_EXPORT LtStatus LiHashTableStoreRecord(RlHashTable *table, LtNat32 key, void *data);
LI_EXPORT void *LiHashTableExtractRecord(RlHashTable *table, LtNat32 key);
LI_EXPORT LtStatus LiHashTableReset(RlHashTable **table, LtNat32 size);
LI_EXPORT LtStatus LiHashTableDestroy(RlHashTable *table);
LI_EXPORT int LiHashTableGetFirst(RlHashTable *table, LtNat32 *key, void **data);
LI_EXPORT int LiHashTableGetNext(RlHashTable *table, LtNat32 *key, void **data);

// Versions, words, powers.
LI_EXPORT LtNat32 LiVersionCurrent(void);
LI_EXPORT LtStatus LiVersionToString(LtNat32 version, const char **text);
LI_EXPORT const char *LiVersionString(LtNat32 version);
LI_EXPORT LtStatus LiStringToVersion(const char *text, LtNat32 *version);
LI_EXPORT LtNat32 LiVersionConvert(LtNat32 number);
LI_EXPORT double LiIntPower(double x, uint32_t n);

// Time-dates and clocks.
struct LtTimeDate
{
    int32_t seconds, minutes, hours, day, month, year, zone;
};
LI_EXPORT LtTimeDate *LiTimeDateCreate(void);
LI_EXPORT LtTimeDate *LiTimeDateCopy(const LtTimeDate *t);
LI_EXPORT void LiTimeDateDestroy(LtTimeDate *t);
LI_EXPORT LtStatus LiTimeDateSetDefault(LtTimeDate *t);
LI_EXPORT LtStatus LiTimeDateSetDate(LtTimeDate *t, int32_t year, int32_t month, int32_t day);
LI_EXPORT LtStatus LiTimeDateSetTime(LtTimeDate *t, int32_t hours, int32_t minutes, int32_t seconds,
                                     int32_t zone);
LI_EXPORT LtStatus LiTimeDateGetDate(const LtTimeDate *t, int32_t *year, int32_t *month, int32_t *day);
LI_EXPORT LtStatus LiTimeDateGetTime(const LtTimeDate *t, int32_t *hours, int32_t *minutes, int32_t *seconds,
                                     int32_t *zone);
LI_EXPORT double LiClock(void);

// Progress, files, time.
LI_EXPORT LtStatus LiProgress(LtNat32 code, const LtData *progress);
LI_EXPORT LtStatus LiProgressControlSet(LtNat32 module, LtNat32 control, const LtData *value);
LI_EXPORT LtStatus LiProgressControlGet(LtNat32 module, LtNat32 control, LtData *value);
LI_EXPORT const char *LiProgressGetProcessString(LtNat32 module, void *argument);
typedef FILE *(*LtFileOpenFunc)(const char *path, LtNat32 mode, void *context);
typedef LtStatus (*LtFileCloseFunc)(FILE *file);
typedef LtStatus (*LtFileSearchFunc)(const char *name, const char *directories, char **found, int nameFirst);
LI_EXPORT FILE *LiFileOpen(const char *path, LtNat32 mode);
LI_EXPORT FILE *LiFileOpenExtended(const char *path, LtNat32 mode, void *context);
LI_EXPORT LtStatus LiFileClose(FILE *file);
LI_EXPORT LtStatus LiFileSearch(const char *name, const char *directories, char **found, int nameFirst);
// Gives the calling thread its own file open, close and search functions
// (slots 0x10012 to 0x10014) in place of the process's; none for all three
// hands the thread back to the process's slots. Internal to the kit.
void RlFileSetThreadSlots(LtFunc open, LtFunc close, LtFunc search);
// The calling thread's own function of slot low half 0x12 to 0x14, or none.
LtFunc RlFileThreadSlot(LtNat32 low);
LI_EXPORT LtStatus LiFileFlush(FILE *file);
// Skips length bytes of a file open for reading; 2, with the position left
// where it was, when fewer are left. (A seek alone succeeds past the end of
// a file, which would let a damaged length carry a reader on through bytes
// that are not there.) Internal to the kit.
LtStatus RlFileSkip(FILE *file, uint64_t length);
LI_EXPORT LtStatus LiDirectoryCreate(const char *path);
LI_EXPORT void *LiFileSetContext(void *context);
LI_EXPORT void *LiFileGetContext(void);
LI_EXPORT LtStatus LiTimeSet(double seconds);
LI_EXPORT double LiTimeGet(void);
LI_EXPORT double LiTimeConvertDate(const char *text);
LI_EXPORT const char *LiTimeGetString(double seconds);

// Byte order, marshalling.
LI_EXPORT LtStatus LiByteOrderEnquire(LtNat32 type, LtNat32 *count, LtNat32 *order);
LI_EXPORT LtStatus LiByteOrderConvert(const LtNat32 *sourceOrder, const LtNat32 *targetOrder, LtNat32 count,
                                      const void *source, void *target);
LI_EXPORT LtStatus LiMarshalForwards(void *value, void **number);
LI_EXPORT LtStatus LiMarshalReset(void);

// Matrices and fast roots: 16 doubles, row-major, row vectors on the left.
LI_EXPORT LtStatus LiMatrixSetZero(double *m);
LI_EXPORT LtStatus LiMatrixSetIdentity(double *m);
LI_EXPORT LtStatus LiMatrixAssign(double *dst, const double *src);
LI_EXPORT LtStatus LiMatrixMultiply(double *result, const double *a, const double *b);
LI_EXPORT double LiMatrixDeterminant(const double *m);
LI_EXPORT LtStatus LiMatrixInverse(const double *m, double determinant, double *result);
LI_EXPORT LtStatus LiMatrixTranspose(const double *src, double *dst);
LI_EXPORT LtStatus LiMatrixCreateScale(double *m, double *inverse, const double *centre, double sx, double sy,
                                       double sz);
LI_EXPORT LtStatus LiMatrixCreateTranslation(double *m, double *inverse, const double *t);
LI_EXPORT LtStatus LiMatrixCreateAxisRotation(double *m, double *inverse, const double *centre,
                                              const double *axis, double angle);
LI_EXPORT LtStatus LiMatrixCreateShear(double *m, double *inverse, const double *v, const double *n,
                                       double angle);
LI_EXPORT LtStatus LiMatrixCreateMirror(double *m, double *inverse, const double *point,
                                        const double *normal);
LI_EXPORT LtStatus LiMatrixMultiplyDoubleHPoint(double *dst, const double *src, const double *m);
LI_EXPORT float LiSqrtFast(double x);

// Random numbers.
struct RlRandomGenerator;
LI_EXPORT void LiRandomInitialise(uint32_t seed);
LI_EXPORT LtStatus LiRandomPush(void);
LI_EXPORT LtStatus LiRandomPop(void);
LI_EXPORT int32_t LiRandomInt32(void);
LI_EXPORT float LiRandomFloat(void);
LI_EXPORT double LiRandomDouble(void);
LI_EXPORT LtStatus LiSimpleRandomFloatInitialise(int count);
LI_EXPORT LtStatus LiSimpleRandomFloatTerminate(void);
LI_EXPORT void LiSimpleRandomFloatReset(void);
LI_EXPORT double LiSimpleRandomFloat(void);
LI_EXPORT RlRandomGenerator *LiRandomGeneratorCreate(void);
LI_EXPORT void LiRandomGeneratorInitialise(uint32_t seed, RlRandomGenerator *generator);
LI_EXPORT LtStatus LiRandomGeneratorDestroy(RlRandomGenerator *generator);
LI_EXPORT RlRandomGenerator *LiRandomGeneratorCopy(RlRandomGenerator *generator);
LI_EXPORT float LiRandomGeneratorFloat(RlRandomGenerator *generator);
LI_EXPORT double LiRandomGeneratorDouble(RlRandomGenerator *generator);

// Parameter constraints: constraint types are numbered tables of eight
// functions; a constraint is an instance of one type, shared by counting.
struct RlParamConstraint;
struct RlParamConstraintType;
typedef LtStatus (*LtConstraintCheckFunc)(RlParamConstraint *constraint, const LtData *value, int *valid);
typedef void (*LtConstraintConvertFunc)(const LtData *in, LtData *out);
typedef RlParamConstraint *(*LtConstraintCreateFunc)(LtNat32 dataType);
typedef void (*LtConstraintDestroyFunc)(RlParamConstraint *constraint);
typedef LtStatus (*LtConstraintEnquireFunc)(RlParamConstraint *constraint, LtNat32 code, LtData *out);
typedef LtStatus (*LtConstraintModifyFunc)(RlParamConstraint *constraint, const LtData *const *args);
typedef LtStatus (*LtConstraintPrintFunc)(RlParamConstraint *constraint, char *buffer);
typedef LtStatus (*LtConstraintCompareFunc)(RlParamConstraint *a, RlParamConstraint *b, int *equal);
// What every constraint starts with; a type's own data follows.
struct RlParamConstraint
{
    RlParamConstraintType *type;
    LtNat32 holders;
};
// The size of the buffer a print function (slot 6) is handed.
constexpr size_t kRlConstraintTextSize = 1024;
LI_EXPORT LtStatus LiParamConstraintTypeCreate(LtNat32 number);
LI_EXPORT LtStatus LiParamConstraintTypeClone(LtNat32 newNumber, LtNat32 sourceNumber);
LI_EXPORT LtStatus LiParamConstraintTypeSetFunc(LtNat32 slot, LtFunc function);
LI_EXPORT LtStatus LiParamConstraintTypeCommit(void);
LI_EXPORT RlParamConstraint *LiParamConstraintCreate(LtNat32 dataType, LtNat32 typeNumber);
LI_EXPORT LtStatus LiParamConstraintDestroy(RlParamConstraint *constraint);
LI_EXPORT LtStatus LiParamConstraintEnquire(RlParamConstraint *constraint, LtNat32 code, LtData *out);
LI_EXPORT LtStatus LiParamConstraintCheckValue(RlParamConstraint *constraint, const LtData *value,
                                               int *valid);
// args: pointers to the type's modify arguments, ended by a null pointer.
LI_EXPORT LtStatus LiParamConstraintModify(RlParamConstraint *constraint, const LtData *const *args);

// Parameters: named, typed, versioned argument definitions (collectible
// elements of kind 0x1120) with a default, two constraints and texts per
// locale.
struct RlParameter;
LI_EXPORT LtStatus LiParameterCreate(LtNat32 typeBits, LtNat32 type, LtNat32 flags, const char *name,
                                     const LtData *defaultValue, LtNat32 version, LtNat32 uid,
                                     RlParameter **out);
LI_EXPORT LtStatus LiParameterClone(RlParameter *source, LtNat32 typeBits, const char *name,
                                    const LtData *defaultValue, LtNat32 version, LtNat32 uid,
                                    RlParameter **out);
LI_EXPORT LtStatus LiParameterDestroy(RlParameter *parameter, int ignored);
LI_EXPORT LtStatus LiParameterOverride(RlParameter *parameter, LtNat32 kind, const LtData *value);
LI_EXPORT LtStatus LiParameterEnquire(RlParameter *parameter, LtNat32 code, LtData *out);
LI_EXPORT LtStatus LiParameterSetArg(RlParameter *parameter, const char *argName, const LtData *locale,
                                     const LtData *value);
LI_EXPORT LtStatus LiParameterGetArg(RlParameter *parameter, const char *argName, const LtData *locale,
                                     LtData *out);

// Histories: collections of definitions ordered by version.
LI_EXPORT RlCollection *LiHistoryCreate(void);
LI_EXPORT LtStatus LiHistoryDestroy(RlCollection *history, LtCollectionElementFunc callback);
LI_EXPORT LtStatus LiHistoryAddElement(RlCollection *history, void *element);
LI_EXPORT LtStatus LiHistoryAddList(RlCollection *history, LtNat32 count, void **elements);
LI_EXPORT LtStatus LiHistoryGetEarliestElement(RlCollection *history, void **out);
LI_EXPORT LtStatus LiHistoryGetLatestElement(RlCollection *history, void **out);
LI_EXPORT LtStatus LiHistoryGetElementAtVersion(RlCollection *history, LtNat32 version, int mode, void **out);
LI_EXPORT RlCollection *LiParameterHistoryCreate(void);
LI_EXPORT LtStatus LiParameterHistoryDestroy(RlCollection *history, LtCollectionElementFunc callback);
LI_EXPORT LtStatus LiParameterHistoryAddVersion(RlCollection *history, RlParameter *parameter);
LI_EXPORT LtStatus LiParameterHistoryGetDefAtVersion(RlCollection *history, LtNat32 version,
                                                     RlParameter **out);
LI_EXPORT LtStatus LiParameterHistorySetEarliestVersion(RlCollection *history, LtNat32 version);
LI_EXPORT LtStatus LiParameterHistorySetLatestVersion(RlCollection *history, LtNat32 version);
LI_EXPORT LtStatus LiParameterHistoryGetEarliestVersion(RlCollection *history, LtNat32 *out);
LI_EXPORT LtStatus LiParameterHistoryGetLatestVersion(RlCollection *history, LtNat32 *out);
LI_EXPORT LtStatus LiParameterHistoryGetEarliestDef(RlCollection *history, RlParameter **out);
LI_EXPORT LtStatus LiParameterHistoryGetLatestDef(RlCollection *history, RlParameter **out);
LI_EXPORT LtStatus LiParameterHistoryChangeInVersion(RlCollection *history, LtNat32 version, int *change);

// The API journal: calls of the kit's interface recorded as a replayable
// text script, one statement a line. An API function calls LiJournalLock
// (LiJournalLockNewStyle when it returns a created object), writes its
// name and arguments, LiJournalEnd, and LiJournalUnlock when its lock
// answered 1. Controls 0x10005 (journal file), 0x10006 (flags, bit 0 on)
// and 0x1000A (address prefix) switch it on; callback slot 0x10001
// receives each finished line.
LI_EXPORT int LiJournalLock(void);
LI_EXPORT int LiJournalLockNewStyle(void);
LI_EXPORT void LiJournalUnlock(void);
LI_EXPORT int LiJournalBeforeFunction(int flag);
LI_EXPORT void LiJournalFunction(const char *name, const void *unused);
LI_EXPORT void LiJournalEnd(void);
LI_EXPORT void LiJournalText(const char *text);
LI_EXPORT void LiJournalVariableDeclaration(const char *typeName, const void *pointer);
LI_EXPORT void LiRemoteProcedureCallLock(void);
LI_EXPORT void LiRemoteProcedureCallUnlock(void);
LI_EXPORT void LiJournalInt32(int32_t value);
LI_EXPORT void LiJournalInt16(int16_t value);
LI_EXPORT void LiJournalNat32(LtNat32 value);
LI_EXPORT void LiJournalNat16(uint16_t value);
LI_EXPORT void LiJournalNat8(uint8_t value);
LI_EXPORT void LiJournalEnum(LtNat32 value);
LI_EXPORT void LiJournalStatus(LtStatus value);
LI_EXPORT void LiJournalBitfield(LtNat32 value);
LI_EXPORT void LiJournalFloat(double value);
LI_EXPORT void LiJournalDouble(double value);
LI_EXPORT void LiJournalBoolean(LtBoolean value);
LI_EXPORT void LiJournalIntAddr(uintptr_t value);
LI_EXPORT void LiJournalString(const char *text);
LI_EXPORT void LiJournalInt32Array(LtNat32 count, const int32_t *values);
LI_EXPORT void LiJournalInt16Array(LtNat32 count, const int16_t *values);
LI_EXPORT void LiJournalNat32Array(LtNat32 count, const LtNat32 *values);
LI_EXPORT void LiJournalNat16Array(LtNat32 count, const uint16_t *values);
LI_EXPORT void LiJournalNat8Array(LtNat32 count, const uint8_t *values);
LI_EXPORT void LiJournalBitfieldArray(LtNat32 count, const LtNat32 *values);
LI_EXPORT void LiJournalFloatArray(LtNat32 count, const double *values);
LI_EXPORT void LiJournalDoubleArray(LtNat32 count, const double *values);
LI_EXPORT void LiJournalGenericPtrArray(LtNat32 count, void *const *values);
LI_EXPORT void LiJournalColour(const double *rgb);
LI_EXPORT void LiJournalPoint(const double *xyz);
LI_EXPORT void LiJournalVector(const double *xyz);
LI_EXPORT void LiJournalDoublePoint(const double *xyz);
LI_EXPORT void LiJournalDoubleVector(const double *xyz);
LI_EXPORT void LiJournalHPoint(const double *xyzw);
LI_EXPORT void LiJournalDoubleHPoint(const double *xyzw);
LI_EXPORT void LiJournalBounds(const double *bounds);
LI_EXPORT void LiJournalMatrix(const double *matrix);
LI_EXPORT void LiJournalGenericPtr(const void *pointer);
LI_EXPORT void LiJournalShader(const void *shader);
LI_EXPORT void LiJournalAddressOfGenericPtr(const void *pointer);
LI_EXPORT void LiJournalAddress(const void *pointer);
LI_EXPORT void LiJournalFuncPtr(LtFunc function);
LI_EXPORT void LiJournalDataPtr(const LtData *data);
LI_EXPORT void LiJournalDataPtrForOutput(const LtData *data);
LI_EXPORT void LiJournalPropertyData(LtNat32 property, const LtData *data);
LI_EXPORT void LiJournalPropValues(LtNat32 count, LtNat32 property, const LtData *data);
LI_EXPORT void LiJournalPropValuesArray(LtNat32 n, LtNat32 count, const LtNat32 *properties,
                                        const LtData *data);
// Out-parameter forms: a call's outputs are not replayed, so these write
// nothing.
LI_EXPORT void LiJournalBitfieldPtr(const void *pointer);
LI_EXPORT void LiJournalBooleanPtr(const void *pointer);
LI_EXPORT void LiJournalDoublePtr(const void *pointer);
LI_EXPORT void LiJournalDoubleArrayPtr(const void *pointer);
LI_EXPORT void LiJournalEnumPtr(const void *pointer);
LI_EXPORT void LiJournalFloatPtr(const void *pointer);
LI_EXPORT void LiJournalInt16Ptr(const void *pointer);
LI_EXPORT void LiJournalInt32Ptr(const void *pointer);
LI_EXPORT void LiJournalMatrixPtr(const void *pointer);
LI_EXPORT void LiJournalNat8Ptr(const void *pointer);
LI_EXPORT void LiJournalNat16Ptr(const void *pointer);
LI_EXPORT void LiJournalNat32Ptr(const void *pointer);
LI_EXPORT void LiJournalStringPtr(const void *pointer);
