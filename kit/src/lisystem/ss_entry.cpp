// The system module's own entry: its steps, its controls and actions, and
// the version and description reports over all installed modules.
#include "ss_entry.h"
#include "ss_state.h"

#include <cstring>
#include <ctime>
#include <string>

namespace
{

// Describes the system module in one constant table and answers numbered queries from it, through
// a function that serves other modules' tables too. The steps in the table open, connect and close
// the module's parts, and controls are routed by code to the diagnostics, the journal, the free
// lists or a field of g_rlState. The reports work in the other direction: they walk the registry's
// linked list, query the module entries and pass the answers to the diagnostics or a file.
constexpr LtNat32 kSystemVersionNumber = 0x07041319;
constexpr LtNat32 kSystemBuildTime = 0x4017D763;
// 0xC00 is 0x400 and 0x800 together, so testing a result against those two bits catches all three
// special answers before it is compared as a version.
constexpr LtNat32 kNoVersion = 0x400;
constexpr LtNat32 kVersionsDisagree = 0x800;
constexpr LtNat32 kVersionUnavailable = 0xC00;

// The geometry module's slot used by the journal and the archive functions
// of the archive module (150) kept for parameter archive records; a module
// not installed leaves its entries empty.
LtStatus RlSystemFetchArchiveFunctions()
{
    // The position here is the index in archiveFunctions, so the order must stay as it is, even
    // where it is not ascending: 0x960444 stands between 0x96042E and 0x96042F. In 0x960420 the
    // high half 0x96 is module 150. The assertion stops the build when the two lengths differ.
    static const LtNat32 kSlots[] = {0x20001,  0x960420, 0x960421, 0x960422, 0x960423, 0x960424, 0x960425,
                                     0x960426, 0x960428, 0x960429, 0x96042B, 0x96042C, 0x96042E, 0x960444,
                                     0x96042F, 0x960431, 0x960432, 0x960434, 0x96041E};
    static_assert(sizeof kSlots / sizeof kSlots[0] ==
                  sizeof(RlSystemState::archiveFunctions) / sizeof(LtFunc));
    for (size_t i = 0; i < sizeof kSlots / sizeof kSlots[0]; ++i)
        g_rlState->archiveFunctions[i] = LiCallBackGet(kSlots[i]);
    return 0;
}

// A failure does not stop the later parts; the status bits are merged, so the result can mix
// several failures.
LtStatus RlSystemInitialiseStep()
{
    LtStatus status = RlClocksInitialise();
    status |= RlThreadTableInitialise();
    status |= RlContextInitialise();
    status |= RlFileInitialise();
    status |= RlSqrtTablesInitialise(12);
    status |= RlJournalInitialise();
    status |= RlProgressInitialise();
    status |= RlParamConstraintTypesInitialise();
    return status;
}

// The single | runs all four calls whatever they return, where || would stop at the first nonzero
// status. C++ leaves their order open, so none may depend on another having run.
LtStatus RlSystemStartStep()
{
    return RlDiagnosticChooseOutput() | RlSystemFetchArchiveFunctions() | RlArgDefRegisterTags() |
           RlSystemInterpreterRegister();
}

// Parts that RlSystemInitialiseStep also names are closed in the opposite order, ending with
// contexts, thread table and clocks. The free lists are shut down after the hash tables and binary
// trees. As at the start, one failure does not stop the rest.
LtStatus RlSystemTerminateStep()
{
    LtStatus status = RlParamConstraintTypesTerminate();
    status |= RlJournalTerminate();
    status |= RlMarshalTerminate();
    status |= RlRandomTerminate();
    status |= RlSqrtTablesTerminate();
    status |= RlFileTerminate();
    status |= RlGenericReferenceTerminate();
    status |= RlDataTerminate();
    status |= RlHashTableTerminate();
    status |= RlBinaryTreeTerminate();
    status |= RlFreeListShutdown();
    status |= RlContextTerminate();
    status |= RlThreadTableTerminate();
    status |= RlClocksTerminate();
    return status;
}

// 0x10001 reports the installed and initialised modules; any other code is refused with kStBadArg.
LtStatus RlSystemExecute(LtNat32 code)
{
    return code == 0x10001 ? RlModuleDescribeAll() : kStBadArg;
}

// Version number of a module from its query-13 answer, 0x400 without one.
LtNat32 AskVersion(const RlModuleRecord *m)
{
    LtData answer{};
    m->entry(13, &answer);
    // An answer of any other type, LtTypeNull included, counts as no version.
    return answer.type == LtTypeNat32 ? LiVersionConvert(answer.value.n32) : kNoVersion;
}

// The tag and text point at strings the module answered with, while the date is held here. A null
// pointer or an empty date means the module gave none, and the reports put in a substitute.
struct Description
{
    LtNat32 version;
    const char *tag;
    char date[32];
    const char *text;
};

void Describe(const RlModuleRecord *m, Description &d)
{
    d.version = AskVersion(m);
    LtData answer{};
    m->entry(14, &answer);
    d.tag = answer.type == LtTypeString && answer.value.str ? answer.value.str : nullptr;
    // Zeroed again before each query, as a LtTypeNull answer may set the type alone and leave the
    // previous value in place.
    answer = LtData{};
    m->entry(15, &answer);
    d.date[0] = 0;
    if (answer.type == LtTypeNat32) {
        time_t when = answer.value.n32;
        struct tm local
        {};
        char text[64];
        // asctime_r puts a newline after its 24 characters, and %.24s drops it so the date can
        // stand inside a line. If either call fails, the date stays empty.
        if (localtime_r(&when, &local) && asctime_r(&local, text))
            std::snprintf(d.date, sizeof d.date, "%.24s", text);
    }
    answer = LtData{};
    m->entry(11, &answer);
    // An empty text counts as none, which makes the reports fall back to LiVersionString.
    d.text =
        answer.type == LtTypeString && answer.value.str && *answer.value.str ? answer.value.str : nullptr;
}

// A template because the steps and controls have different pointer types. The pointer is stored as
// a plain LtFunc, so whoever asked must cast it back to the type that belongs to the query before
// calling it.
template <typename F>
void AnswerFunction(F function, LtData *answer)
{
    if (!function) {
        answer->type = LtTypeNull;
        return;
    }
    answer->type = LtTypeFunc;
    answer->value.func = reinterpret_cast<LtFunc>(function);
}

// Passes the pointer on without a copy, so the text has to outlive the answer.
void AnswerText(const char *text, LtData *answer)
{
    if (!text) {
        answer->type = LtTypeNull;
        return;
    }
    answer->type = LtTypeString;
    answer->value.str = text;
}

void AnswerNumber(const RlEntryNumber &number, LtData *answer)
{
    answer->type = number.type;
    if (number.type == LtTypeInt32)
        answer->value.i32 = static_cast<int32_t>(number.value);
    else if (number.type != LtTypeNull)
        answer->value.n32 = number.value;
}

} // namespace

LtStatus RlModuleEntryAnswer(const RlModuleEntry &entry, LtNat32 query, LtData *answer)
{
    // These numbers are shared with the code that asks: AskVersion relies on 13 and Describe on
    // 11, 14 and 15, so the two sides have to change together.
    switch (query) {
    case 1:
        AnswerFunction(entry.controlSet, answer);
        break;
    case 2:
        AnswerFunction(entry.controlGet, answer);
        break;
    case 3:
        AnswerNumber(entry.interfaceVersion, answer);
        break;
    case 4:
        AnswerNumber(entry.number, answer);
        break;
    case 5:
        AnswerFunction(entry.initialise, answer);
        break;
    case 6:
        AnswerText(entry.name, answer);
        break;
    case 8:
        AnswerFunction(entry.execute, answer);
        break;
    case 9:
        AnswerFunction(entry.terminate, answer);
        break;
    case 10:
        AnswerFunction(entry.start, answer);
        break;
    case 11:
        AnswerText(entry.text, answer);
        break;
    case 12:
        AnswerFunction(entry.callBacks, answer);
        break;
    case 13:
        AnswerNumber(entry.version, answer);
        break;
    case 14:
        AnswerText(entry.tag, answer);
        break;
    case 15:
        AnswerNumber(entry.buildTime, answer);
        break;
    case 16:
        AnswerNumber(entry.multithreaded, answer);
        break;
    default:
        answer->type = LtTypeNull;
        break;
    }
    return 0;
}

LtStatus RlEntrySystem(LtNat32 query, LtData *answer)
{
    // A compile-time constant that does not touch g_rlState, so the entry can be queried before
    // that state exists. Its texts are literals and stay valid after the call. No callBacks member
    // is given, so query 12 answers LtTypeNull.
    static constexpr RlModuleEntry kEntry{
        .controlSet = RlSystemControlSet,
        .controlGet = RlSystemControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 1},
        .initialise = RlSystemInitialiseStep,
        .name = "lisystem",
        .execute = RlSystemExecute,
        .terminate = RlSystemTerminateStep,
        .start = RlSystemStartStep,
        .text = "KIVO 7.41.25 (release)",
        .version = {LtTypeNat32, kSystemVersionNumber},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kSystemBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Codes 0x10007 and 0x1000D can be read through RlSystemControlGet but not set, so they end in the
// default case here.
LtStatus RlSystemControlSet(LtNat32 code, const LtData *value)
{
    RlSystemState *st = g_rlState;
    switch (code) {
    case 0x10001:
    case 0x10002:
    case 0x10003:
        return RlDiagnosticControlSet(code, value);
    case 0x10004:
        st->debugLevel = value->value.n32;
        return 0;
    case 0x10005:
    case 0x10006:
    case 0x1000A:
        return RlJournalControlSet(code, value);
    case 0x1000B:
        // LiExecute loops this many times in each call: 3 runs an action three times and 0 runs
        // none.
        st->executeRepeat = value->value.n32;
        return 0;
    case 0x1000C:
        st->timing = value->value.n32;
        return 0;
    case 0x10013:
        st->progressPassThrough = value->value.n32;
        return 0;
    case 0x10008:
    case 0x10009:
    case 0x1000E:
    case 0x10011:
    case 0x10012:
    case 0x10014:
        return RlFreeListControlSet(code, value);
    default:
        return kStBadArg;
    }
}

LtStatus RlSystemControlGet(LtNat32 code, LtData *value)
{
    RlSystemState *st = g_rlState;
    auto nat = [value](LtNat32 type, LtNat32 v) {
        value->type = type;
        value->value.n32 = v;
        return LtStatus{0};
    };
    switch (code) {
    case 0x10001:
    case 0x10002:
    case 0x10003:
        return RlDiagnosticControlGet(code, value);
    case 0x10004:
        return nat(LtTypeNat32, st->debugLevel);
    case 0x10005:
    case 0x10006:
    case 0x1000A:
        return RlJournalControlGet(code, value);
    case 0x10007:
        value->type = LtTypeGenericPtr;
        // Gives out the address and not the value. Bits stored there are merged into the next
        // LiExecute result, which resets the field to zero in the same exchange.
        value->value.ptr = &st->pendingStatus;
        return 0;
    case 0x1000B:
        return nat(LtTypeNat32, st->executeRepeat);
    case 0x1000C:
        return nat(LtTypeBoolean, st->timing);
    case 0x1000D:
        value->type = LtTypeGenericPtr;
        value->value.ptr = &st->timeValue;
        return 0;
    case 0x10013:
        return nat(LtTypeBoolean, st->progressPassThrough);
    case 0x10008:
    case 0x10009:
    case 0x1000E:
    case 0x10011:
    case 0x10012:
    case 0x10014:
        return RlFreeListControlGet(code, value);
    default:
        return kStBadArg;
    }
}

// Module 0 asks for the kit as a whole, any other number for that module. 0xC00 means the registry
// is not started or does not know the number; 0x400 means nothing suitable is installed or no
// version was answered.
LtNat32 LiModuleGetVersion(LtNat32 module)
{
    RlModuleRegistry *reg = g_rlRegistry;
    if (!reg || !reg->started)
        return kVersionUnavailable;
    if (module != 0) {
        RlModuleRecord *m = RlModuleFind(module);
        if (!m)
            return kVersionUnavailable;
        if (!m->installed)
            return kNoVersion;
        return AskVersion(m);
    }
    RlModuleRecord *first = reg->first;
    while (first && !first->installed)
        first = first->next;
    if (!first)
        return kNoVersion;
    LtNat32 v = AskVersion(first);
    // Moves along with v, so the warning names the module that the highest version came from and
    // not simply the first one.
    const RlModuleRecord *holder = first;
    if (v & (kNoVersion | kVersionsDisagree))
        return v;
    for (RlModuleRecord *m = first->next; m; m = m->next) {
        if (!m->installed)
            continue;
        LtNat32 w = AskVersion(m);
        if (w & (kNoVersion | kVersionsDisagree))
            return v;
        // Only the high halves must agree. 0x07041319 and 0x07041320 share 0x0704, so the greater
        // one is kept; 0x07051319 beside them gives warning 549 and the answer 0x800.
        if ((w >> 16) != (v >> 16)) {
            LiDiagnosticBegin(0x20000000, 549, 1);
            // A question mark stands for a missing name, because a null would add no argument and
            // shift the number and version behind it.
            LiDiagnosticString(holder->name ? holder->name : "?");
            LiDiagnosticInt32(static_cast<int32_t>(holder->number));
            LiDiagnosticNat32(v);
            LiDiagnosticString(m->name ? m->name : "?");
            LiDiagnosticInt32(static_cast<int32_t>(m->number));
            LiDiagnosticNat32(w);
            LiDiagnosticEnd();
            return kVersionsDisagree;
        }
        if (w > v) {
            v = w;
            holder = m;
        }
    }
    return v;
}

LtStatus LiModuleVersionDiagnostic(LtNat32 module)
{
    // Tested before asking, so that kVersionUnavailable further down can be reported as a module
    // number the registry does not know.
    if (!g_rlRegistry || !g_rlRegistry->started)
        return 0x40000082;
    LtNat32 v = LiModuleGetVersion(module);
    if (v == kNoVersion) {
        LiDiagnosticBegin(0x20000000, 548, 1);
        LiDiagnosticNat32(module);
        LiDiagnosticEnd();
        return 0x20000000;
    }
    if (v == kVersionUnavailable) {
        RlDiagnose(0x20000012, 200, {static_cast<int32_t>(module)});
        return 0x20000012;
    }
    // LiModuleGetVersion has already reported the disagreement as 549, so only the status is
    // returned.
    if (v == kVersionsDisagree)
        return 0x20000000;
    LiDiagnosticBegin(0x08000000, 547, 1);
    LiDiagnosticString(module == 0 ? "KIVO" : RlModuleName(module));
    LiDiagnosticNat32(v);
    LiDiagnosticEnd();
    return 0;
}

LtStatus RlModuleDescribeAll()
{
    for (RlModuleRecord *m = g_rlRegistry->first; m; m = m->next) {
        if (!m->installed || !m->initialised)
            continue;
        Description d;
        // Done before LiDiagnosticBegin, because a module that reports a diagnostic while
        // answering would otherwise reset the arguments collected for this one.
        Describe(m, d);
        LiDiagnosticBegin(kStDebug, 392, 1);
        LiDiagnosticString(m->name ? m->name : "?");
        LiDiagnosticInt32(static_cast<int32_t>(m->number));
        LiDiagnosticNat32(d.version);
        LiDiagnosticString(d.tag ? d.tag : "???");
        LiDiagnosticString(d.date[0] ? d.date : "???");
        // Held in a named string because the diagnostic keeps only the pointer until
        // LiDiagnosticEnd; a temporary inside the call would be gone by then.
        std::string text = d.text ? d.text : LiVersionString(d.version);
        LiDiagnosticString(text.c_str());
        LiDiagnosticEnd();
    }
    return 0;
}

// Writes the facts of RlModuleDescribeAll straight to the file, past the severity mask and the
// handler, with the version in hexadecimal. Without a registry it writes nothing and returns 0.
// The file is neither flushed nor closed.
LtStatus LiSystemDumpModuleInfo(FILE *file)
{
    if (!file)
        return 0x20000012;
    if (!g_rlRegistry)
        return 0;
    for (RlModuleRecord *m = g_rlRegistry->first; m; m = m->next) {
        if (!m->installed || !m->initialised)
            continue;
        Description d;
        Describe(m, d);
        std::string text = d.text ? d.text : LiVersionString(d.version);
        std::fprintf(file, "%s id %u version %x", m->name ? m->name : "?", m->number, d.version);
        if (d.tag)
            std::fprintf(file, " built %s", d.tag);
        else
            std::fputs(" built ????", file);
        if (d.date[0])
            std::fprintf(file, " on %s", d.date);
        else
            std::fputs(" on ???", file);
        std::fprintf(file, " as %s\n", text.c_str());
    }
    return 0;
}
