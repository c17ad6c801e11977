// The desktop document: the comment icon lists it keeps for the bars, what
// closing it clears, the question before a change to shared items, the
// frame that may not close while the message pump runs, the question
// before its changes would be lost, and the modified flag the kernel's
// steps keep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "TestQtApplication.h"
#include "TkViewingStart.h"
#include "app/LcOmApp.h"
#include "app/LcOmMessageBox.h"
#include "desktop/DesktopTestHost.h"
#include "doc/LcOmDoc.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLStatusCB.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmImageList.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "view/ViewTestKit.h"
#include "views/LcOpGroupView.h"
#include "views/LcOpView.h"
#include "window/LcOmWindow.h"

#include <filesystem>
#include <unistd.h>

namespace
{

class DesktopDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmBasicString::Initialise();
    }
    void TearDown() override
    {
        LcOmMessageBox::SetScript(nullptr);
        LcOmBasicString::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }
};

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST_F(DesktopDocument, CommentImageListIsACopyOf16By15IconsOnWhite)
{
    LcOmDoc document;
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808000, 0xFF008080};
    LcOmImageList source(32, 30);
    for (QRgb c : colours) {
        // The left quarter of each icon is transparent.
        QImage icon = Solid(32, 30, c);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 8; ++x)
                icon.setPixel(x, y, 0x00000000);
        ASSERT_GE(source.Add(icon), 0);
    }

    document.AddCommentImageList("redline", source);
    // Later changes to the source do not reach the copy.
    source.Add(Solid(32, 30, 0xFFFFFFFF));

    const LcOmImageList *copy = document.GetCommentImageList("redline");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &source);
    int width = 0, height = 0;
    ASSERT_EQ(copy->GetIconSize(&width, &height), 1);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 15);
    ASSERT_EQ(copy->GetImageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QImage icon = copy->GetIcon(i);
        EXPECT_EQ(icon.size(), QSize(16, 15));
        EXPECT_EQ(icon.pixel(8, 7), colours[i]); // in the source's order
        // What the source left transparent is white in the copy.
        EXPECT_EQ(icon.pixel(1, 7), 0xFFFFFFFFu);
    }
    EXPECT_EQ(document.GetCommentImageList("viewpoints"), nullptr);

    // A list entered again under the same name replaces the first.
    LcOmImageList two(16, 15);
    two.Add(Solid(16, 15, 0xFF000000));
    two.Add(Solid(16, 15, 0xFF000000));
    document.AddCommentImageList("redline", two);
    ASSERT_NE(document.GetCommentImageList("redline"), nullptr);
    EXPECT_EQ(document.GetCommentImageList("redline")->GetImageCount(), 2);
}

class CountingStatus : public LcUFileURLStatusCB
{
public:
    void UpdateStatus(LcUFileURL::EUpdateType, const LcUFileURLStatusData *) override { ++m_calls; }
    int m_calls = 0;
};

TEST_F(DesktopDocument, ClosingClearsTheFileStatusCallbackWithNoFileOpen)
{
    LcOmDoc document;
    CountingStatus status;
    LcUFileURL *url = document.GetFileURL();
    ASSERT_NE(url, nullptr);
    url->SetStatusCB(&status);
    status.m_calls = 0;
    url->ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 1);
    ASSERT_EQ(status.m_calls, 1); // the callback is in place

    // The document's modified flag is its own, not the kernel's: an empty
    // kernel has nothing changed.
    document.SetModifiedFlag();
    EXPECT_EQ(document.IsModified(), 1);
    document.OnCloseDocument();
    status.m_calls = 0;
    ASSERT_EQ(document.GetFileURL(), url);
    url->ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 1);
    EXPECT_EQ(status.m_calls, 0);
    EXPECT_EQ(document.IsModified(), 0);
}

// A partition with a group G holding L, and S shared by A and B.
struct SharedModel
{
    SharedModel() : partition(new LcOaPartition)
    {
        partition->Ref();
        LcOaGroup *g = Add(partition);
        Add(g);
        LcOaGroup *a = Add(partition);
        LcOaGroup *b = Add(partition);
        LcOaGroup *shared = new LcOaGroup;
        a->AddChild(shared);
        b->AddChild(shared);
        partition->BuildRunPaths();
        const LcOaPathLink *gLink = partition->GetRootLink()->GetFirstChild();
        whole = gLink->GetFirstChild();
        sharedPath = gLink->GetNextSibling()->GetFirstChild();
    }
    ~SharedModel() { partition->Unref(); }
    SharedModel(const SharedModel &) = delete;
    SharedModel &operator=(const SharedModel &) = delete;

    static LcOaGroup *Add(LcOaGroup *parent)
    {
        LcOaGroup *group = new LcOaGroup;
        parent->AddChild(group);
        return group;
    }

    LcOaPartition *partition;
    const LcOaPathLink *whole = nullptr;      // G/L
    const LcOaPathLink *sharedPath = nullptr; // A/S
};

TEST_F(DesktopDocument, AllInstancesOkAsksOnlyForSharedItems)
{
    // The question is shown as it is: never a format.
    const std::string question = "Change all %d instances (%s%n)?";
    desktoptest::ResourceSet resources({{LcOmDoc::kAllInstancesString, question}});
    SharedModel model;
    ASSERT_NE(model.whole, nullptr);
    ASSERT_NE(model.sharedPath, nullptr);

    std::vector<QString> asked;
    std::vector<unsigned> styles;
    int answer = LcUError::eID_OK;
    LcOmMessageBox::SetScript([&](const QString &text, unsigned style) {
        asked.push_back(text);
        styles.push_back(style);
        return answer;
    });

    struct Case
    {
        const char *name;
        std::vector<const LcOaPathLink *> paths;
        int answer;
        bool ok;
        bool asks;
    } cases[] = {
        {"whole instance", {model.whole}, LcUError::eID_CANCEL, true, false},
        {"nothing selected", {}, LcUError::eID_CANCEL, true, false},
        {"shared, OK", {model.sharedPath}, LcUError::eID_OK, true, true},
        {"shared, Cancel", {model.sharedPath}, LcUError::eID_CANCEL, false, true},
        {"one of two shared", {model.whole, model.sharedPath}, LcUError::eID_CANCEL, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOpSelection selection;
        for (const LcOaPathLink *p : c.paths)
            selection.AddPathKnownUnique(p);
        asked.clear();
        styles.clear();
        answer = c.answer;
        EXPECT_EQ(LcOmDoc::AllInstancesOk(&selection), c.ok);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0].toStdString(), question);
            EXPECT_EQ(styles[0] & LcUError::eMB_BUTTONMASK, unsigned(LcUError::eMB_OKCANCEL));
        }
    }

    // The state's own selection: an empty document selects nothing shared.
    LcOmDoc document;
    asked.clear();
    EXPECT_TRUE(LcOmDoc::AllInstancesOk(document.GetState()));
    EXPECT_TRUE(asked.empty());
}

TEST_F(DesktopDocument, FrameMayNotCloseWhileTheMessagePumpRuns)
{
    LcOmDoc document;
    desktoptest::MainWindow window(&document);
    int asked = 0;
    int answer = LcUError::eID_CANCEL;
    LcOmMessageBox::SetScript([&](const QString &, unsigned) {
        ++asked;
        return answer;
    });

    struct Case
    {
        const char *name;
        int modified;
        int answer;
        int outside; // CanCloseFrame outside the pump
        int asksOutside;
    } cases[] = {
        {"unmodified", 0, LcUError::eID_CANCEL, 1, 0},
        {"modified, changes dropped", 1, LcUError::eID_NO, 1, 1},
        {"modified, cancelled", 1, LcUError::eID_CANCEL, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        document.SetModifiedFlag(c.modified);
        answer = c.answer;
        // Inside the pump: refused, without a question.
        int inside = -1;
        asked = 0;
        QMetaObject::invokeMethod(
            &window, [&] { inside = document.CanCloseFrame(&window); }, Qt::QueuedConnection);
        EXPECT_EQ(LcOmApp::PumpMessages(), 1);
        EXPECT_EQ(inside, 0);
        EXPECT_EQ(asked, 0);
        // Afterwards the platform's answer.
        EXPECT_EQ(document.CanCloseFrame(&window), c.outside);
        EXPECT_EQ(asked, c.asksOutside);
    }
}

TEST_F(DesktopDocument, FrameStaysRefusedWhileAnOuterPumpRuns)
{
    LcOmDoc document;
    desktoptest::MainWindow window(&document);
    // An event the pump runs pumps again; once the inner pump has returned
    // the outer one still runs.
    int inner = -1, pumpingAfterInner = -1, closeAfterInner = -1;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            inner = LcOmApp::PumpMessages();
            pumpingAfterInner = LcOmApp::IsInPumpMessages();
            closeAfterInner = document.CanCloseFrame(&window);
        },
        Qt::QueuedConnection);
    EXPECT_EQ(LcOmApp::PumpMessages(), 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(pumpingAfterInner, 1);
    EXPECT_EQ(closeAfterInner, 0);
    EXPECT_EQ(LcOmApp::IsInPumpMessages(), 0);
    EXPECT_EQ(document.CanCloseFrame(&window), 1);
}

TEST_F(DesktopDocument, RedlineToolOwnsItsWindowsByTheMainWindow)
{
    LcOmDoc document;
    auto *tool = dynamic_cast<LcOmWin32RedlineTool *>(document.EditRedlineTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetWin32MainWnd(), nullptr); // no main window yet
    desktoptest::MainWindow window(&document);
    // The main window holds a viewer's window: the tool's owner is still the
    // main window itself.
    auto *viewerWindow = new LcOmWindow;
    window.setCentralWidget(QWidget::createWindowContainer(viewerWindow, &window));
    EXPECT_EQ(tool->GetWin32MainWnd(), &window);
}

// A document whose save the test decides, counting the kernel's steps.
class SavingDocument : public LcOmDoc
{
public:
    int DoFileSave() override
    {
        ++m_saves;
        if (m_save_works)
            SetModifiedFlag(0);
        return m_save_works;
    }
    int m_saves = 0;
    int m_save_works = 1;
    int m_steps = 0;

protected:
    void OnUndoStep(int modifies) override
    {
        ++m_steps;
        LcOmDoc::OnUndoStep(modifies);
    }
};

TEST_F(DesktopDocument, ChangesAreKeptOrDroppedAsTheUserAnswersTheQuestionToSaveThem)
{
    SavingDocument document;
    document.SetPathName(QStringLiteral("/reviews/bay.tkf"));
    QString asked;
    unsigned style = 0;
    int answer = LcUError::eID_CANCEL;
    LcOmMessageBox::SetScript([&](const QString &text, unsigned s) {
        asked = text;
        style = s;
        return answer;
    });
    const struct
    {
        const char *name;
        int modified;
        int answer;
        int saveWorks;
        int mayGo;
        int asks;
        int saves;
        int modifiedAfter;
    } cases[] = {
        {"unmodified", 0, LcUError::eID_CANCEL, 1, 1, 0, 0, 0},
        {"save", 1, LcUError::eID_YES, 1, 1, 1, 1, 0},
        {"save fails", 1, LcUError::eID_YES, 0, 0, 1, 1, 1},
        {"discard", 1, LcUError::eID_NO, 1, 1, 1, 0, 1},
        {"cancel", 1, LcUError::eID_CANCEL, 1, 0, 1, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        document.SetModifiedFlag(c.modified);
        document.m_saves = 0;
        document.m_save_works = c.saveWorks;
        answer = c.answer;
        asked.clear();
        EXPECT_EQ(document.SaveModified(nullptr), c.mayGo);
        EXPECT_EQ(!asked.isEmpty(), c.asks != 0);
        EXPECT_EQ(document.m_saves, c.saves);
        EXPECT_EQ(document.IsModified(), c.modifiedAfter);
        if (c.asks) {
            // Named by its file until a title is given.
            EXPECT_EQ(asked, QStringLiteral("Save changes to bay.tkf?"));
            EXPECT_EQ(style & LcUError::eMB_BUTTONMASK, unsigned(LcUError::eMB_YESNOCANCEL));
        }
    }
    // Closing the frame asks the same.
    document.SetTitle(QStringLiteral("http://host/bay.tkf"));
    document.SetModifiedFlag(1);
    answer = LcUError::eID_CANCEL;
    EXPECT_EQ(document.CanCloseFrame(nullptr), 0);
    EXPECT_EQ(asked, QStringLiteral("Save changes to http://host/bay.tkf?"));
}

TEST_F(DesktopDocument, TheQuestionsButtonsReadSaveDiscardAndCancel)
{
    // The real box: its buttons carry the labels and give the answers of
    // Yes, No and Cancel.
    const struct
    {
        const char *press;
        int answer;
    } cases[] = {
        {"&Save", LcUError::eID_YES}, {"&Discard", LcUError::eID_NO}, {"Cancel", LcUError::eID_CANCEL}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        QStringList shown;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer.stop();
            for (QAbstractButton *button : box->buttons())
                shown << button->text();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == QString::fromLatin1(c.press))
                    button->click();
        });
        timer.start();
        SavingDocument document;
        document.SetTitle(QStringLiteral("bay.tkf"));
        document.SetModifiedFlag(1);
        document.m_save_works = 1;
        EXPECT_EQ(LcOmMessageBox::Show(
                      QStringLiteral("Save changes to bay.tkf?"),
                      LcUError::eMB_YESNOCANCEL | LcUError::eMB_ICONQUESTION, nullptr,
                      {QStringLiteral("&Save"), QStringLiteral("&Discard"), QStringLiteral("Cancel")}),
                  c.answer);
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("&Discard"), QStringLiteral("&Save"),
                                      QStringLiteral("Cancel")}));
    }
}

TEST_F(DesktopDocument, EveryStepThatChangesTheReviewSetsTheModifiedFlagAndALookOrASelectionDoesNot)
{
    char pattern[] = "/tmp/desktop-doc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/review.tkd";
    ASSERT_EQ(viewtest::WriteReview(path, 2000, {{"North"}}), "");
    SavingDocument document;
    const std::u16string name = viewtest::U16(path);
    ASSERT_EQ(document.LoadFile(viewtest::W(name), nullptr), 0);
    int heard = 0;
    document.SetModifiedListener([&] { ++heard; });
    LcOpState *state = document.GetState();
    auto savedViews = [&] { return LcOpSavedViewsElement::Get(state)->Get().GetNumChildren(); };
    auto addView = [&](const char *text) {
        auto *view = new LcOpView();
        const std::u16string wide = viewtest::U16(text);
        view->SetName(viewtest::W(wide));
        const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(state);
        ASSERT_EQ(LcOpSavedViewsElement::InsertView(state, &element->Get(), element->GetNum(), view), 1);
    };

    // A selection is a step, but no change of the review.
    document.m_steps = 0;
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0u);
        LcOpSelectionElement::Edit(state, lock)->Edit()->AddPath(state->FileToPath(0));
    }
    EXPECT_EQ(document.m_steps, 1);
    EXPECT_EQ(document.IsModified(), 0);
    EXPECT_EQ(heard, 0);

    // A plan view kept for the user (a write that records no step) is no
    // change; the same write as the user's step is one.
    for (unsigned extra : {unsigned(LcOpPluginEnum::ePART_UNDO), 0u}) {
        SCOPED_TRACE(extra);
        {
            LcOpAutoLock lock(state, LcOpPluginEnum::ePART_PLAN_VIEW | extra);
            LcOpAnonView view;
            view.EditViewPoint()->SetParadigm(extra ? LcNvViewPoint::eWALK : LcNvViewPoint::eFLY);
            LcOpPlanViewElement::Edit(state, lock)->Set(view);
        }
        EXPECT_EQ(document.IsModified(), extra ? 0 : 1);
        document.SetModifiedFlag(0);
    }
    heard = 0;

    // Two saved views added in one edit: one step, and the flag set once.
    document.m_steps = 0;
    state->BeginEdit("Two Views");
    addView("East");
    addView("West");
    state->EndEdit();
    EXPECT_EQ(savedViews(), 3);
    EXPECT_EQ(document.m_steps, 1);
    EXPECT_EQ(document.IsModified(), 1);
    EXPECT_EQ(heard, 1);

    // Cleared by a save; the undo of the edit is a change again, and so is
    // its redo.
    document.SetModifiedFlag(0);
    ASSERT_EQ(document.Undo(), 1);
    EXPECT_EQ(savedViews(), 1);
    EXPECT_EQ(document.IsModified(), 1);
    document.SetModifiedFlag(0);
    ASSERT_EQ(document.Redo(), 1);
    EXPECT_EQ(savedViews(), 3);
    EXPECT_EQ(document.IsModified(), 1);

    // A change of a class whose undo the user switched off records no step
    // and still marks the review.
    document.SetModifiedFlag(0);
    const int index = LcOpSavedViewsElement::GetClass()->GetIndex();
    document.SetUndoAble(index, 0);
    ASSERT_EQ(document.IsUndoAble(index), 0);
    const int undoSteps = document.GetUndoList().GetNumRecords();
    addView("South");
    EXPECT_EQ(document.GetUndoList().GetNumRecords(), undoSteps);
    EXPECT_EQ(document.IsModified(), 1);

    // A load is no change.
    document.SetUndoAble(index, 1);
    document.SetModifiedFlag(0);
    heard = 0;
    ASSERT_EQ(document.LoadFile(viewtest::W(name), nullptr), 0);
    EXPECT_EQ(document.IsModified(), 0);
    EXPECT_EQ(heard, 0);
    document.SetModifiedListener(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
