// The kit's notifications: questions and notices on the GUI thread, the
// progress protocol, entity notifications and file-dialog filters.
#include "FwTestSupport.h"

#include "Api/LcWidget.h"
#include "Dialogs/LcNoticeDlg.h"
#include "Dialogs/LcStringDlg.h"
#include "Utils/LfNotifyCallback.h"
#include "Utils/LfTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

namespace
{
// Presses the button of the next message box that opens, and notes the
// box's caption and thread.
struct Answerer
{
    // Must be made before the call that opens the box, since that call blocks until the box
    // closes, and must outlive it because the timer keeps a pointer to this object.
    explicit Answerer(QMessageBox::StandardButton button) : m_button(button) { Arm(); }
    void Arm()
    {
        // A zero timer fires on the next turn of the event loop. While no message box is active it
        // sets itself again, so it does not matter how many turns pass before the box opens.
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                Arm();
                return;
            }
            // Everything is noted before the click, which closes the box.
            caption = box->windowTitle().toStdString();
            text = box->text().toStdString();
            onGuiThread = QThread::currentThread() == qApp->thread();
            box->button(m_button)->click();
        });
    }
    QMessageBox::StandardButton m_button;
    std::string caption, text;
    bool onGuiThread = false;
};

// Types text into the next string dialog and presses OK, or cancels it
// when text is null; notes what the dialog showed.
struct StringAnswerer
{
    // A null text is remembered as a cancel of its own, because an empty string is a valid answer
    // to type.
    explicit StringAnswerer(const char *text) : m_text(text ? text : ""), m_cancel(!text) { Arm(); }
    void Arm()
    {
        QTimer::singleShot(0, [this] {
            auto *dialog = dynamic_cast<LcStringDlg *>(QApplication::activeModalWidget());
            if (!dialog) {
                Arm();
                return;
            }
            // The prompt and first text are read before the edit is overwritten, so they show what
            // the request put there.
            caption = dialog->windowTitle().toStdString();
            prompt = dialog->Prompt()->text().toStdString();
            first = dialog->Edit()->text().toStdString();
            if (m_cancel) {
                dialog->reject();
                return;
            }
            dialog->Edit()->setText(QString::fromStdString(m_text));
            dialog->accept();
        });
    }
    std::string m_text;
    bool m_cancel;
    std::string caption, prompt, first;
};

// Sends a notification of the given group with id 1 and no arguments, and returns the answer code.
int Ask(LtNat32 group, const char *text)
{
    LtData out{};
    return LfNotifyCallback(nullptr, group, 1, text, &out, nullptr, 0);
}
} // namespace

TEST_F(FwTest, QuestionsAnswerByTheButtonPressed)
{
    LfApp()->SetCallBackHandler(nullptr); // the framework answers itself
    struct Case
    {
        LtNat32 group;
        QMessageBox::StandardButton button;
        int answer;
        const char *caption;
    };
    // Both groups answer 2 for Yes and 3 for No; group 5 also offers Cancel, which answers 4.
    const Case cases[] = {
        {4, QMessageBox::Yes, 2, "Question"},    {4, QMessageBox::No, 3, "Question"},
        {5, QMessageBox::Yes, 2, "Question"},    {5, QMessageBox::No, 3, "Question"},
        {5, QMessageBox::Cancel, 4, "Question"},
    };
    for (const Case &c : cases) {
        // A fresh answerer for each case, because one presses a single button and does not arm
        // itself again.
        Answerer answerer(c.button);
        EXPECT_EQ(Ask(c.group, "Go on?"), c.answer) << c.group << " " << c.button;
        EXPECT_EQ(answerer.caption, c.caption);
    }
}

TEST_F(FwTest, AQuestionFromAnotherThreadIsAskedOnTheGuiThread)
{
    LfApp()->SetCallBackHandler(nullptr);
    Answerer answerer(QMessageBox::No);
    // -1 is not among the answers, so it can stand for "still waiting"; the value is atomic
    // because the loop below reads it while the worker writes it.
    std::atomic<int> answer{-1};
    std::thread asker([&] { answer = Ask(4, "From a worker"); });
    // The GUI thread has to keep handling events here: joining at once would block it while the
    // worker waits for it to show the box.
    while (answer == -1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    asker.join();
    EXPECT_EQ(answer, 3);
    EXPECT_TRUE(answerer.onGuiThread);
}

TEST_F(FwTest, NoticesShowWithTheirCaption)
{
    LfApp()->SetCallBackHandler(nullptr);
    Answerer answerer(QMessageBox::Ok);
    // Group 3 is captioned "Error", and a notice answers 0 once closed, having no choice to
    // report.
    EXPECT_EQ(Ask(3, "It broke"), 0);
    EXPECT_EQ(answerer.caption, "Error");
    // A notice without a text shows nothing.
    EXPECT_EQ(Ask(2, nullptr), 0);
}

TEST_F(FwTest, TheHostHandlerIsAskedFirst)
{
    m_callBack.answer = 3;
    // The host's 3 is passed on unchanged and no box opens, which is why no answerer is needed.
    EXPECT_EQ(Ask(4, "Host answers"), 3);
    EXPECT_EQ(m_callBack.notices.back().text, "Host answers");
    // Its "not handled" lets the framework answer: unknown groups are 5.
    m_callBack.answer = 7;
    EXPECT_EQ(Ask(7, "x"), 5);
    EXPECT_EQ(Ask(0, "diagnostic"), 0);
    // A string request cancelled in its dialog answers 4.
    StringAnswerer cancel(nullptr);
    EXPECT_EQ(Ask(9, "Name?"), 4);
    // The text of the request becomes the caption of the dialog; the prompt comes from the
    // arguments, as the next test shows.
    EXPECT_EQ(cancel.caption, "Name?");
}

TEST_F(FwTest, AStringRequestAnswersTheTextTypedInItsDialog)
{
    m_callBack.answer = 7; // the host leaves it to the framework
    StringAnswerer typed("typed answer");
    // The first argument is the prompt and the second the text the edit starts with.
    LtData args[2] = {RlDataText("Your name:"), RlDataText("default")};
    LtData out{};
    // 1 says that a text was given; the text itself comes back in out.
    EXPECT_EQ(LfNotifyCallback(nullptr, 9, 1, "Name?", &out, args, 2), 1);
    EXPECT_EQ(typed.prompt, "Your name:");
    EXPECT_EQ(typed.first, "default");
    ASSERT_EQ(out.type, static_cast<LtNat32>(LtTypeString));
    EXPECT_STREQ(out.value.str, "typed answer");
    // An answer longer than the 2048-byte buffer is cut to 2047 bytes.
    const std::string longAnswer(3000, 'x');
    StringAnswerer cut(longAnswer.c_str());
    EXPECT_EQ(LfNotifyCallback(nullptr, 9, 1, "Long", &out, args, 2), 1);
    // The last of the 2048 bytes is kept for the terminator.
    EXPECT_EQ(std::string(out.value.str), std::string(2047, 'x'));
}

namespace
{
// Sends one step of the progress protocol, group 12: the id says which step, and the arguments
// carry the kind and the level.
int Progress(LtNat32 id, LtNat32 kind, LtNat32 level)
{
    LtData args[3] = {RlDataNat32(kind), RlDataNat32(level), RlDataNat32(0)};
    LtData out{};
    return LfNotifyCallback(nullptr, 12, id, nullptr, &out, args, 3);
}
} // namespace

TEST_F(FwTest, ProgressLevelsNestAndARefusedLevelEndsNothing)
{
    m_callBack.answer = 7;
    ASSERT_EQ(LfNotifyProgressDepth(), 0);
    // 599 and 621 lie just outside the progress ids and get the "not handled" answer 5.
    EXPECT_EQ(Progress(599, 0, 0), 5);
    EXPECT_EQ(Progress(621, 0, 0), 5);
    for (LtNat32 level = 0; level < 33; ++level)
        EXPECT_EQ(Progress(600, 0x170500, level), 0);
    // All 33 starts answered 0, so the refusal of the last one can be seen only in the depth,
    // which stops at 32.
    EXPECT_EQ(LfNotifyProgressDepth(), 32);
    // The end of the refused 33rd level pops nothing.
    EXPECT_EQ(Progress(601, 0, 32), 0);
    EXPECT_EQ(LfNotifyProgressDepth(), 32);
    // The unsigned counter is tested before it is lowered, so the loop runs from 31 down to 0 and
    // ends without wrapping.
    for (LtNat32 level = 32; level-- > 0;)
        EXPECT_EQ(Progress(601, 0, level), 0);
    EXPECT_EQ(LfNotifyProgressDepth(), 0);
    EXPECT_EQ(Progress(601, 0, 0), 0); // an empty stack stays empty
    EXPECT_EQ(LfNotifyProgressDepth(), 0);
}

TEST_F(FwTest, ALevelWithoutAProgressWindowAnswersQuietly)
{
    m_callBack.answer = 7;
    // Kind 0x170200 without the progress metric pushes no window.
    ASSERT_EQ(LfApp()->SetMetrics(3, 0), 0u);
    EXPECT_EQ(Progress(600, 0x170200, 1), 0);
    // The level is counted although it has no window, so that its end finds an entry to take off.
    EXPECT_EQ(LfNotifyProgressDepth(), 1);
    // An update now meets a null window on top of the stack and must answer without using it.
    EXPECT_EQ(Progress(602, 0, 0), 0);
    // Ending a deeper level than the stack holds, with a null top, pops
    // nothing.
    EXPECT_EQ(Progress(601, 0, 5), 0);
    EXPECT_EQ(LfNotifyProgressDepth(), 1);
    // The level was started as 1 but is ended as 0: with one entry on the stack, level 0 is the
    // one that pops it.
    EXPECT_EQ(Progress(601, 0, 0), 0);
    EXPECT_EQ(LfNotifyProgressDepth(), 0);
}

TEST_F(FwTest, EntityNotificationsBecomeBroadcasts)
{
    m_callBack.answer = 7;
    RecordingWnd window;
    LcWidget widget(11);
    widget.SetWindow(&window);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    // 0x40 is no real entity; the test works only as long as the pointer is passed on and never
    // followed.
    LtData args[2] = {RlDataText("Old name"), RlDataPointer(reinterpret_cast<void *>(0x40))};
    LtData out{};
    EXPECT_EQ(LfNotifyCallback(nullptr, 1, 102, "destroyed", &out, args, 2), 0);
    EXPECT_EQ(window.Count(LcFwId::LFM_DeleteEntity), 1);
    // Without a text nothing happens.
    EXPECT_EQ(LfNotifyCallback(nullptr, 1, 102, nullptr, &out, args, 2), 0);
    EXPECT_EQ(window.Count(LcFwId::LFM_DeleteEntity), 1);
}

// A child put into or taken out of a container: the kit names the entities
// by texts (child, container, sibling, then the before flag); only entity
// pointers reach the windows, so a text never stands for an entity.
TEST_F(FwTest, ChildNotificationsPassOnlyEntityPointers)
{
    m_callBack.answer = 7;
    RecordingWnd window;
    LcWidget widget(11);
    widget.SetWindow(&window);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    // Made-up addresses, told apart by value alone and never followed.
    void *child = reinterpret_cast<void *>(0x40), *container = reinterpret_cast<void *>(0x80);
    const LtData texts[4] = {RlDataText("Brick"), RlDataText("Stock Materials"), RlDataText(""),
                             RlDataNat32(0)};
    // The child's pointer is at index 1 and the container's at index 3, among texts that must be
    // passed over.
    const LtData pointers[4] = {RlDataText("Brick"), RlDataPointer(child), RlDataText(""),
                                RlDataPointer(container)};
    // added and removed are running totals, as one window records all cases. The fourth row raises
    // removed from 0 to 1 while added stays 1; the last changes nothing, because a count of 1 puts
    // the pointer at index 1 out of reach.
    struct Case
    {
        LtNat32 id;
        const LtData *args;
        LtNat32 count;
        int added, removed;
    } cases[] = {
        {106, texts, 4, 0, 0},    {105, texts, 2, 0, 0},    {106, pointers, 4, 1, 0},
        {105, pointers, 4, 1, 1}, {106, pointers, 1, 1, 1},
    };
    LtData out{};
    for (const Case &c : cases) {
        EXPECT_EQ(LfNotifyCallback(nullptr, 1, c.id, "put into", &out, c.args, c.count), 0);
        EXPECT_EQ(window.Count(LcFwId::LFM_AddEntity), c.added) << c.id << " of " << c.count;
        EXPECT_EQ(window.Count(LcFwId::LFM_RemoveEntity), c.removed) << c.id << " of " << c.count;
    }
    // One entry in all: neither a text nor the container was taken for the child.
    EXPECT_EQ(window.entities, std::vector<_LtEntity *>{static_cast<_LtEntity *>(child)});
}

TEST(LfFileFilter, ChoiceAndList)
{
    const char *filter = "Bitmaps (*.bmp)|*.bmp|Targa (*.tga)|*.tga|";
    struct Case
    {
        const char *filter;
        const char *name;
        const char *extension;
        int choice;
    };
    // The answer counts filters from 1, and 0 means no match. Case is ignored, so "A.TGA" gives 2,
    // and the separate extension serves a name that has none. Null, empty or broken filters give 0
    // as well.
    const Case cases[] = {
        {filter, "A.TGA", nullptr, 2},  {filter, "b.bmp", nullptr, 1}, {filter, "noext", "tga", 2},
        {filter, "noext", nullptr, 0},  {filter, "c.png", nullptr, 0}, {filter, "", nullptr, 0},
        {nullptr, "A.TGA", nullptr, 0}, {"", "A.TGA", nullptr, 0},     {"odd|", "A.TGA", nullptr, 0},
        {"|||", "A.TGA", nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LfFileFilterChoice(c.filter, c.name, c.extension), c.choice) << (c.name ? c.name : "");
    EXPECT_EQ(LfFileFilterList(filter), (std::vector<std::string>{"Bitmaps (*.bmp)", "Targa (*.tga)"}));
    // Without a filter the list still has one entry, so a dialog has something to show.
    EXPECT_EQ(LfFileFilterList(nullptr), std::vector<std::string>{"All Files (*.*)"});
    // A description without its patterns gets them added in brackets, with spaces for the
    // semicolons, the form Qt's file dialog expects; one that already shows them stays as it is.
    EXPECT_EQ(LfFileFilterList("Both|*.a;*.b|"), std::vector<std::string>{"Both (*.a *.b)"});
}

TEST_F(FwTest, TextsByKeyAndHelpStrings)
{
    std::string text = "stale";
    EXPECT_EQ(LfGetNotifyResourceString(8033, text), 0u);
    EXPECT_EQ(text, "Error");
    // An unknown key empties the string as well, so a caller that ignores the code does not show
    // the text of an earlier key.
    EXPECT_EQ(LfGetNotifyResourceString(8999, text), 0x40000002u);
    EXPECT_EQ(text, "");
    // The 3 in the text comes from 50003: control ids are counted from 50000.
    EXPECT_STREQ(LfGetWidgetHelpString(7, 50003), "This is a tooltip message. - (7,3)");
    EXPECT_STREQ(LfGetHelpString(7, -1),
                 "This is an Online Help message or a shader argument desc  - (7,-1)");
    EXPECT_STREQ(LfGetShaderHelpString(12),
                 "This is an Online Help message or a shader argument desc  - (12,-1)");
}

TEST(LfCatalogue, EveryTextTakesTheArgumentsItIsGiven)
{
    // The conversions each report passes; every other text takes none.
    const std::map<int, std::string> arguments = {
        {8001, "s"},  {8002, "s"},  {8009, "s"}, {8018, "d"}, {8019, "d"}, {8020, "d"},
        {8021, "ds"}, {8022, "d"},  {8023, "d"}, {8024, "d"}, {8026, "s"}, {8027, "s"},
        {8028, "s"},  {8029, "s"},  {8100, "s"}, {8106, "s"}, {8117, "s"}, {8124, "s"},
        {8153, "s"},  {8163, "ss"}, {8165, "s"}, {8170, "s"},
    };
    std::ifstream in(FW_CATALOGUE);
    ASSERT_TRUE(in.good());
    std::string line;
    // Group 2 is the conversion letter, after flags, width, precision and length. It also accepts
    // %, so that "%%" is taken as a pair: otherwise the second sign in "100%% done" would be read
    // as the conversion "% d".
    const std::regex conversion("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?(l|ll|h)?([a-zA-Z%])");
    int texts = 0;
    std::set<int> seen;
    while (std::getline(in, line)) {
        // Only lines that begin with a digit are texts. The cast matters because isdigit is
        // undefined for negative values, which a plain char beyond ASCII may have.
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
            continue;
        // stoi stops at the first character that is no digit, so the rest of the line may be
        // whatever text follows the id.
        const int id = std::stoi(line);
        ASSERT_TRUE((id >= 8000 && id <= 8319) || (id >= 9000 && id <= 9249)) << id;
        EXPECT_TRUE(seen.insert(id).second) << "twice: " << id;
        std::string kinds;
        // The letters are collected in order, since arguments are matched by position: 8021 has to
        // take a number and then a string, so "sd" would fail.
        for (std::sregex_iterator i(line.begin(), line.end(), conversion), end; i != end; ++i)
            if ((*i)[2] != "%")
                kinds += (*i)[2].str();
        const auto expected = arguments.find(id);
        EXPECT_EQ(kinds, expected == arguments.end() ? "" : expected->second) << id;
        ++texts;
    }
    // The loop above starts from the catalogue, so an id that is in the table but not in the
    // catalogue is found only here.
    for (const auto &[id, kinds] : arguments)
        EXPECT_TRUE(seen.count(id)) << id;
    // Guards against a catalogue that was hardly read, for which the checks in the loop would pass
    // without testing much.
    EXPECT_GT(texts, 300);
}

TEST_F(FwTest, MemoryQueriesAnswerForInterfacesThatKeepTheirOwn)
{
    LfApp()->SetCallBackHandler(nullptr);
    LtData args[5] = {};
    // Starts at 77 so that the 0 expected below must have been written by the call.
    LtData out = RlDataNat32(77);
    // No interface: no figure, and the question is asked.
    EXPECT_EQ(LfNotifyCallback(nullptr, 1, 503, "free memory", &out, args, 5), 1);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeNat32));
    EXPECT_EQ(out.value.n32, 0u);
    struct Case
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    // This question has codes of its own: Yes is 0 and No is 6, not the 2 and 3 of ordinary
    // questions, while Cancel is 4 in both.
    for (const Case &c :
         {Case{QMessageBox::Yes, 0}, Case{QMessageBox::No, 6}, Case{QMessageBox::Cancel, 4}}) {
        Answerer answerer(c.button);
        EXPECT_EQ(LfNotifyCallback(nullptr, 1, 504, "low memory", &out, args, 5), c.answer);
        EXPECT_EQ(answerer.caption, "Low Memory");
    }
}

TEST_F(FwTest, NoticesDuringACollectionShowTogetherWhenItsLevelEnds)
{
    LfApp()->SetCallBackHandler(nullptr);
    // A level of kind 0x170300 starts the collection, and the notices up to its end are held back.
    EXPECT_EQ(Progress(600, 0x170300, 0), 0);
    // No box opens now: a box would wait for an answer nobody gives.
    EXPECT_EQ(Ask(2, "first"), 0);
    EXPECT_EQ(Ask(3, "second"), 0);
    // They show together in a notice window, which the user closes.
    std::string caption, text;
    QPointer<QDialog> shown;
    // Set before the level ends, because that call shows the window and returns only after it is
    // closed.
    QTimer::singleShot(0, [&] {
        auto *notice = dynamic_cast<LcNoticeDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(notice, nullptr);
        // A QPointer turns null when its object is destroyed, which lets the last check see the
        // deletion without touching freed memory.
        shown = notice;
        caption = notice->windowTitle().toStdString();
        text = notice->CollectedText().toStdString();
        // The button is looked up by its object name, "1", so renaming it in the dialog breaks
        // this line.
        notice->findChild<QPushButton *>("1")->click();
    });
    EXPECT_EQ(Progress(601, 0, 0), 0);
    // The notices keep their order and are joined with a carriage return and line feed.
    EXPECT_EQ(text, "first\r\nsecond");
    std::string warning;
    LfGetNotifyResourceString(8032, warning);
    EXPECT_EQ(caption, warning);
    EXPECT_EQ(LfNotifyProgressDepth(), 0);
    // Deferred deletes wait for an event loop that the test does not run again, so they are
    // carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the notice window deletes itself";
}

#include "Utils/LcGuiWaitScope.h"

TEST_F(FwTest, AQuestionFromAThreadTheGuiWaitsOnGetsTheDefaultAnswer)
{
    LfApp()->SetCallBackHandler(nullptr);
    // A plain int is enough: it is read only after join, which orders the worker's write before
    // it.
    int answer = -1;
    {
        // The scope has to span the whole time the GUI thread is blocked, so it closes only after
        // the join.
        LcGuiWaitScope waiting;
        // The GUI thread does not run its event loop here: a question that
        // waited for it would never return.
        std::thread asker([&] { answer = Ask(4, "While rendering"); });
        asker.join();
    }
    // 5 is the "not handled" answer, so no button was pressed on anyone's behalf.
    EXPECT_EQ(answer, 5);
    // The mark ends with its scope; were it left set, later questions from other threads would go
    // unasked.
    EXPECT_FALSE(LcGuiWaitScope::Waiting());
}

#include <QFileDialog>

TEST_F(FwTest, AFileRequestOpensTheDialogOnTheMatchingFilter)
{
    LfApp()->SetCallBackHandler(nullptr);
    struct Case
    {
        const char *filter;
        const char *title;
        std::string selected, caption;
    };
    // "A.TGA" picks the second filter although the case differs. Without filter and title the
    // dialog falls back to "All Files (*.*)" and "Open File".
    const Case cases[] = {
        {"Bitmaps (*.bmp)|*.bmp|Targa (*.tga)|*.tga|", "Pick a picture", "Targa (*.tga)", "Pick a picture"},
        {nullptr, nullptr, "All Files (*.*)", "Open File"},
    };
    for (const Case &c : cases) {
        std::string selected, caption;
        // Queued before the request, which blocks until the dialog is closed.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            selected = dialog->selectedNameFilter().toStdString();
            caption = dialog->windowTitle().toStdString();
            dialog->reject();
        });
        // The arguments are the starting name, the filter and one left empty; a missing filter is
        // sent as an empty value, not as a text.
        LtData args[3] = {RlDataText("/nonexistent/A.TGA"), c.filter ? RlDataText(c.filter) : LtData{},
                          LtData{}};
        LtData out{};
        // A cancelled file dialog answers 5, unlike a cancelled string request, which answers 4.
        EXPECT_EQ(LfNotifyCallback(nullptr, 6, 1, c.title, &out, args, 3), 5);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(caption, c.caption);
        // Cancelled: the buffer still holds the name the kit gave.
        ASSERT_EQ(out.type, static_cast<LtNat32>(LtTypeString));
        EXPECT_STREQ(out.value.str, "/nonexistent/A.TGA");
    }
}
