/*
 * Answers the kit's notifications. LfNotifyCallback picks the state that belongs to the calling
 * thread and, for groups that need windows, has the GUI thread run Dispatch while the caller
 * waits. Dispatch lets the application's own handler answer first and otherwise falls back by
 * group to entity messages, notices, questions, file and string requests or progress. Progress
 * levels form a stack in the state, and notices can be collected there until their level ends.
 * Text answers point into buffers kept here, which a later request overwrites. The filter
 * functions at the end prepare the file dialog's list and choice.
 */
#include "Utils/LfNotifyCallback.h"

#include "Dialogs/LcStringDlg.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Utils/LcGuiWaitScope.h"
#include "Dialogs/LcNoticeDlg.h"
#include "Utils/LcProgressStatus.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "liitface.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{

constexpr int kLevels = 32;
constexpr std::size_t kBufferBytes = 2048;
constexpr int kYes = 2, kNo = 3, kCancel = 4, kNotHandled = 5, kInterrupt = 6;
// The notification of group 0 that carries a kit diagnostic's text.
constexpr LtNat32 kKitDiagnostic = 16;

// The progress stack and file-name buffer of one kind of kit thread.
struct NotifyState
{
    // Not owned. An entry may be null for a level that shows nothing, and neighbouring levels may
    // share one pointer.
    LcProgressInterface *entries[kLevels] = {};
    // The title of each level, kept so that Pop can put it back when the level above ends.
    std::string texts[kLevels];
    unsigned kind = 0;
    // Index of the running level, -1 when none runs; the depth is therefore top + 1.
    int top = -1;
    // Starts refused while the stack was full: their ends pop nothing.
    int refused = 0;
    // The level number whose end shows the collected notices; -1 while notices are shown one by
    // one.
    int noticeLevel = -1;
    std::string noticeTitle;
    // The notices collected while the collecting level runs, shown together
    // when it ends.
    std::string collected;
    char fileName[kBufferBytes] = "<Uninitialised>";
};

// The application thread and the render queue have one state each; every
// other thread has its own, so two of them never share a stack or buffer.
NotifyState g_application, g_renderQueue;
// Reached through StateOf on the notifying thread; the reference is then passed along, because
// naming this variable on the GUI thread would give that thread's own copy.
thread_local NotifyState t_other;
thread_local char t_answer[kBufferBytes];

int StringRequest(const char *caption, LtData *out, const LtData *args, LtNat32 count);

NotifyState &StateOf(int threadKind)
{
    return threadKind == 0 ? g_application : threadKind == 1 ? g_renderQueue : t_other;
}

const char *Text(const LtData *args, LtNat32 count, LtNat32 index)
{
    // A missing argument and one of another type both give null, so each caller needs a default or
    // a test.
    return args && index < count && args[index].type == LtTypeString ? args[index].value.str : nullptr;
}

// An entity argument is a pointer; the kit names the entities of some
// notifications by texts only (a child put into a container: the child's,
// the container's and the sibling's names, then a number), and a text or a
// number read as an entity would reach the windows as one (a tree showed
// an empty row for every child the kit put anywhere, whose drag carried
// no entity).
_LtEntity *Entity(const LtData *args, LtNat32 count, LtNat32 index)
{
    return args && index < count && args[index].type == LtTypeGenericPtr
               ? static_cast<_LtEntity *>(args[index].value.ptr)
               : nullptr;
}

LtNat32 Word(const LtData *args, LtNat32 count, LtNat32 index)
{
    // The type is not looked at: the word is read from the value as it stands, and only a missing
    // argument gives 0.
    return args && index < count ? args[index].value.n32 : 0;
}

QString Caption(int key, const char *fallback)
{
    std::string text;
    return QString::fromStdString(LfGetNotifyResourceString(key, text) == 0 ? text : std::string(fallback));
}

int ShowNotice(NotifyState &state, int key, const char *text)
{
    // While a level collects, the text joins the others on a line of its own and the kit gets its
    // 0 at once, without a window.
    if (state.noticeLevel >= 0) {
        if (!state.collected.empty())
            state.collected += '\n';
        state.collected += text;
        return 0;
    }
    static const char *const kBuiltIn[] = {"Information", "Warning", "Error"};
    const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical};
    // Keys 8031, 8032 and 8033 give slots 0, 1 and 2; the clamp keeps other keys inside both
    // arrays.
    const int slot = std::clamp(key - 8031, 0, 2);
    std::string caption;
    const bool known = LfGetNotifyResourceString(key, caption) == 0;
    QMessageBox box(icons[slot], QString::fromStdString(known ? caption : kBuiltIn[slot]),
                    QString::fromUtf8(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    // With a caption from the resources only OK gives 0; with a built-in caption every way of
    // closing does.
    return !known || answer == QMessageBox::Ok ? 0 : kNotHandled;
}

int AskQuestion(int key, const char *text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, Caption(key, ""), QString::fromUtf8(text ? text : ""),
                    withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                               : QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return kYes;
    case QMessageBox::No:
        return kNo;
    case QMessageBox::Cancel:
        return withCancel ? kCancel : kNotHandled;
    default:
        return kNotHandled;
    }
}

int FileRequest(NotifyState &state, const char *text, LtData *out, const LtData *args, LtNat32 count)
{
    const char *initial = Text(args, count, 0);
    const char *filter = Text(args, count, 1);
    const char *extension = Text(args, count, 2);
    // The given name is copied into the state's buffer, cut to 2047 bytes and its terminator, and
    // serves as the preselected file below.
    std::snprintf(state.fileName, sizeof state.fileName, "%s", initial ? initial : "");
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    std::string title;
    if (text)
        title = text;
    else
        LfGetNotifyResourceString(8036, title);
    dialog.setWindowTitle(QString::fromStdString(title));
    QStringList filters;
    for (const std::string &f : LfFileFilterList(filter))
        filters << QString::fromStdString(f);
    dialog.setNameFilters(filters);
    // The choice counts from 1 and 0 means no match, hence the test and the index - 1; without a
    // match the dialog keeps its own selection.
    if (const int index = LfFileFilterChoice(filter, state.fileName, extension);
        index > 0 && index <= filters.size())
        dialog.selectNameFilter(filters[index - 1]);
    if (state.fileName[0])
        dialog.selectFile(QString::fromUtf8(state.fileName));
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (chosen)
        std::snprintf(state.fileName, sizeof state.fileName, "%s",
                      dialog.selectedFiles().first().toUtf8().constData());
    // The answer points into the state, so it holds until the next file request of the same state.
    // After a cancelled dialog it still names the initial file, and only the return value tells
    // the two apart.
    if (out) {
        out->type = LtTypeString;
        out->value.str = state.fileName;
    }
    return chosen ? 1 : kNotHandled;
}

// --- progress --------------------------------------------------------------

bool Push(NotifyState &state, LcProgressInterface *entry)
{
    // The last usable index is 31; a start beyond it is only counted, so that its end can be
    // matched later.
    if (state.top + 1 >= kLevels) {
        ++state.refused;
        return false;
    }
    ++state.top;
    state.entries[state.top] = entry;
    // The slot may still hold the title of an earlier level that ran at this depth.
    state.texts[state.top].clear();
    return true;
}

void EndEntry(LcProgressInterface *entry)
{
    if (entry)
        entry->End();
}

void Pop(NotifyState &state)
{
    if (state.top < 0)
        return;
    LcProgressInterface *entry = state.entries[state.top];
    // An entry shared with the level below must stay open, since that level still uses it; only
    // its title is put back. If levels 0 and 1 both hold the status display, ending 1 restores the
    // title of 0, and ending 0 calls End.
    if (state.top >= 1) {
        LcProgressInterface *below = state.entries[state.top - 1];
        if (entry != below)
            EndEntry(entry);
        if (below) {
            below->SetTitle(state.texts[state.top - 1].c_str());
            below->SetSubText("");
        }
    } else if (entry) {
        // The lowest level has no title to return to, so the display is emptied before it ends.
        entry->SetTitle("");
        entry->SetSubText("");
        EndEntry(entry);
    }
    state.entries[state.top] = nullptr;
    --state.top;
}

int Progress(NotifyState &state, LtNat32 id, const LtData *args, LtNat32 count)
{
    if (id < 600 || id > 620)
        return kNotHandled;
    LcApplication *app = LfApp();
    LcProgressInterface *topEntry = state.top >= 0 ? state.entries[state.top] : nullptr;
    // Below a level that shows nothing, further starts are not pushed either; only ends get
    // through, and they are sorted out by their level number.
    if (state.top >= 0 && !topEntry && id != 601)
        return 0;
    const char *text = Text(args, count, 0);
    switch (id) {
    case 600: {
        const unsigned kind = Word(args, count, 0);
        state.kind = kind;
        const bool metricStatusBar = app && (app->GetMetrics(3) & 0x1);
        // Only the outermost collecting level is noted; one started inside it adds to the same
        // collection and does not show it early.
        if (kind == 0x170300 && state.noticeLevel < 0) {
            state.noticeLevel = static_cast<int>(Word(args, count, 1));
            state.noticeTitle.clear();
        }
        if (kind == 0x170100) {
            // The notice window comes with the progress windows; until then
            // such a level shows nothing.
            Push(state, nullptr);
        } else if (kind == 0x170500 || kind == 0x170800 || (kind == 0x170200 && metricStatusBar)) {
            // A nested level carries on with the display of the level above it in the stack's
            // order of starting; only without one is the status display taken.
            Push(state, topEntry ? topEntry : &LcProgressStatus::Instance());
        } else if (kind == 0x170200) {
            Push(state, nullptr);
        } else if (state.top >= 0) {
            // Other kinds bring no display of their own: they share the running one, or stay
            // silent as the first level.
            Push(state, topEntry);
        } else {
            Push(state, nullptr);
        }
        return 0;
    }
    case 601: {
        // Levels end in reverse order, so the first ends after an overflow belong to refused
        // starts and must leave the stack alone.
        if (state.refused > 0) {
            --state.refused;
            return 0;
        }
        if (state.noticeLevel >= 0 && static_cast<LtNat32>(state.noticeLevel) == Word(args, count, 1)) {
            // Reset before the window is made, so that a notice arriving from now on is shown
            // directly instead of being collected.
            state.noticeLevel = -1;
            if (!state.collected.empty()) {
                const std::string notices = std::move(state.collected);
                // A moved-from string has no guaranteed content, so it is emptied explicitly for
                // the next collection.
                state.collected.clear();
                // The notices show together in a notice window, which
                // deletes itself once the user closed it.
                auto *notice = new LcNoticeDlg(QApplication::activeWindow());
                const std::string caption =
                    state.noticeTitle.empty() ? Caption(8032, "Warning").toStdString() : state.noticeTitle;
                notice->SetTitle(caption.c_str());
                notice->Start(QApplication::activeWindow(), 2);
                notice->AddText(notices.c_str());
                notice->End();
            }
        }
        // A silent level may get ends for starts that were never pushed. With a silent level 0 on
        // top, the end naming level 1 fails 0 >= 1 and pops nothing; the end naming 0 pops it.
        if (topEntry || state.top >= static_cast<int>(Word(args, count, 1)))
            Pop(state);
        return 0;
    }
    case 602: {
        double percent = 0;
        // The percentage is the second argument, read as a double whatever its type; without it
        // the display is set to 0.
        if (args && count > 1)
            percent = args[1].value.d;
        // Bit 0x40 from the display is the one thing in this function that makes the kit hear an
        // interrupt.
        return topEntry && (topEntry->SetPercent(percent) & 0x40) ? kInterrupt : 0;
    }
    case 605:
        if (topEntry && state.kind != 0x170300 && state.kind != 0x170400)
            topEntry->SetSubText(text ? text : "");
        return 0;
    case 606:
    case 609:
    case 619:
    case 620:
        // Remembered per level as well as shown, because a nested level may replace the title on
        // the shared display.
        if (state.top >= 0)
            state.texts[state.top] = text ? text : "";
        if (topEntry)
            topEntry->SetTitle(text ? text : "");
        return 0;
    case 607:
    case 608:
        // Also the title of the notice window that opens when the collecting level ends.
        state.noticeTitle = text ? text : "";
        if (topEntry)
            topEntry->SetSubText(text ? text : "");
        return 0;
    default:
        // 603 and 604 end up here too and change nothing.
        if (id >= 610 && id <= 618 && topEntry)
            topEntry->SetSubText(text ? text : "");
        return 0;
    }
}

// --- entity notifications --------------------------------------------------

// Physical memory from the kernel's figures: total and available bytes.
bool Memory(std::uint64_t *total, std::uint64_t *available)
{
    FILE *file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return false;
    char line[256];
    std::uint64_t t = 0, a = 0;
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kb = 0;
        // A line counts only when both its label and its number match; the kernel's figures are in
        // units of 1024 bytes.
        if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1)
            t = kb * 1024;
        else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
            a = kb * 1024;
    }
    std::fclose(file);
    *total = t;
    *available = a;
    // Without a total the figures count as unknown. A missing available line leaves 0, which the
    // callers take as no free memory.
    return t > 0;
}

// Whether the kit interface the notification names manages its own memory.
bool OwnMemory(const LtData *args, LtNat32 count, LtNat32 index)
{
    LtNat32 capabilities = 0;
    auto *shader = static_cast<LtShader>(args && index < count ? args[index].value.ptr : nullptr);
    return shader && LiInterfaceGetCapabilities(shader, &capabilities) == 0 && (capabilities & 0x40);
}

// The free-memory query: the available bytes (saturated to 32 bits) for an
// interface that manages its own memory, else 0.
int FreeMemory(LtData *out, const LtData *args, LtNat32 count)
{
    std::uint64_t total = 0, available = 0;
    const bool known = OwnMemory(args, count, 2) && Memory(&total, &available);
    // Eight GiB free is 8589934592 and becomes 4294967295; a plain cast would make it 0.
    if (out)
        *out = RlDataNat32(known ? static_cast<LtNat32>(std::min<std::uint64_t>(available, 0xFFFFFFFFu)) : 0);
    return 1;
}

// The low-memory question: asked unless the interface manages its own
// memory and the machine uses less than nine tenths of it.
int LowMemory(LtData *out, const LtData *args, LtNat32 count)
{
    constexpr std::uint64_t kHighLoadPercent = 90;
    std::uint64_t total = 0, available = 0;
    // With 16000 units in all and 2000 available, 14000 * 100 is below 90 * 16000 and no question
    // is asked; with 1600 available both sides are 1440000 and it is. The min keeps the unsigned
    // difference from wrapping if available exceeds total.
    if (OwnMemory(args, count, 4) && Memory(&total, &available) &&
        (total - std::min(available, total)) * 100 < kHighLoadPercent * total) {
        // Answer 1 tells the kit that out is filled, here with 0 in place of asking.
        if (out)
            *out = RlDataNat32(0);
        return 1;
    }
    std::string text;
    LfGetNotifyResourceString(8193, text);
    QMessageBox box(QMessageBox::Warning, Caption(8192, ""), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return 0;
    case QMessageBox::No:
        return kInterrupt;
    case QMessageBox::Cancel:
        return kCancel;
    default:
        return 2;
    }
}

int EntityNotification(LcApplication *app, LtNat32 id, const char *text, LtData *out, const LtData *args,
                       LtNat32 count)
{
    // Notifications without a text are dropped, the two memory queries included, and out is then
    // left as it was.
    if (!text)
        return 0;
    if (id == 503)
        return FreeMemory(out, args, count);
    if (id == 504)
        return LowMemory(out, args, count);
    switch (id) {
    case 102:
        app->DeleteEntity(Entity(args, count, 1), const_cast<char *>(Text(args, count, 0)));
        break;
    case 105:
        // The entity itself must be a real pointer, otherwise nothing is sent; the one in args[3]
        // may be null and is passed on as such.
        if (_LtEntity *entity = Entity(args, count, 1))
            app->RemoveEntity(Entity(args, count, 3), entity);
        break;
    case 106:
        if (_LtEntity *entity = Entity(args, count, 1))
            app->AddEntity(Entity(args, count, 3), entity);
        break;
    case 114: {
        // The changed variable's number picks the kind of change announced: 0x8001 gives 2, the
        // range 0xE08001 to 0xE08006 gives 0x40000, and other variables are not announced.
        const LtNat32 variable = Word(args, count, 0);
        _LtEntity *entity = Entity(args, count, 2);
        if (variable == 0x8001)
            app->EntityChanged(entity, 2);
        else if (variable >= 0xE08001 && variable <= 0xE08006)
            app->EntityChanged(entity, 0x40000);
        break;
    }
    case 115:
    case 122:
        app->EntityChanged(Entity(args, count, 1), 0x20000);
        break;
    case 116:
        app->EntityChanged(Entity(args, count, 0), 2);
        break;
    case 125:
    case 128:
    case 302:
    case 508: {
        // The number travels in a pointer slot. The record is a local array, so a receiver may
        // read it only while the call lasts.
        void *record[4] = {nullptr, reinterpret_cast<void *>(static_cast<uintptr_t>(id)),
                           const_cast<char *>(text), const_cast<LtData *>(args)};
        app->SendGenMsgToAllOfType(7, LcFwId::LFM_Notify, record, nullptr, nullptr);
        break;
    }
    case 205:
        // This notification has its entities in args[2] and args[3] and a number in args[0]; 210
        // below has them in args[0] and args[1] and no number.
        app->ExchangeEntity(Entity(args, count, 2), Entity(args, count, 3), Word(args, count, 0));
        break;
    case 210:
        app->ExchangeEntity(Entity(args, count, 0), Entity(args, count, 1), 0);
        break;
    case 211:
    case 215:
        app->EntityChanged(nullptr, 128);
        break;
    case 502:
        app->ResetInterrupt();
        break;
    default:
        break;
    }
    return 0;
}

int Dispatch(NotifyState &state, void *entity, LtNat32 group, LtNat32 id, const char *text, LtData *out,
             const LtData *args, LtNat32 count)
{
    LcApplication *app = LfApp();
    // Sent before the handler is asked, so it goes out whatever the handler answers and even while
    // the application is not yet initialised.
    if (id == 125 && app)
        app->EntityChanged(nullptr, 4);
    if (app && app->IsInitialised()) {
        LcCallBackHandler *handler = app->GetCallBackHandler();
        // 7 means that the handler leaves the notification to the defaults below; a missing
        // handler counts the same. Any other answer goes straight back to the kit.
        const int answer =
            handler ? handler->SessionNotifyHandler(static_cast<_LtEntity *>(entity), group, id,
                                                    const_cast<char *>(text), out,
                                                    reinterpret_cast<char *>(const_cast<LtData *>(args)))
                    : 7;
        if (answer != 7)
            return answer;
    }
    // These two numbers stay silent in every group, but only after the handler had its chance.
    if (id == 14 || id == 54)
        return 0;
    switch (group) {
    case 0:
        // A kit diagnostic goes to the host's log.
        if (id == kKitDiagnostic && text && app && app->GetLogOutput())
            app->GetLogOutput()(text);
        return 0;
    case 1:
        return app ? EntityNotification(app, id, text, out, args, count) : kNotHandled;
    case 2:
        return text ? ShowNotice(state, 8032, text) : 0;
    case 3:
        return text ? ShowNotice(state, 8033, text) : 0;
    case 4:
        return AskQuestion(8034, text, false);
    case 5:
        return AskQuestion(8035, text, true);
    case 6:
        return FileRequest(state, text, out, args, count);
    case 9:
        return StringRequest(text, out, args, count);
    case 10:
        // This group is not handed to the GUI thread, so the question whether to stop is answered
        // on the asking thread without waiting for windows.
        return id == 501 && app && app->IsRendererBusy() && app->IsRendererInterrupted() ? kInterrupt : 0;
    case 12:
        return Progress(state, id, args, count);
    default:
        return kNotHandled;
    }
}

// A string request: the string dialog under the notification's text as
// caption, args[0] as prompt and args[1] as the first answer. OK answers 1
// with the text (cut to the buffer) in out; anything else 4.
int StringRequest(const char *caption, LtData *out, const LtData *args, LtNat32 count)
{
    LcStringDlg dialog(QApplication::activeWindow());
    // A negative result leaves out untouched.
    if (dialog.Ask(t_answer, kBufferBytes, caption, Text(args, count, 0), Text(args, count, 1)) < 0)
        return kCancel;
    if (out) {
        // The text lies in a buffer that outlives the dialog; the next string request run on this
        // thread overwrites it.
        out->type = LtTypeString;
        out->value.str = t_answer;
    }
    return 1;
}

// Groups that show a window, or touch what the GUI thread owns.
bool NeedsGuiThread(LtNat32 group)
{
    // Groups not named here, such as 0 and 10, run on the notifying thread, and so does the
    // application's handler for them.
    return group == 1 || (group >= 2 && group <= 6) || group == 9 || group == 12;
}

} // namespace

int LfNotifyCallback(void *entity, LtNat32 group, LtNat32 id, const char *text, LtData *out,
                     const LtData *args, LtNat32 count)
{
    LcResourceScope scope;
    // The top byte is not part of the group number: 0x01000002 is treated as group 2.
    group &= 0xFFFFFF;
    const int kind = LiApplicationGetThreadID();
    // Has to be fetched before the change of thread, because the thread kind is that of the
    // caller.
    NotifyState &state = StateOf(kind);
    QCoreApplication *qt = QCoreApplication::instance();
    // The thread test is also what prevents a deadlock: a blocking call from the GUI thread to
    // itself would never return.
    if (!qt || QThread::currentThread() == qt->thread() || !NeedsGuiThread(group))
        return Dispatch(state, entity, group, id, text, out, args, count);
    // The GUI thread waits on this very work: it cannot answer.
    if (LcGuiWaitScope::Waiting())
        return kNotHandled;
    // Stays the answer if the call below cannot be made.
    int answer = kNotHandled;
    // Capturing by reference is sound because this thread stands still until the GUI thread has
    // run the call, which also keeps the two from using the state at once.
    QMetaObject::invokeMethod(
        qt, [&] { answer = Dispatch(state, entity, group, id, text, out, args, count); },
        Qt::BlockingQueuedConnection);
    return answer;
}

int LfNotifyProgressDepth()
{
    // Counts the levels on the stack, silent ones included, but not starts that were refused or
    // passed over.
    return StateOf(LiApplicationGetThreadID()).top + 1;
}

// --- file filters ------------------------------------------------------------

namespace
{
std::vector<std::string> Pieces(const char *filter)
{
    std::vector<std::string> pieces;
    std::string piece;
    // An empty piece between two bars is kept, so that descriptions and patterns stay paired; only
    // an empty piece at the end is dropped. Null gives no pieces.
    for (const char *p = filter; p && *p; ++p) {
        if (*p == '|') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text can have.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

std::vector<std::string> LfFileFilterList(const char *filter)
{
    std::vector<std::string> pieces = Pieces(filter);
    std::vector<std::string> filters;
    // Pieces go in pairs of description and patterns, and an unpaired last one is ignored. "Images
    // (*.png)|*.png;*.jpg" becomes "Images (*.png *.jpg)": the old parenthesis is cut off and the
    // patterns are put in its place.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        // Qt takes the patterns inside the parentheses, separated by blanks.
        std::string patterns = pieces[i + 1];
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        std::replace(patterns.begin(), patterns.end(), '(', ' ');
        std::replace(patterns.begin(), patterns.end(), ')', ' ');
        std::string description = pieces[i];
        if (const std::size_t open = description.find(" ("); open != std::string::npos)
            description.erase(open);
        filters.push_back(description + " (" + patterns + ")");
    }
    // The list is never empty, so the dialog has a filter even for a null or malformed text.
    if (filters.empty())
        filters.push_back("All Files (*.*)");
    return filters;
}

int LfFileFilterChoice(const char *filter, const char *fileName, const char *defaultExtension)
{
    if (!filter || !*filter || !fileName || !*fileName)
        return 0;
    const char *dot = std::strchr(fileName, '.');
    // The default extension counts only for a name without a dot; lower case on both sides makes
    // the match ignore case.
    const std::string extension = Lower(dot ? dot + 1 : (defaultExtension ? defaultExtension : ""));
    if (extension.empty())
        return 0;
    const std::vector<std::string> pieces = Pieces(filter);
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        // The first pair whose patterns contain the extension wins. For "PNG|*.png|JPEG|*.jpg" and
        // "A.JPG" the match comes at i = 2, which gives 2 / 2 + 1 = 2, the second filter.
        if (Lower(pieces[i + 1]).find(extension) != std::string::npos)
            return static_cast<int>(i / 2 + 1);
    }
    return 0;
}
