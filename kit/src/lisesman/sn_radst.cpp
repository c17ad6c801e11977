// Radiosity solution states and the view update that computes them.
//
// The radiosity module holds one solution. Each session's state owns its
// own; the state whose solution is in the module is the current one, and
// making another current parks the old solution in that state's scratch
// file (an unlinked temporary, private to the process) and brings the new
// one back from its own. Saving or restoring a state that is not current
// goes through its scratch file and leaves the current state as it is, so
// the current state is always the one whose solution the module holds.
//
// A view update drives the solution through its phases: meshing, shooting
// primaries, three rounds of refinement to the phase limits (fractions of
// the target convergence fixed when the primaries are done), finished. The
// module reports progress while a step runs; the progress check pauses it
// for a display once the primaries left drop, or once the update interval
// has passed on the monotonic clock.
#include "sn_radio.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "limeshio.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_lower.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_updat.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

// Called for two nested elements: the state's own, whose value is the state record, and inside it
// the module's solution, whose value is the address of a FILE pointer.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// Statuses are joined with | and tested with & 2 for failure. Both refusals here carry that bit
// (0x12 and 0x22 each contain 2), while an interruption, 64, does not and has to be tested by
// itself.
constexpr LtStatus kRefused = 0x20000012, kNoFile = 0x20000022, kInterrupted = 64;
// The view option that looks up no scene.
constexpr LtNat32 kNoSceneLookup = 0x10;
// Codes are told apart by the call that takes them: 0x60002 is an archive tag and a stream object
// here, and also the LiExecute operation of the primaries phase.
constexpr LtNat32 kStateTag = 0x170064, kSolutionTag = 0x60002, kSolutionObject = 0x60002;
// The default target convergence: 33.333 raised by three steps of the
// editors' convergence scale.
const double kDefaultConvergence = 33.333 * std::pow(1.1161231740339044, 3);
// With the default target of about 46.35 these fractions give phase limits of about 13.9, 41.7 and
// 46.35.
constexpr double kDefaultRelative[3] = {0.3, 0.9, 1.0};
// In seconds, like the values of g_clock it is compared with.
constexpr double kDefaultInterval = 10.0;
// A convergence above this counts as finished.
constexpr double kFinishedConvergence = 99.999;
// The update interval's slack: a pause is due this much before the
// interval has fully passed.
constexpr double kIntervalSlack = 0.00001;

// CLOCK_MONOTONIC does not follow changes to the time of day, so setting the system clock can
// neither hold back a display nor bring one on early.
double MonotonicSeconds()
{
    struct timespec ts
    {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

RlRadiosityClockFunc g_clock = MonotonicSeconds;
// The file the mesh module's write and read callbacks use while a state
// saves or restores through its scratch file.
FILE *g_meshFile = nullptr;
// The view record whose phase is running, for the progress check.
RlRadiosityViewState *g_checking = nullptr;

// A reference into the class data, so calls bound later are seen here at once. Entries may be
// null: test the entry, or RlRadiosityPresent for the two it covers, before calling.
RlRadiosityCalls &Calls()
{
    return RlRadiosityClass().calls;
}

// Takes a const reference so that a temporary from RlDataNat32 or RlDataReal can be passed
// directly; it lives until the call returns.
LtStatus Set(LtNat32 code, const LtData &value)
{
    return LiControlSet(code, &value);
}

// A control's word, or false when it cannot be read. The module answers
// some counts and percentages (the meshing progress 0x60038) as reals:
// those are taken whole, not as the low word of the double.
bool GetWord(LtNat32 code, LtNat32 *out)
{
    // On failure *out is left alone, so callers that ignore the result preset the value they want
    // to fall back to.
    LtData d{};
    if (LiControlGet(code, &d) != 0)
        return false;
    // Both real types are held in the double member. 45.7 becomes 45; a negative, a NaN or
    // anything from 4294967295 up becomes 0, because converting a double outside the target's
    // range is undefined.
    if (d.type == LtTypeFloat || d.type == LtTypeDouble)
        *out = d.value.d >= 0 && d.value.d < 4294967295.0 ? static_cast<LtNat32>(d.value.d) : 0;
    else
        *out = d.value.n32;
    return true;
}

// The counterpart of GetWord for reals: a word is widened to double, and *out stays untouched when
// the control cannot be read.
bool GetReal(LtNat32 code, double *out)
{
    LtData d{};
    if (LiControlGet(code, &d) != 0)
        return false;
    *out = d.type == LtTypeFloat || d.type == LtTypeDouble ? d.value.d : static_cast<double>(d.value.n32);
    return true;
}

// Code that drops a solution assigns the flags from this, so the mode chosen with
// RlRadiosityStateSetMode outlives the solution.
LtNat32 ModeBits(const RlRadiosityState *s)
{
    return s->flags & kRlRadModeBits;
}

// The file has no name any more, so closing it destroys the parked solution for good. Calling this
// again does nothing.
void CloseFile(RlRadiosityState *s)
{
    if (s->file)
        std::fclose(s->file);
    s->file = nullptr;
}

// A scratch file under $TMPDIR, unlinked at once so that nothing outside
// the process can reach it and nothing is left behind.
FILE *ScratchFile()
{
    // An unset TMPDIR and an empty one both fall back to /tmp.
    const char *directory = std::getenv("TMPDIR");
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/rlradio.XXXXXX";
    // mkostemp writes the name it chose over the X characters, hence the mutable buffer; the
    // unlink below needs that final name. O_CLOEXEC keeps the descriptor out of programs the
    // process starts.
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    ::unlink(path.c_str());
    // On success the stream owns the descriptor and fclose closes both. On failure ownership stays
    // here, so the descriptor is closed by hand.
    FILE *file = fdopen(fd, "w+b");
    if (!file)
        ::close(fd);
    return file;
}

// Handed to the module as callback 0x460001 while SaveInto runs. A short write, as on a full disk,
// answers 2; zero bytes with a null pointer is accepted.
LtStatus MeshWrite(LtNat32 length, const void *bytes)
{
    if (!g_meshFile || (length && !bytes))
        return 2;
    return std::fwrite(bytes, 1, length, g_meshFile) == length ? 0 : 2;
}

LtStatus MeshRead(LtNat32 *length, void *buffer)
{
    // The length goes in as the buffer's size and comes out as the bytes actually read, so a short
    // count, down to 0 at the end of the file, is still answered with status 0.
    if (!g_meshFile || !length || (*length && !buffer))
        return 2;
    *length = static_cast<LtNat32>(std::fread(buffer, 1, *length, g_meshFile));
    return 0;
}

// The module's solution written into file from where it stands, flushed.
LtStatus SaveInto(FILE *file)
{
    // The callbacks carry no context argument, so the file reaches MeshWrite through this global.
    // It has to be set before save() and is cleared on the way out. Callers have already checked
    // that save is bound.
    g_meshFile = file;
    // 0x460002 is a control here, while FileRestore also uses the same number as the callback code
    // for reading.
    LtStatus status = Set(0x460002, RlDataNat32(1, LtTypeEnum));
    status |= LiCallBackSet(0x460001, reinterpret_cast<LtFunc>(MeshWrite));
    if (!(status & 2))
        status |= Calls().save();
    // Taken out even when the save failed, so that the module does not keep calling a writer that
    // has no file.
    status |= LiCallBackSet(0x460001, nullptr);
    // Flushing brings out write errors still held in the buffer, and puts the bytes in the file
    // before a caller cuts it through its descriptor.
    if (std::fflush(file) != 0)
        status |= 2;
    g_meshFile = nullptr;
    return status;
}

// The solution into the state's scratch file.
LtStatus FileSave(RlRadiosityState *s)
{
    // Writes whatever solution the module holds, without checking whose it is: the caller must
    // know that it belongs to s.
    if (!Calls().save)
        return kRefused;
    RlSessionTrace(nullptr, "Saving rdata data: 0x%p\n", static_cast<void *>(s));
    if (s->file) {
        // The state's file is used again for each parking. It is emptied first, or a solution
        // shorter than the last one would be followed by the old one's tail.
        std::rewind(s->file);
        if (ftruncate(fileno(s->file), 0) != 0)
            return kNoFile;
    } else if (!(s->file = ScratchFile())) {
        return kNoFile;
    }
    return SaveInto(s->file);
}

// Copies the whole of from, read from its start, into to from its start,
// and cuts to after it; 0, or 2 when a read or write failed.
LtStatus CopyFile(FILE *from, FILE *to)
{
    // fseeko is used rather than rewind because it reports failure.
    if (fseeko(from, 0, SEEK_SET) != 0 || fseeko(to, 0, SEEK_SET) != 0)
        return 2;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, from);
        if (n && std::fwrite(buffer, 1, n, to) != n)
            return 2;
        // A short read ends the loop: 150000 bytes come as 65536, 65536 and 18928. A file of
        // exactly 131072 bytes takes a third read that returns 0.
        if (n < sizeof buffer)
            break;
    }
    // A short read can mean the end or an error, and ferror tells which. The flush must come
    // before ftruncate, which works on the descriptor and knows nothing of buffered bytes.
    if (std::ferror(from) || std::fflush(to) != 0)
        return 2;
    const off_t end = ftello(to);
    return end >= 0 && ftruncate(fileno(to), end) == 0 ? 0 : 2;
}

LtStatus FileRestore(RlRadiosityState *s)
{
    // A state that was never parked has no file and is refused. RlRadiosityStateMakeCurrent counts
    // that as a failed restore and starts the state from nothing.
    if (!Calls().restore || !s->file)
        return kRefused;
    RlSessionTrace(nullptr, "Restoring rdata data: 0x%p\n", static_cast<void *>(s));
    std::rewind(s->file);
    g_meshFile = s->file;
    LtStatus status = Set(0x460002, RlDataNat32(1, LtTypeEnum));
    status |= LiCallBackSet(0x460002, reinterpret_cast<LtFunc>(MeshRead));
    if (!(status & 2))
        status |= Calls().restore();
    // Mirrors SaveInto: callback and file are withdrawn whether or not the restore worked. The
    // scratch file itself stays open with the state.
    status |= LiCallBackSet(0x460002, nullptr);
    g_meshFile = nullptr;
    return status;
}

void DeriveThresholds(RlRadiosityState *s)
{
    // The reverse of the product PhasePrimaries forms: a convergence of 50 with limits 15, 45 and
    // 50 gives 0.3, 0.9 and 1.0. A convergence of 0 or less gives zeros instead of a division by
    // zero.
    for (int i = 0; i < 3; ++i)
        s->relative[i] = s->convergence > 0 ? s->limits[i] / s->convergence : 0;
}

// Where a state's stored solution comes from or goes to: the module when
// the state is current, else its scratch file (with a current other
// state's solution parked first). A state with no file gets an empty one,
// so that another state's solution in the module is never taken for its
// own. With `adopt`, a state is made current when none is. The current
// state is never changed otherwise.
LtStatus Endpoint(RlRadiosityState *s, bool adopt, FILE **file)
{
    *file = nullptr;
    RlRadiosityState *current = RlRadiosityClass().current;
    // A null file with status 0 means that the solution is to be found in, or put into, the module
    // itself.
    if (current == s)
        return 0;
    if (!current && adopt) {
        // After adoption the answer is the file the solution was just restored from, or null when
        // there was none or the restore failed, since the file is closed then.
        if (LtStatus status = RlRadiosityStateMakeCurrent(s); status & 2)
            return status;
        *file = s->file;
        return 0;
    }
    // Phase -1 has nothing to park. When parking fails the file is closed, so that a half-written
    // copy is never restored later.
    if (current && current->phase != -1 && (FileSave(current) & 2))
        CloseFile(current);
    if (!s->file && !(s->file = ScratchFile()))
        return kNoFile;
    *file = s->file;
    return 0;
}

// ---- "RadiosityState" -------------------------------------------------------

LtStatus StateTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // Writes the scalars as attributes 1 to 6 and the solution as a nested element. The attribute
    // numbers must agree with those in RlRadiosityStateTagRegister and those StateTagBegin reads.
    auto *s = static_cast<RlRadiosityState *>(value);
    if (!s || !Calls().save)
        return kRefused;
    RlSessionTrace(nullptr, "Saving rdata data: 0x%p\n", value);
    LtData phase{};
    phase.type = LtTypeInt32;
    phase.value.i32 = s->phase;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &phase, 0);
    // The mode attribute is written as 0. The mode itself travels in the flags attribute as bits
    // 0x30000, and StateTagBegin does not read attribute 2.
    const LtData mode = RlDataNat32(0, LtTypeEnum),
                 shadows = RlDataNat32(s->overriddenShadows ? 1 : 0, LtTypeBoolean),
                 flags = RlDataNat32(s->flags, LtTypeNat32),
                 convergence = RlDataReal(s->convergence, LtTypeFloat);
    status |= RlArchiveAttributeSet(attributes, 2, &mode, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &shadows, 0);
    status |= RlArchiveAttributeSet(attributes, 4, &flags, 0);
    status |= RlArchiveAttributeSet(attributes, 5, &convergence, 0);
    // The array attribute points at this copy, which stays in scope until the element has been
    // written.
    double limits[3] = {s->limits[0], s->limits[1], s->limits[2]};
    LtData array{};
    // Must be the same type code that "phase_limit" is registered with.
    array.type = 25;
    array.value.arr.count = 3;
    array.value.arr.elements = limits;
    status |= RlArchiveAttributeSet(attributes, 6, &array, 0);
    status |= RlArchiveWriterBeginElement(writer, kStateTag, attributes);
    FILE *file = nullptr;
    if (!(status & 2))
        status |= Endpoint(s, true, &file);
    if (!(status & 2))
        // The module's element is given the place of the file, which holds
        // none for the solution in the module: the archive writes a null
        // value as a null element.
        status |= RlArchiveWriteByTagCode(kSolutionTag, writer, 0, 0, &file);
    // The element is ended on failure too, and its status is joined to what went wrong before.
    return status | RlArchiveWriterEndElement(writer, kStateTag);
}

LtStatus StateTagBegin(LcElementFrame *element)
{
    // The element finds its state through its parent, so it can be read only directly inside a
    // session's element.
    RlSessionRecord *r = RlSessionRecordOfElement(RlArchiveElementGetParent(element));
    if (!r)
        return 2;
    RlRadiosityState *s = &r->radiosity;
    FILE *file = nullptr;
    if (LtStatus status = Endpoint(s, false, &file); status & 2)
        return status;
    // Set before the nested solution element is met, which takes its target from this control. The
    // pointer is null when the state is the current one.
    LtStatus status = Set(0x60400, RlDataPointer(file));
    LtData *phase = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *shadows = RlArchiveElementGetAttribute(element, 3, 1);
    LtData *flags = RlArchiveElementGetAttribute(element, 4, 1);
    LtData *convergence = RlArchiveElementGetAttribute(element, 5, 1);
    LtData *limits = RlArchiveElementGetAttribute(element, 6, 1);
    // All five attributes are checked before the first is stored, so an incomplete element leaves
    // the state's fields as they were.
    if (!phase || !shadows || !flags || !convergence || !limits || limits->value.arr.count < 3 ||
        !limits->value.arr.elements)
        return 2;
    s->phase = phase->value.i32;
    s->overriddenShadows = shadows->value.n32;
    s->flags = flags->value.n32;
    s->convergence = convergence->value.d;
    std::memcpy(s->limits, limits->value.arr.elements, sizeof s->limits);
    // The archive holds the limits but not the fractions, so these are worked out again from
    // limits and convergence.
    DeriveThresholds(s);
    return status;
}

// The module's solution element reads into the file only inside this
// element: afterwards the target is none again, never a file that may be
// closed by then.
LtStatus StateTagEnd(LcElementFrame *, LtStatus status)
{
    Set(0x60400, RlDataPointer(nullptr));
    return status;
}

// ---- View update ------------------------------------------------------------

// The display flags: the session view's radiosity flags.
LtNat32 &Flags(RlRadiosityViewState *r)
{
    // Returned by reference, so what ReadControl changes lands in the session view's own flags.
    return r->record->radiosityFlags;
}

LtEntity SessionOf(const RlRadiosityViewState *r)
{
    return r->record->session ? r->record->session->entity : nullptr;
}

RlRadiosityState *StateOf(const RlRadiosityViewState *r)
{
    return r->record->session ? &r->record->session->radiosity : nullptr;
}

LtEntity EntityVariable(LtEntity e, LtNat32 code)
{
    // No entity, an unreadable variable and one that is not a pointer all give null, so callers
    // can go straight on to their next candidate.
    LtData d{};
    if (!e || RlEntityGetVariable(e, code, &d) != 0 || d.type != LtTypeGenericPtr)
        return nullptr;
    return static_cast<LtEntity>(d.value.ptr);
}

// The scene the view shows, as its update finds it: its own, else its
// session's (the session's scene variable, then the session's own scene);
// none when the view looks up no scene. The kit's default scene, which the
// update falls back to, carries no radiosity settings.
LtEntity ShownScene(RlRadiosityViewState *r)
{
    RlSessionViewRecord *v = r->record;
    if (v->viewFlags & kNoSceneLookup)
        return nullptr;
    if (LtEntity own = EntityVariable(r->view, 0xB08408))
        return own;
    if (!v->session)
        return nullptr;
    // A session variable that holds something other than a scene (type 8) is passed over, and the
    // session's own scene gets its turn.
    if (LtEntity scene = EntityVariable(v->session->entity, 0xC08808); scene && RlEntityIsOfType(scene, 8))
        return scene;
    return v->session->scene && RlEntityIsOfType(v->session->scene, 8) ? v->session->scene : nullptr;
}

RlRenderContext *ContextOf(RlRadiosityViewState *r)
{
    return RlSessionRenderContext(SessionOf(r));
}

// Reads the settings of the scene's radiosity-control entity.
void ReadControl(RlRadiosityViewState *r, RlRadiosityState *s, LtEntity control, bool forced)
{
    if (!control) {
        // The record goes back to no control, so any control that turns up later differs from it
        // and has its settings read.
        s->controlEntity = nullptr;
        s->controlStamp = 3;
        return;
    }
    // The update comes first because the stamp it returns shows whether the control changed since
    // it was last read.
    const LtNat32 stamp = RlEntityUpdate(control, 0, nullptr);
    // An unchanged control is not read again unless forced, so view flags set by other means since
    // then are not overwritten at each update.
    if (control == s->controlEntity && stamp == s->controlStamp && !forced)
        return;
    LtData prepared{};
    // Leaves before the entity and stamp are recorded, so the next update tries this control
    // again.
    if (RlEntityGetVariable(control, 0x1400004, &prepared) != 0 || !prepared.value.ptr || !LiShaderGetArg)
        return;
    s->controlEntity = control;
    s->controlStamp = stamp;
    auto shader = static_cast<LtShader>(prepared.value.ptr);
    auto arg = [shader](const char *name, LtData *out) { return LiShaderGetArg(shader, name, out) == 0; };
    LtData first{}, second{}, third{};
    // The three values count only together. 10, 30 and 40 give a target of 40 and fractions 0.25,
    // 0.75 and 1.0. With any one absent, the target stays as it was and the default fractions
    // apply.
    if (arg("first phase convergence", &first) && arg("second phase convergence", &second) &&
        arg("third phase convergence", &third)) {
        // This changes the target and the fractions, not s->limits: those are computed from them
        // when the primaries are done.
        s->convergence = third.value.d;
        if (third.value.d > 0) {
            s->relative[0] = first.value.d / third.value.d;
            s->relative[1] = second.value.d / third.value.d;
            s->relative[2] = 1.0;
        } else {
            std::memcpy(s->relative, kDefaultRelative, sizeof s->relative);
        }
    } else {
        std::memcpy(s->relative, kDefaultRelative, sizeof s->relative);
    }
    LtData v{};
    // The argument says render and the flag says quiet, so the sense is turned round. An argument
    // that cannot be read leaves the flag as it is.
    if (arg("render during primaries", &v))
        Flags(r) = v.value.n32 ? Flags(r) & ~kRlRadQuietPrimaries : Flags(r) | kRlRadQuietPrimaries;
    if (arg("render during secondaries", &v))
        Flags(r) = v.value.n32 ? Flags(r) & ~kRlRadQuietRefining : Flags(r) | kRlRadQuietRefining;
    if (arg("update interval", &v))
        r->interval = v.value.d;
    LtData point{}, extended{};
    // A scene that does not give the point setting counts as having it off.
    if (!arg("point hybrid rendering", &point))
        point.value.n32 = 0;
    // Extended wins over point: extended 1 asks for extended hybrid whatever point says, point 1
    // with extended 0 for point hybrid, and both 0 for none. Without an extended argument neither
    // flag is touched.
    if (arg("extended hybrid rendering", &extended)) {
        if (!point.value.n32 && !extended.value.n32) {
            Flags(r) |= kRlRadNoHybrid;
        } else {
            Flags(r) &= ~kRlRadNoHybrid;
            Flags(r) = extended.value.n32 ? Flags(r) | kRlRadExtended : Flags(r) & ~kRlRadExtended;
        }
    }
    if (arg("ambient", &v))
        s->flags = v.value.n32 ? s->flags | kRlRadAmbient : s->flags & ~kRlRadAmbient;
}

LtStatus SetRefinementControl(void *refinement)
{
    LtData in{};
    // Setting the refinement the module already uses is skipped, so the control is written only
    // for a real change.
    if (LiControlGet(0x60041, &in) == 0 && in.value.ptr == refinement)
        return 0;
    RlRadiosityClass().refinementInUse = refinement;
    return Set(0x60041, RlDataPointer(refinement));
}

void ChooseRefinement(RlRadiosityState *s, LtEntity entity, bool standard, bool forced)
{
    // Picks the class's standard refinement, the entity's own or, failing both, the class default.
    // The module is told only when something changed or the caller forces it.
    void *chosen = nullptr;
    bool change = forced;
    if (standard) {
        chosen = RlRadiosityClass().standardRefinement;
    } else if (entity) {
        const LtNat32 stamp = RlEntityUpdate(entity, 0, nullptr);
        LtData refinement{};
        const bool readable = RlEntityGetVariable(entity, 0x1000005, &refinement) == 0;
        // A new or altered entity counts as a change only if its refinement can be read; otherwise
        // the one in use stays until a later update can read it.
        if (entity != s->refinementEntity || stamp != s->refinementStamp)
            change = change || readable;
        if (readable) {
            chosen = refinement.value.ptr;
            s->refinementEntity = entity;
            s->refinementStamp = stamp;
        }
    } else if (s->refinementEntity) {
        // The scene no longer has a refinement entity, so the change is flagged here and the
        // default takes over below.
        s->refinementEntity = nullptr;
        s->refinementStamp = 3;
        change = true;
    }
    if (!change)
        return;
    if (!chosen)
        chosen = RlRadiosityClass().defaultRefinement;
    RlSessionTrace(nullptr, "Radiosity: Set global control 0x%p\n", chosen);
    LtData refresh{};
    if (entity && !standard)
        RlEntityGetVariable(entity, 0x1008003, &refresh);
    SetRefinementControl(chosen);
}

// Draws the view, setting the tone mapping up again when the solution or
// its display settings changed since the last full display.
LtStatus Display(RlRadiosityViewState *r, bool full, bool requested)
{
    RlRadiosityState *s = r->state;
    LtData driverFlag{};
    // The control is put back at the end only if it could be read here, so an unknown value is
    // never written over it.
    const bool driverSaved = LiControlGet(0x1A000C, &driverFlag) == 0;
    if (driverSaved)
        Set(0x1A000C, RlDataNat32(0, LtTypeBoolean));
    const LtNat32 generation = RlRadiosityGeneration();
    // A generation that moved means the solution behind the display list has been discarded or
    // switched, so the handle must not be used again.
    if (generation != r->generation) {
        r->displayList = nullptr;
        r->generation = generation;
    }
    LtNat32 steps = 0;
    GetWord(0x60017, &steps);
    bool due = true;
    // A different change count makes the tone mapping due at once. Otherwise a requested display
    // waits for (phase + 1) squared new steps unless full: 4 in phase 1, 9 in phase 2, 16 in phase
    // 3, 25 in phase 4. An unrequested one is due just for a finished solution not yet fully
    // shown.
    if (r->shownChanges == s->changes) {
        if (requested)
            due = full || (s->phase < 5 &&
                           steps - r->shownSteps >= static_cast<LtNat32>((s->phase + 1) * (s->phase + 1)));
        else
            due = s->phase == 5 && !(s->flags & kRlRadFullShown);
    }
    RlRenderContext *context = ContextOf(r);
    LtStatus status = 0;
    if (due) {
        if (s->phase == 5)
            s->flags |= kRlRadFullShown;
        // The view record owns the tone reference, so the old one is released before a new one
        // takes its place.
        if (r->tone)
            RlSessionViewRadiosityToneRelease(r->tone);
        r->tone = nullptr;
        status = RlSessionViewRadiosityTone(context, r->view, RlRadiosityStateGetMode(s), 1, &r->tone);
        // Recorded only on success: after a failure that followed a change the counts still
        // differ, and the next display tries again.
        if (!(status & 2)) {
            r->shownChanges = s->changes;
            r->shownSteps = steps;
        }
    }
    // The view is drawn whether or not the tone mapping was due.
    status |= RlSessionViewRadiosityDraw(context);
    if (driverSaved)
        Set(0x1A000C, driverFlag);
    return status;
}

int WantedHybrid(RlRadiosityViewState *r)
{
    RlRadiosityState *s = r->state;
    // In meshing and primaries no hybrid display is wanted, and the record of an earlier one is
    // dropped.
    if (s->phase < 2) {
        s->flags &= ~(kRlRadExtendedHybrid | kRlRadHybrid | kRlRadHybridInterrupted);
        return 0;
    }
    RlRenderContext *context = ContextOf(r);
    const LtNat32 capabilities = context ? context->capabilities : 0;
    // Bits 1 and 2 must both be present to rule hybrid out: capabilities 1 still allow it, while 3
    // or 0x40 do not. A view without a context counts as having no capabilities.
    if ((capabilities & 3) == 3 || (capabilities & 0x40) || (Flags(r) & kRlRadNoHybrid))
        return 0;
    return Flags(r) & kRlRadExtended ? 2 : 1;
}

// The pass that brings the display from the hybrid state it is in to the
// wanted one: 0 none, 1 undo, 2 point hybrid, 3 extended hybrid, 4 undo
// then point hybrid; -1 for a state that cannot be.
int PassSelector(LtNat32 flags, int h)
{
    const bool extended = flags & kRlRadExtendedHybrid, hybrid = flags & kRlRadHybrid,
               interrupted = flags & kRlRadHybridInterrupted;
    // Nothing has been made yet, so the pass depends on the wish alone.
    if (!extended && !hybrid)
        return h == 0 ? 0 : h == 1 ? 2 : 3;
    // Point hybrid stands. Asking for it again costs a pass only if the last one was interrupted:
    // flags 0x1400 with h 1 give 2, flags 0x400 with h 1 give 0.
    if (hybrid && !extended)
        return h == 0 ? 1 : h == 2 ? 3 : interrupted ? 2 : 0;
    // Extended hybrid stands. Going back to point hybrid needs the undo first, hence 4.
    if (hybrid && extended)
        return h == 0 ? 1 : h == 1 ? 4 : interrupted ? 3 : 0;
    // Extended without hybrid: HybridPass sets the two together and UndoPass clears them together.
    return -1;
}

LtStatus HybridPass(RlRadiosityState *s, bool extended, bool clearInterrupted)
{
    LtData saved{};
    // Control 0x6003C selects the kind of hybrid for this one pass and gets its former value back
    // afterwards.
    const bool had = LiControlGet(0x6003C, &saved) == 0;
    Set(0x6003C, RlDataNat32(extended ? 1 : 0, LtTypeBoolean));
    const LtStatus status = LiExecute(0x6000A);
    const LtNat32 made = extended ? kRlRadHybrid | kRlRadExtendedHybrid : kRlRadHybrid;
    if (status == 0) {
        s->flags |= made;
        if (clearInterrupted)
            s->flags &= ~kRlRadHybridInterrupted;
    } else if (status == kInterrupted) {
        // An interrupted pass counts as made but incomplete, which leads PassSelector to run it
        // again at the next render. Other failures leave the flags alone.
        s->flags |= made | kRlRadHybridInterrupted;
    }
    if (had)
        Set(0x6003C, saved);
    return status;
}

LtStatus UndoPass(RlRadiosityState *s)
{
    const LtStatus status = LiExecute(0x6000B);
    // The made flags go only when the undo ran to its end. After an interruption they stay, so the
    // next render chooses the undo again.
    if (status == 0)
        s->flags &= ~(kRlRadExtendedHybrid | kRlRadHybrid | kRlRadHybridInterrupted);
    else if (status == kInterrupted)
        s->flags |= kRlRadHybridInterrupted;
    return status;
}

LtStatus Render(RlRadiosityViewState *r, bool full)
{
    RlRadiosityState *s = r->state;
    // While this is off RlRadiosityProgressConsult answers 0, so progress reported during the
    // drawing cannot pause the drawing itself.
    const bool checking = r->checking;
    r->checking = false;
    // The request is used up here, before anything can fail, so one request leads to one display.
    const bool requested = r->requestFlags & kRlRadDisplayRequested;
    r->requestFlags &= ~kRlRadDisplayRequested;
    LtData openGl{};
    const bool openGlSaved = LiControlGet(0x6F0015, &openGl) == 0;
    if (openGlSaved)
        Set(0x6F0015, RlDataNat32(0, LtTypeBoolean));
    // Refinement runs with shadows switched off, but the picture should have the user's setting:
    // it goes back for the render and is switched off again at the end.
    if (s->flags & kRlRadShadowsOverridden)
        Set(0x60013, RlDataNat32(s->overriddenShadows, LtTypeBoolean));
    const int selector = PassSelector(s->flags, WantedHybrid(r));
    LtStatus status = 0;
    bool drawn = false;
    // A stale mesh matters only when a hybrid pass is about to work on it. With selector 0 the
    // flag stays for a later render.
    if ((s->flags & kRlRadMeshStale) && selector != 0) {
        LtNat32 busy = 0;
        // Operation 0x60001 is skipped only when control 0x60040 can be read and is 0; a failed
        // read takes the longer way.
        if (GetWord(0x60040, &busy) && busy == 0) {
            s->flags &= ~kRlRadMeshStale;
        } else {
            Set(0x60012, RlDataNat32(1, LtTypeNat32));
            status = LiExecute(0x60001);
            if (status == 0)
                s->flags = (s->flags | kRlRadChanged) & ~kRlRadMeshStale;
        }
    }
    if (!(status & 2)) {
        Set(0x60016, RlDataNat32((s->flags & kRlRadAmbient) ? 1 : 0, LtTypeBoolean));
        // May be null, in which case the passes are skipped and the view is drawn with its own
        // list.
        void *solution = Calls().getSolution ? Calls().getSolution() : nullptr;
        // The solution's mesh copies are what the view draws while it is
        // shown; the view's own list comes back after.
        LtReference *kept = nullptr;
        const bool listed = solution && LiPrimitiveListGet && LiPrimitiveListSet;
        if (listed) {
            kept = LiPrimitiveListGet();
            LiPrimitiveListSet(static_cast<LtReference *>(solution));
        }
        if (solution) {
            switch (selector) {
            case 0:
                break;
            case 1:
                // The passes' results are not joined to the status: an interruption is kept in the
                // flags, and the view is drawn all the same.
                UndoPass(s);
                break;
            case 2:
            case 3:
                HybridPass(s, selector == 3, true);
                break;
            case 4:
                // When the undo is interrupted the point pass is left out. The flags still say
                // extended, so the next render starts again with the undo.
                if (UndoPass(s) != kInterrupted)
                    HybridPass(s, false, false);
                break;
            default:
                status = kNoFile;
                break;
            }
        }
        if (!(status & 2)) {
            status |= Display(r, full, requested);
            drawn = true;
        }
        if (solution && drawn)
            s->flags &= ~kRlRadChanged;
        // Put back even when nothing was drawn, or the view would go on using the solution's mesh
        // copies.
        if (listed)
            LiPrimitiveListSet(kept);
    }
    r->checking = checking;
    if (openGlSaved)
        Set(0x6F0015, openGl);
    if (s->flags & kRlRadShadowsOverridden) {
        // Read back before it is switched off, so a change made to the setting while the view was
        // drawn is kept.
        LtNat32 shadows = 0;
        if (GetWord(0x60013, &shadows))
            s->overriddenShadows = shadows;
        Set(0x60013, RlDataNat32(0, LtTypeBoolean));
    }
    return status;
}

LtStatus Step(RlRadiosityViewState *r, LtNat32 code, bool full)
{
    RlRadiosityState *s = r->state;
    // Cleared so that the display decision below rests on this step's outcome and not on an older
    // request.
    r->requestFlags &= ~kRlRadDisplayRequested;
    s->flags &= ~kRlRadMeshStale;
    LtStatus status = LiExecute(code);
    if (status == 0) {
        s->flags |= kRlRadChanged;
        // Each completed primaries step shows its result unless the view is quiet. A completed
        // refinement step asks for nothing; there, displays come from pauses.
        if (s->phase == 1 && !(Flags(r) & kRlRadQuietPrimaries))
            r->requestFlags |= kRlRadDisplayRequested;
    } else if (status & kInterrupted) {
        // Tells the two kinds of interruption apart. RlRadiosityProgressCheck set this bit if it
        // asked for the pause; then the 64 is taken out of the status and the phase goes on after
        // the display.
        if (r->requestFlags & kRlRadPaused) {
            s->flags |= kRlRadChanged;
            r->requestFlags = (r->requestFlags & ~kRlRadPaused) | kRlRadDisplayRequested;
            status &= ~LtStatus(kInterrupted);
        } else {
            // The interruption came from elsewhere. The 64 stays in the status, which ends the
            // refinement loop and RunSolution, and the mesh is marked for renewal before the next
            // hybrid pass.
            s->flags |= kRlRadMeshStale | kRlRadChanged;
            if (!(Flags(r) & kRlRadQuietInterrupt)) {
                r->requestFlags |= kRlRadDisplayRequested;
                // Starts as zero, so the notification carries 0 if the variable cannot be read.
                LtData method{};
                RlEntityGetVariable(r->view, 0xB08014, &method);
                const LtData arguments[] = {RlDataPointer(r->view), RlDataNat32(method.value.n32)};
                LiSessionNotify(SessionOf(r), 1, 502, nullptr, 2, arguments);
            }
        }
    }
    if (r->requestFlags & kRlRadDisplayRequested) {
        // A failed render replaces the step's status; otherwise the step's own result stands, an
        // interruption included.
        const LtStatus shown = Render(r, full);
        if (shown & 2)
            status = shown;
        // The interval counts from the end of the display, so a slow drawing does not use up the
        // computing time that follows it.
        r->startTime = g_clock();
        // The next pause needs a further drop: with 12 recorded the progress check pauses at 11,
        // and once 11 is recorded it waits for 10.
        if (code == 0x60002)
            GetWord(0x60031, &r->primaries);
    }
    return status;
}

// Switches refinement criterion 0 off for phases 3 and 4, where it lives:
// in the refinement in use when that sets it, else in control 0x6002F.
void CriterionOff(RlRadiosityState *s)
{
    LtData in{};
    void *refinement = LiControlGet(0x60041, &in) == 0 ? in.value.ptr : nullptr;
    // Worked out afresh each time, because the refinement in use may have changed since the last
    // run.
    s->flags &= ~(kRlRadRefinementInUse | kRlRadCriterionInRefinement | kRlRadCriterionOff);
    if (refinement)
        s->flags |= kRlRadRefinementInUse;
    if (refinement && Calls().criterionState &&
        Calls().criterionState(RlRadiosityRefinementOf(refinement), 0) == 1) {
        s->flags |= kRlRadCriterionInRefinement;
        LtData v{};
        // Switched off, and marked so, only if it was on. CriterionBack goes by that mark and so
        // does not turn on a criterion the user had off.
        if (Calls().getCriterion && Calls().getCriterion(RlRadiosityRefinementOf(refinement), 0, &v) == 0 &&
            v.value.n32) {
            const LtData off = RlDataNat32(0, LtTypeBoolean);
            Calls().setCriterion(RlRadiosityRefinementOf(refinement), 0, &off);
            s->flags |= kRlRadCriterionOff;
        }
    } else {
        LtNat32 on = 0;
        if (GetWord(0x6002F, &on) && on) {
            Set(0x6002F, RlDataNat32(0, LtTypeBoolean));
            s->flags |= kRlRadCriterionOff;
        }
    }
}

void CriterionBack(RlRadiosityState *s, void *before)
{
    if (!(s->flags & kRlRadCriterionOff))
        return;
    LtData in{};
    void *refinement = LiControlGet(0x60041, &in) == 0 ? in.value.ptr : nullptr;
    // The criterion was switched off in the refinement that was in use then. If another has taken
    // its place during the steps, that one was not altered and is left alone.
    if (refinement != before)
        return;
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    if (s->flags & kRlRadCriterionInRefinement)
        Calls().setCriterion(RlRadiosityRefinementOf(refinement), 0, &on);
    else
        Set(0x6002F, on);
    s->flags &= ~kRlRadCriterionOff;
}

LtStatus PhaseMesh(RlRadiosityViewState *r, bool init)
{
    (void)r;
    // Done only on entering the phase, not when an update resumes unfinished meshing.
    if (init)
        Set(0x6002B, RlDataNat32(1, LtTypeBoolean));
    if (LtStatus status = LiExecute(0x60005); status != 0)
        return status;
    // Meshing that ran and still stands at 0 percent answers a non-zero status. With 0,
    // RunSolution would be given phase 0 again and never leave its loop.
    LtNat32 percent = 0;
    return GetWord(0x60038, &percent) && percent == 0 ? 0x40000012 : 0;
}

LtStatus PhasePrimaries(RlRadiosityViewState *r, bool)
{
    RlRadiosityState *s = r->state;
    // The count from which the progress check measures a drop during this step.
    GetWord(0x60031, &r->primaries);
    Set(0x60027, RlDataNat32(1, LtTypeNat32));
    const LtStatus status = Step(r, 0x60002, true);
    // Starts at 1 so that a control that cannot be read does not pass for finished primaries.
    LtNat32 left = 1;
    if (GetWord(0x60031, &left) && left == 0) {
        // From here on the limits are fixed: fractions 0.3, 0.9 and 1.0 of a target of 40 become
        // 12, 36 and 40. While primaries are left, RlRadiosityNextPhase returns this phase again.
        for (int i = 0; i < 3; ++i)
            s->limits[i] = s->relative[i] * s->convergence;
        // Gives refinement a whole interval before its first pause.
        r->startTime = g_clock();
    }
    return status;
}

LtStatus PhaseRefine(RlRadiosityViewState *r, bool init)
{
    RlRadiosityState *s = r->state;
    const int phase = s->phase;
    // Phases 2, 3 and 4 use limits 0, 1 and 2, so this must not be called for any other phase.
    const double target = s->limits[phase - 2];
    Set(0x60026, RlDataReal(target, LtTypeFloat));
    LtData in{};
    // Noted before CriterionOff so that CriterionBack can tell whether the same refinement is
    // still in use.
    void *before = LiControlGet(0x60041, &in) == 0 ? in.value.ptr : nullptr;
    if (phase >= 3)
        CriterionOff(s);
    // The setting is saved once, on entry. Saving it while the override stands would replace the
    // user's value with the switched-off one.
    if (phase == 4 && init && !(s->flags & kRlRadShadowsOverridden)) {
        LtNat32 shadows = 0;
        GetWord(0x60013, &shadows);
        s->overriddenShadows = shadows;
        s->flags |= kRlRadShadowsOverridden;
    }
    if (phase == 4 && (s->flags & kRlRadShadowsOverridden))
        Set(0x60013, RlDataNat32(0, LtTypeBoolean));
    LtStatus status = 0;
    double convergence = 0;
    // With a target of 36, a step that reaches 33 is followed by another and one that reaches 37
    // ends the phase with status 0. A failure, an outside interruption or an unreadable
    // convergence ends it too; pauses do not, since Step removes their 64.
    do {
        status = Step(r, 0x60007, false);
    } while (status == 0 && GetReal(0x6002C, &convergence) && convergence < target);
    if (phase >= 3)
        CriterionBack(s, before);
    // Runs however the loop ended, so the user's shadow setting is back in the control before
    // anyone else looks at it.
    if (phase == 4 && (s->flags & kRlRadShadowsOverridden)) {
        Set(0x60013, RlDataNat32(s->overriddenShadows, LtTypeBoolean));
        s->flags &= ~kRlRadShadowsOverridden;
    }
    return status;
}

LtStatus PhaseFinished(RlRadiosityViewState *r, bool init)
{
    // With no request standing, Display sets the tone mapping up again just for a changed solution
    // or for a finished one not yet fully shown.
    r->requestFlags &= ~kRlRadDisplayRequested;
    return Render(r, init);
}

LtStatus RunPhase(RlRadiosityViewState *r, int phase, bool init)
{
    switch (phase) {
    case 0:
        return PhaseMesh(r, init);
    case 1:
        return PhasePrimaries(r, init);
    case 2:
    case 3:
    case 4:
        return PhaseRefine(r, init);
    default:
        return PhaseFinished(r, init);
    }
}

LtStatus RunSolution(RlRadiosityViewState *r)
{
    RlRadiosityState *s = r->state;
    Set(0x60015, RlDataNat32(0, LtTypeBoolean));
    Set(0x60039, RlDataNat32(100, LtTypeNat32));
    Set(0x6001F, RlDataReal(0.0, LtTypeFloat));
    if (s->flags & kRlRadShadowsOverridden) {
        // An override is still standing: its latest value is saved before shadows go off for the
        // run.
        LtNat32 shadows = 0;
        if (GetWord(0x60013, &shadows))
            s->overriddenShadows = shadows;
        Set(0x60013, RlDataNat32(0, LtTypeBoolean));
    }
    // Further steps would leave the scratch copy behind the module's solution, so it is given up.
    // A finished solution will not move on and keeps its copy.
    if (s->phase != 5)
        CloseFile(s);
    const LtData on = RlDataNat32(1, LtTypeBoolean), stages = RlDataNat32(0x1E, LtTypeBitfield);
    LiProgressControlSet(6, 0x100, &on);
    LiProgressControlSet(6, 0x200, &stages);
    const LtStatus level = RlProgressBegin(nullptr, 0x170500, 0, 609, nullptr, 0);
    LtStatus status = 0;
    for (;;) {
        // The phase comes from the module's progress, not from the stored one, so an interrupted
        // solution resumes where it stands and a phase whose limit is already passed is skipped.
        const int phase = RlRadiosityNextPhase(s);
        const bool init = phase != s->phase;
        // Phase 5 only displays, so there is nothing for the progress check to pause.
        if (phase <= 4) {
            r->checking = true;
            g_checking = r;
        }
        // Stored before the phase runs, because Step, Display, the progress check and the progress
        // messages all read it from the state.
        s->phase = phase;
        RlSessionTrace(nullptr, "Radiosity phase %u (init=%d)\n", static_cast<unsigned>(phase), init ? 1 : 0);
        status = RunPhase(r, phase, init);
        r->checking = false;
        // Cleared only if it is still this view's record, so another's is not taken away.
        if (g_checking == r)
            g_checking = nullptr;
        // Any non-zero status ends the run, a 64 included, with the phase kept for the next
        // update. The finished phase gets exactly one render.
        if (status != 0 || s->phase == 5)
            break;
    }
    // Ended only if the begin succeeded, which keeps the two calls paired.
    if (level == 0)
        RlProgressEnd(nullptr, 0x170500);
    return status;
}

LtStatus ShowSolution(RlRadiosityViewState *r)
{
    // Displays what the module holds without computing further, so the state's phase does not
    // change.
    const LtStatus level = RlProgressBegin(nullptr, 0x170500, 0, 609, nullptr, 0);
    const LtStatus status = Render(r, false);
    if (level == 0)
        RlProgressEnd(nullptr, 0x170500);
    return status;
}

} // namespace

RlRadiosityState *RlRadiosityCurrentState()
{
    return RlRadiosityClass().current;
}

LtNat32 RlRadiosityGeneration()
{
    return RlRadiosityClass().generation;
}

bool RlRadiosityPresent()
{
    const RlRadiosityCalls &c = Calls();
    // Two calls stand for the set. Others, such as restore and the criterion calls, are tested
    // where they are used.
    return c.getSolution && c.save;
}

void RlRadiositySetClock(RlRadiosityClockFunc clock)
{
    g_clock = clock ? clock : MonotonicSeconds;
}

LtStatus RlRadiosityStateInitialise(RlRadiosityState *s)
{
    if (!s)
        return kRefused;
    *s = RlRadiosityState{};
    // The assignment before this forgets the file pointer without closing it, so a state already
    // in use needs RlRadiosityStateRelease first.
    s->phase = -1;
    s->convergence = kDefaultConvergence;
    std::memcpy(s->relative, kDefaultRelative, sizeof s->relative);
    // A new view record has seen change 0, so starting at 1 makes its first display set up the
    // tone mapping.
    s->changes = 1;
    return 0;
}

LtStatus RlRadiosityStateRelease(RlRadiosityState *s)
{
    if (!s)
        return kRefused;
    LtStatus status = 0;
    RlRadiosityClassData &c = RlRadiosityClass();
    if (c.current == s) {
        // The module's solution belongs to this state and is discarded with it. The generation
        // moves even on failure, so views give up their display lists.
        status = LiExecute(0x60003);
        ++c.generation;
        if (!(status & 2)) {
            ++s->changes;
            s->flags = ModeBits(s) | kRlRadJustCurrent;
        }
        // Cleared whatever the discard answered, since the state's memory may go next and the
        // class must not keep a pointer to it.
        c.current = nullptr;
    }
    if (ModeBits(s)) {
        s->flags &= ~kRlRadModeBits;
        ++s->changes;
    }
    CloseFile(s);
    return status;
}

LtStatus RlRadiosityStateReset(RlRadiosityState *s)
{
    if (!s || !RlRadiosityPresent())
        return kRefused;
    RlRadiosityClassData &c = RlRadiosityClass();
    // The module holds another state's solution, which is left alone; only the parked file goes.
    // The phase is put right later, when RlRadiosityStateMakeCurrent finds nothing to restore and
    // sets -1.
    if (c.current != s) {
        CloseFile(s);
        return 0;
    }
    s->phase = -1;
    s->flags = ModeBits(s);
    // Together with the increment below, one reset may count twice. Views compare the count for
    // equality only, so the size of the move does not matter.
    ++s->changes;
    const LtStatus status = LiExecute(0x60003);
    ++c.generation;
    if (!(status & 2)) {
        ++s->changes;
        // Makes the next update read the control and refinement again even if their stamps are
        // unchanged.
        s->flags |= kRlRadJustCurrent;
    }
    return status;
}

LtStatus RlRadiosityStateSetMode(RlRadiosityState *s, LtNat32 mode)
{
    if (!s || mode > 2)
        return kRefused;
    const LtNat32 bits = mode == 1 ? kRlRadMode1 : mode == 2 ? kRlRadMode2 : 0;
    // Setting the mode it already has is no change, so it does not cause the tone mapping to be
    // built again.
    if (bits != ModeBits(s)) {
        s->flags = (s->flags & ~kRlRadModeBits) | bits;
        ++s->changes;
    }
    return 0;
}

LtNat32 RlRadiosityStateGetMode(const RlRadiosityState *s)
{
    if (!s)
        return 0;
    // Should both bits be set, mode 1 wins.
    return s->flags & kRlRadMode1 ? 1 : s->flags & kRlRadMode2 ? 2 : 0;
}

LtStatus RlRadiosityStateMakeCurrent(RlRadiosityState *s)
{
    if (!s || !RlRadiosityPresent())
        return kRefused;
    RlRadiosityClassData &c = RlRadiosityClass();
    if (c.current == s)
        return 0;
    // Order matters: the old solution is parked, then discarded, and only then is the new one
    // restored into the module.
    if (RlRadiosityState *other = c.current; other && other->phase != -1) {
        // A failed parking drops the file, so the other state starts afresh when it next becomes
        // current instead of restoring a damaged copy.
        if (FileSave(other) & 2)
            CloseFile(other);
        const LtStatus discarded = LiExecute(0x60003);
        ++c.generation;
        if (!(discarded & 2)) {
            ++s->changes;
            s->flags = ModeBits(s) | kRlRadJustCurrent;
        }
    }
    // A parked solution that cannot be restored is dropped and the state
    // starts afresh; one a host handed over fails the update that meets it,
    // so that the host hears of it.
    const bool handed = s->flags & kRlRadHandedSolution;
    s->flags &= ~kRlRadHandedSolution;
    // A state with no file fails here as well, so a session's first use also ends at phase -1 with
    // its mode kept.
    const LtStatus restored = FileRestore(s);
    if (restored & 2) {
        CloseFile(s);
        s->phase = -1;
        s->flags = ModeBits(s);
        ++s->changes;
    }
    s->flags |= kRlRadJustCurrent;
    // Views compare generations and drop display lists made from the solution that was in the
    // module before.
    ++c.generation;
    c.current = s;
    return handed && (restored & 2) ? restored : 0;
}

LtStatus RlRadiosityStateSave(RlRadiosityState *s, RlObjectStream *stream)
{
    if (!s || !RlRadiosityPresent())
        return kRefused;
    // FileSave takes whatever solution the module holds, so this form is for the current state.
    if (!stream)
        return FileSave(s);
    FILE *file = nullptr;
    if (LtStatus status = Endpoint(s, true, &file); status & 2)
        return status;
    // Stands in the mode's place and is written as 0; the mode is part of the flags. The order and
    // type codes of these writes are the format, and RlRadiosityStateRestore must read them in the
    // same sequence.
    LtNat32 zero = 0;
    double convergence = s->convergence;
    LtStatus status = LiDataObjectWrite(1, &s->phase, stream);
    status |= LiDataObjectWrite(3, &zero, stream);
    status |= LiDataObjectWrite(2, &s->overriddenShadows, stream);
    status |= LiDataObjectWrite(2, &s->flags, stream);
    status |= LiDataObjectWrite(4, &convergence, stream);
    for (double &limit : s->limits)
        status |= LiDataObjectWrite(4, &limit, stream);
    status |= LiDataObjectWrite(kSolutionObject, &file, stream);
    return status;
}

LtStatus RlRadiosityStateRestore(RlRadiosityState *s, RlObjectStream *stream)
{
    if (!s || !RlRadiosityPresent())
        return kRefused;
    if (!stream)
        return FileRestore(s);
    FILE *file = nullptr;
    if (LtStatus status = Endpoint(s, false, &file); status & 2)
        return status;
    // Read into locals first, so a stream that fails part way leaves the state's fields unchanged.
    int32_t phase = -1;
    LtNat32 zero = 0, shadows = 0, flags = 0;
    double convergence = 0, limits[3] = {};
    LtStatus status = LiDataObjectRead(1, &phase, stream);
    status |= LiDataObjectRead(3, &zero, stream);
    status |= LiDataObjectRead(2, &shadows, stream);
    status |= LiDataObjectRead(2, &flags, stream);
    status |= LiDataObjectRead(4, &convergence, stream);
    for (double &limit : limits)
        status |= LiDataObjectRead(4, &limit, stream);
    // Stops before the solution is read, so broken header values do not cost the state the
    // solution it has.
    if (status & 2)
        return status;
    status |= LiDataObjectRead(kSolutionObject, &file, stream);
    if (status & 2)
        return status;
    s->phase = phase;
    s->overriddenShadows = shadows;
    s->flags = flags;
    s->convergence = convergence;
    std::memcpy(s->limits, limits, sizeof limits);
    DeriveThresholds(s);
    return status;
}

LtStatus RlRadiosityStateElementWrite(RlRadiosityState *s, LcWriter *writer)
{
    return RlArchiveWriteByTagCode(kStateTag, writer, 0, 0, s);
}

LtStatus RlRadiosityStateTagRegister()
{
    // Registering twice is allowed: the second call finds the tag and answers 0.
    if (RlArchiveTagFind(kStateTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kStateTag, "RadiosityState", StateTagBegin, StateTagEnd,
                                                 StateTagWrite, nullptr, nullptr, nullptr, nullptr);
    if (!tag)
        return 0x20000006;
    // The numbers and types here are the ones StateTagWrite uses. Joining with | registers every
    // argument even after one has failed.
    return RlArchiveUserTagAddArg(tag, 1, "phase", LtTypeInt32) |
           RlArchiveUserTagAddArg(tag, 2, "mode", LtTypeEnum) |
           RlArchiveUserTagAddArg(tag, 3, "overridden_shadows", LtTypeBoolean) |
           RlArchiveUserTagAddArg(tag, 4, "int_flags", LtTypeNat32) |
           RlArchiveUserTagAddArg(tag, 5, "convergence", LtTypeFloat) |
           RlArchiveUserTagAddArg(tag, 6, "phase_limit", 25);
}

int RlRadiosityNextPhase(RlRadiosityState *s)
{
    LtNat32 percent = 0, primaries = 0, steps = 0;
    // Without readable progress nothing can be carried on, so the answer is finished and the
    // solution is merely shown.
    if (!GetWord(0x60038, &percent) || !GetWord(0x60031, &primaries))
        return 5;
    if (percent < 100)
        return 0;
    double convergence = 0;
    // With no step made yet there is no convergence to judge by: primaries left give phase 1, and
    // none left give 5.
    const bool stepped = GetWord(0x60017, &steps) && steps != 0;
    if (!stepped || primaries != 0 || !GetReal(0x6002C, &convergence))
        return primaries != 0 ? 1 : 5;
    if (convergence > kFinishedConvergence)
        return 5;
    // The first limit still ahead decides. With limits 12, 36 and 40, a convergence of 20 gives
    // phase 3, 38 gives phase 4, and 40 or more gives 5.
    for (int i = 0; i < 3; ++i)
        if (convergence < s->limits[i])
            return i + 2;
    return 5;
}

LtStatus RlRadiosityViewStateInitialise(RlRadiosityViewState *r, LtEntity sessionView)
{
    RlSessionViewRecord *record = RlSessionViewRecordOf(sessionView);
    if (!r || !record)
        return kRefused;
    *r = RlRadiosityViewState{};
    r->view = sessionView;
    r->record = record;
    // Holds until a control's "update interval" replaces it. The state pointer stays null until
    // the first update, and the progress check refuses the record until then.
    r->interval = kDefaultInterval;
    r->startTime = g_clock();
    r->generation = RlRadiosityGeneration();
    return 0;
}

LtStatus RlRadiosityViewStateRelease(RlRadiosityViewState *r)
{
    if (!r)
        return kRefused;
    // The progress handler reaches the record through this pointer, which must not outlive it.
    if (g_checking == r)
        g_checking = nullptr;
    if (r->tone)
        RlSessionViewRadiosityToneRelease(r->tone);
    r->tone = nullptr;
    r->displayList = nullptr;
    return 0;
}

RlRadiosityViewState *RlRadiosityViewStateOf(RlSessionViewRecord *record)
{
    if (!record)
        return nullptr;
    if (!record->radiosity) {
        auto *r = new (std::nothrow) RlRadiosityViewState;
        if (!r || RlRadiosityViewStateInitialise(r, record->entity) != 0) {
            // Deleted without a release: when initialisation refuses, the fields were never set
            // and nothing is held yet.
            delete r;
            return nullptr;
        }
        record->radiosity = r;
    }
    return record->radiosity;
}

void RlRadiosityViewStateDestroy(RlSessionViewRecord *record)
{
    if (!record || !record->radiosity)
        return;
    RlRadiosityViewStateRelease(record->radiosity);
    delete record->radiosity;
    record->radiosity = nullptr;
}

LtStatus RlRadiosityViewReset(RlSessionViewRecord *record)
{
    if (!record || !record->session)
        return kRefused;
    if (RlRadiosityViewState *r = record->radiosity) {
        // The release must come first, because initialising overwrites the tone reference without
        // giving it up.
        RlRadiosityViewStateRelease(r);
        RlRadiosityViewStateInitialise(r, record->entity);
    }
    // Without the radiosity module there is no solution to discard.
    return RlRadiosityPresent() ? RlRadiosityStateReset(&record->session->radiosity) : 0;
}

LtStatus RlRadiosityViewUpdate(RlRadiosityViewState *r, LtNat32 flags)
{
    if (!r || !RlRadiosityPresent())
        return kRefused;
    RlRadiosityState *s = StateOf(r);
    if (!s)
        return kRefused;
    // Looked up at each update, so the record follows its view if the session behind it changes.
    r->state = s;
    // Comes before the settings are read: it may raise kRlRadJustCurrent, which decides below
    // whether they are forced.
    if (LtStatus status = RlRadiosityStateMakeCurrent(s); status & 2)
        return status;
    LtEntity scene = ShownScene(r), control = nullptr, refinement = nullptr;
    bool forced = false, standard = false;
    if (scene) {
        control = EntityVariable(r->view, 0xB08414);
        LtData sceneFlags{};
        if (RlEntityGetVariable(scene, 0x80C001, &sceneFlags) != 0)
            sceneFlags.value.n32 = 0;
        // Scene flag 0x20 selects the class's standard refinement and passes over any
        // radiosity-ref entity in the scene.
        if (!(sceneFlags.value.n32 & 0x20)) {
            LtEntityRef list = nullptr;
            // Several matching children may be found; the first in the list is used.
            if (RlEntityGetChildren(scene, RlEntityMaskForFlag(16), 0, &list) > 0 && list)
                refinement = list->entity;
            RlEntityRefListFree(list);
            // Coming back from the standard refinement forces the choice too, since the entity's
            // unchanged stamp would otherwise suggest that nothing needs doing.
            forced = (s->flags & (kRlRadJustCurrent | kRlRadStandardRefinement)) != 0;
            s->flags &= ~kRlRadStandardRefinement;
        } else {
            standard = true;
            // Forced on the first update with the standard refinement or after the state was just
            // made current. With the standard flag already set and no such switch, the module has
            // it already.
            forced = !((s->flags & kRlRadStandardRefinement) && !(s->flags & kRlRadJustCurrent));
            s->flags |= kRlRadStandardRefinement;
        }
    } else {
        s->flags &= ~kRlRadStandardRefinement;
    }
    ReadControl(r, s, control, forced);
    ChooseRefinement(s, refinement, standard, forced);
    // Cleared only now, after both readers have had their forced pass.
    s->flags &= ~kRlRadJustCurrent;
    // Display flags 0x20 and 0x80 show the solution without carrying it
    // on. Without them the update goes on with the solution where it
    // stopped (an update the user interrupted ends early, and the next one
    // resumes it), and a finished solution is shown by its last phase.
    if (!(flags & 0x1A) && !(Flags(r) & kRlRadDisplayOnly2)) {
        if (s->phase > 0 && (Flags(r) & kRlRadDisplayOnly))
            return ShowSolution(r);
        return RunSolution(r);
    }
    // Display only: a solution past meshing is rendered, one still meshing draws nothing and
    // answers 0, and a state with none gets the plain draw of the view.
    if (s->phase > 0)
        return ShowSolution(r);
    if (s->phase == 0)
        return 0;
    return RlSessionViewRadiosityDraw(ContextOf(r));
}

LtStatus RlRadiosityProgressCheck(RlRadiosityViewState *r)
{
    if (!r || !r->state)
        return kRefused;
    const int phase = r->state->phase;
    bool pause = false;
    if (phase == 1) {
        LtNat32 left = 0;
        // Pauses only on a real drop: with 12 recorded at the step's start, 12 goes on and 11
        // pauses.
        pause = !(Flags(r) & kRlRadQuietPrimaries) && GetWord(0x60031, &left) && left < r->primaries;
    } else if (phase >= 2 && phase <= 4) {
        // Starts as busy, so a control that cannot be read does not cause a pause.
        LtNat32 busy = 1;
        // An interval of 10 pauses after 9.99999 seconds. An interval of 0 or less pauses at every
        // consultation where the module is not busy.
        pause = !(Flags(r) & kRlRadQuietRefining) && GetWord(0x60040, &busy) && busy == 0 &&
                (!(r->interval > 0) || g_clock() - r->startTime > r->interval - kIntervalSlack);
    } else {
        return kNoFile;
    }
    if (pause) {
        // Tells Step that the interruption about to arrive is this pause.
        r->requestFlags |= kRlRadPaused;
        return kInterrupted;
    }
    // Taken back when no pause is wanted, or a later interruption by the user would be mistaken
    // for one.
    r->requestFlags &= ~kRlRadPaused;
    return 0;
}

LtStatus RlRadiosityProgressConsult()
{
    // Answers 0 outside a running phase and during a render, so other progress in the kit goes on
    // unhindered.
    return g_checking && g_checking->checking ? RlRadiosityProgressCheck(g_checking) : 0;
}

LtNat32 RlRadiosityProgressMessage(LtNat32 stage)
{
    switch (stage) {
    case 1:
        return 610;
    case 2:
        return 611;
    case 3:
        return 612;
    case 4:
    case 6:
        return 613;
    case 5: {
        // One stage serves all three refinement rounds, so the current state's phase chooses
        // between their messages; 0 stands for no message.
        const RlRadiosityState *s = RlRadiosityClass().current;
        const int phase = s ? s->phase : -1;
        return phase == 2 ? 614 : phase == 3 ? 615 : phase == 4 ? 616 : 0;
    }
    default:
        return 0;
    }
}

LtStatus RlRadiosityStateWriteSolution(RlRadiosityState *s, FILE *file)
{
    if (!s || !file || !RlRadiosityPresent())
        return kRefused;
    if (RlRadiosityClass().current == s) {
        if (s->phase == -1)
            return 0x40000012;
        if (fseeko(file, 0, SEEK_SET) != 0)
            return kNoFile;
        LtStatus status = SaveInto(file);
        const off_t end = ftello(file);
        // The caller's file may have been longer than this solution, so what lies past its end is
        // cut off.
        if (end < 0 || ftruncate(fileno(file), end) != 0)
            status |= 2;
        return status;
    }
    // Parked, or handed over and not restored yet: the bytes as they are.
    if (!s->file || (s->phase == -1 && !(s->flags & kRlRadHandedSolution)))
        return 0x40000012;
    // Copied from the scratch file without passing through the module, so the current state is not
    // disturbed.
    return CopyFile(s->file, file);
}

LtStatus RlRadiosityStateReadSolution(RlRadiosityState *s, FILE *file)
{
    if (!s || !file || !RlRadiosityPresent())
        return kRefused;
    // The copy is made in full before anything is given up, so a failure up to here leaves the
    // state with what it had. The caller keeps its own file.
    FILE *copy = ScratchFile();
    if (!copy)
        return kNoFile;
    if (CopyFile(file, copy) != 0) {
        std::fclose(copy);
        return 2;
    }
    // What the state held goes: the module's solution when it is this
    // state's, else its parked file.
    RlRadiosityClassData &c = RlRadiosityClass();
    LtStatus status = 0;
    if (c.current == s) {
        status = LiExecute(0x60003);
        ++c.generation;
        // With no current state, the next RlRadiosityStateMakeCurrent goes through the restore; if
        // this state stayed current it would return at once and never read the file.
        c.current = nullptr;
    }
    CloseFile(s);
    s->file = copy;
    s->phase = -1;
    s->flags = ModeBits(s) | kRlRadHandedSolution;
    ++s->changes;
    // A failed discard is reported, but the state has already taken over the new file by then.
    return status & 2 ? status : 0;
}
