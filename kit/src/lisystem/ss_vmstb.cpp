// Interpreter stubs of the system module's parameter, constraint and
// history functions: interpreted shader programs define and read their
// arguments by name through the interpreter's name record. Each stub reads
// its parameters from consecutive typed-data records (words from the first
// 32 bits, handles and texts as pointers) and leaves the result in the
// result record, whose first word is 0 for a result and 1 for none.
#include "ss_state.h"

namespace
{

typedef void (*LtStub)(LtData *arguments, void *unused, LtData *result);
typedef LtStatus (*LtRegisterStub)(const char *name, LtStub stub);

template <typename T>
T *P(const LtData &d)
{
    return static_cast<T *>(d.value.ptr);
}

LtNat32 W(const LtData &d)
{
    return d.value.n32;
}

void Word(LtData *result, LtNat32 value)
{
    result->type = 0;
    result->value.n32 = value;
}

void Pointer(LtData *result, void *value)
{
    result->type = 0;
    result->value.ptr = value;
}

const struct
{
    const char *name;
    LtStub stub;
} kStubs[] = {
    {"LiHistoryAddElement",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiHistoryAddElement(P<RlCollection>(a[0]), a[1].value.ptr));
     }},
    {"LiHistoryAddList",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiHistoryAddList(P<RlCollection>(a[0]), W(a[1]), P<void *>(a[2])));
     }},
    {"LiHistoryCreate", [](LtData *, void *, LtData *r) { Pointer(r, LiHistoryCreate()); }},
    {"LiHistoryDestroy",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiHistoryDestroy(P<RlCollection>(a[0]),
                                  reinterpret_cast<LtCollectionElementFunc>(a[1].value.func)));
     }},
    {"LiHistoryGetEarliestElement",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiHistoryGetEarliestElement(P<RlCollection>(a[0]), P<void *>(a[1])));
     }},
    {"LiHistoryGetElementAtVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r,
              LiHistoryGetElementAtVersion(P<RlCollection>(a[0]), W(a[1]), a[2].value.i32, P<void *>(a[3])));
     }},
    {"LiHistoryGetLatestElement",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiHistoryGetLatestElement(P<RlCollection>(a[0]), P<void *>(a[1])));
     }},
    {"LiParamConstraintCheckValue",
     [](LtData *a, void *, LtData *r) {
         Word(r,
              LiParamConstraintCheckValue(P<RlParamConstraint>(a[0]), P<const LtData>(a[1]), P<int>(a[2])));
     }},
    {"LiParamConstraintCreate",
     [](LtData *a, void *, LtData *r) { Pointer(r, LiParamConstraintCreate(W(a[0]), W(a[1]))); }},
    {"LiParamConstraintDestroy",
     [](LtData *a, void *, LtData *r) {
         LiParamConstraintDestroy(P<RlParamConstraint>(a[0]));
         r->type = 1;
     }},
    {"LiParamConstraintEnquire",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParamConstraintEnquire(P<RlParamConstraint>(a[0]), W(a[1]), P<LtData>(a[2])));
     }},
    {"LiParamConstraintModify",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParamConstraintModify(P<RlParamConstraint>(a[0]), P<const LtData *const>(a[1])));
     }},
    {"LiParamConstraintTypeClone",
     [](LtData *a, void *, LtData *r) { Word(r, LiParamConstraintTypeClone(W(a[0]), W(a[1]))); }},
    {"LiParamConstraintTypeCommit",
     [](LtData *, void *, LtData *r) { Word(r, LiParamConstraintTypeCommit()); }},
    {"LiParamConstraintTypeCreate",
     [](LtData *a, void *, LtData *r) { Word(r, LiParamConstraintTypeCreate(W(a[0]))); }},
    {"LiParamConstraintTypeSetFunc",
     [](LtData *a, void *, LtData *r) { Word(r, LiParamConstraintTypeSetFunc(W(a[0]), a[1].value.func)); }},
    {"LiParameterClone",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterClone(P<RlParameter>(a[0]), W(a[1]), P<const char>(a[2]), P<const LtData>(a[3]),
                                  W(a[4]), W(a[5]), P<RlParameter *>(a[6])));
     }},
    {"LiParameterCreate",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterCreate(W(a[0]), W(a[1]), W(a[2]), P<const char>(a[3]), P<const LtData>(a[4]),
                                   W(a[5]), W(a[6]), P<RlParameter *>(a[7])));
     }},
    {"LiParameterDestroy",
     [](LtData *a, void *, LtData *r) { Word(r, LiParameterDestroy(P<RlParameter>(a[0]), a[1].value.i32)); }},
    {"LiParameterEnquire",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterEnquire(P<RlParameter>(a[0]), W(a[1]), P<LtData>(a[2])));
     }},
    {"LiParameterGetArg",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterGetArg(P<RlParameter>(a[0]), P<const char>(a[1]), P<const LtData>(a[2]),
                                   P<LtData>(a[3])));
     }},
    {"LiParameterHistoryAddVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryAddVersion(P<RlCollection>(a[0]), P<RlParameter>(a[1])));
     }},
    {"LiParameterHistoryChangeInVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryChangeInVersion(P<RlCollection>(a[0]), W(a[1]), P<int>(a[2])));
     }},
    {"LiParameterHistoryCreate", [](LtData *, void *, LtData *r) { Pointer(r, LiParameterHistoryCreate()); }},
    {"LiParameterHistoryDestroy",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryDestroy(P<RlCollection>(a[0]),
                                           reinterpret_cast<LtCollectionElementFunc>(a[1].value.func)));
     }},
    {"LiParameterHistoryGetDefAtVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryGetDefAtVersion(P<RlCollection>(a[0]), W(a[1]), P<RlParameter *>(a[2])));
     }},
    {"LiParameterHistoryGetEarliestDef",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryGetEarliestDef(P<RlCollection>(a[0]), P<RlParameter *>(a[1])));
     }},
    {"LiParameterHistoryGetEarliestVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryGetEarliestVersion(P<RlCollection>(a[0]), P<LtNat32>(a[1])));
     }},
    {"LiParameterHistoryGetLatestDef",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryGetLatestDef(P<RlCollection>(a[0]), P<RlParameter *>(a[1])));
     }},
    {"LiParameterHistoryGetLatestVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistoryGetLatestVersion(P<RlCollection>(a[0]), P<LtNat32>(a[1])));
     }},
    {"LiParameterHistorySetEarliestVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistorySetEarliestVersion(P<RlCollection>(a[0]), W(a[1])));
     }},
    {"LiParameterHistorySetLatestVersion",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterHistorySetLatestVersion(P<RlCollection>(a[0]), W(a[1])));
     }},
    {"LiParameterOverride",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterOverride(P<RlParameter>(a[0]), W(a[1]), P<const LtData>(a[2])));
     }},
    {"LiParameterSetArg",
     [](LtData *a, void *, LtData *r) {
         Word(r, LiParameterSetArg(P<RlParameter>(a[0]), P<const char>(a[1]), P<const LtData>(a[2]),
                                   P<const LtData>(a[3])));
     }},
};

} // namespace

LtStatus RlSystemInterpreterRegister()
{
    auto reg = reinterpret_cast<LtRegisterStub>(LiCallBackGet(0x9A0014));
    if (!reg)
        return 0;
    // The table's first name is its probe: when it is known, the table is in.
    auto find = reinterpret_cast<LtStub (*)(const char *)>(LiCallBackGet(0x9A0016));
    if (find && find(kStubs[0].name))
        return 0;
    LtStatus status = 0;
    for (const auto &s : kStubs)
        status |= reg(s.name, s.stub);
    return status;
}
