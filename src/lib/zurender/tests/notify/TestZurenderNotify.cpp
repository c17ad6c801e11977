// The module's handler of kit session events: render-progress messages
// numbered by pass, the stop answer to code 602, materials dropped into
// and dragged out of the session's library as one undo step each, the
// busy mark that must not outlive an event, the dock bar's lists, and a
// 3D pick that ends because its window closes.
#include "../ZurenderQtChild.h"
#include "../rules/RuleTestWorld.h"
#include "../support/FakeNotifyTargets.h"
#include "../support/FakeZurenderDialog.h"

#include "notify/ZurenderNotify.h"
#include "progress/LcOpProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ruletest;

namespace
{

// A host progress object that logs what it is told and asks to stop on
// request.
class LogProgress : public LcOpProgress
{
public:
    int Progress(double fraction) override
    {
        log += "progress " + Number(fraction) + "; ";
        return stop ? 0 : 1;
    }
    int BeginSubOp(double fraction, const unsigned short *message) override
    {
        log += "[" + Utf8(message) + "] " + Number(fraction) + "; ";
        return 1;
    }
    int EndSubOp(int completed) override
    {
        log += "stage " + std::to_string(completed) + "; ";
        return 1;
    }
    int WasCanceled() override { return stop; }
    int ProgressError(int, const unsigned short *, int) override { return 1; }

    static std::string Number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.4g", value);
        return text;
    }
    std::string log;
    int stop = 0;
};

LtData Count(int count)
{
    return RlDataNat32(LtNat32(count), LtTypeInt32);
}

// Sends one event with its arguments.
int Send(ZurenderNotify *notify, unsigned code, std::vector<LtData> arguments, unsigned kind = 0)
{
    return notify->SessionNotifyHandler(nullptr, kind, code, nullptr, nullptr,
                                        arguments.empty() ? nullptr
                                                          : reinterpret_cast<char *>(arguments.data()));
}

} // namespace

TEST(ZurenderNotifyTest, RenderPassMessagesCountThePassesOfTheFrames)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        ZurenderNotify notify(nullptr, nullptr, nullptr, nullptr);
        LogProgress progress;
        notify.AttachProgress(&progress, 3);
        for (int pass = 0; pass < 4; ++pass) {
            Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {Count(1)});
            Send(&notify, ZurenderNotify::eRENDER_PASS_TEXT, {RlDataText("Pass")});
        }
        text += progress.log + "\n";
        // One preprocessing message has no number; the next one has; the
        // default text when none is given. A stage that ends with its
        // message shown tells the object; one whose message is pending
        // only drops it.
        progress.log.clear();
        notify.AttachProgress(&progress, 1);
        Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {Count(1)});
        Send(&notify, ZurenderNotify::ePREPROCESS_TEXT, {RlDataText("Sorting")});
        Send(&notify, ZurenderNotify::eSTAGE_ENDS, {Count(1)});
        Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {Count(1)});
        Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(50)});
        Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {Count(1)});
        Send(&notify, ZurenderNotify::eSTAGE_ENDS, {Count(1)});
        Send(&notify, ZurenderNotify::eRENDER_PASS_TEXT, {RlDataText("Nothing pending")});
        text += progress.log + "\n";
        // Without an object the text goes to the status bar.
        notify.ResetProgress(1);
        Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {Count(1)});
        Send(&notify, ZurenderNotify::eRENDER_PASS_TEXT, {RlDataText("Shading")});
        text += notify.GetLastStatus();
        return text;
    });
    EXPECT_EQ(answer, "[Pass (1/3)] 0.3333; [Pass (2/3)] 0.5; [Pass (3/3)] 1; [Pass (4)] 1; \n"
                      "[Sorting] 0.1; stage 1; [Preprocessing (2)] 0.1; progress 0.5; \n"
                      "Shading");
}

// The interactive renderer's cache rendering reports its own progress
// stage: the status bar then says the render came from the cache, with or
// without a progress display, until the next render by a renderer begins
// (a stage of another kind leaves it, and a status of other text is not
// taken away).
TEST(ZurenderNotifyTest, ACacheRenderingsStageSaysSoUntilTheNextRender)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        ZurenderNotify notify(nullptr, nullptr, nullptr, nullptr);
        // Each stage's status, in the order sent.
        const auto stages = [&](std::initializer_list<unsigned> ids) {
            std::string seen;
            for (unsigned id : ids) {
                Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {RlDataNat32(id)});
                seen += "[" + notify.GetLastStatus() + "]";
            }
            return seen + "\n";
        };
        const unsigned cache = ZurenderNotify::kCacheRenderingStage, render = ZurenderNotify::kRenderingStage;
        text += stages({render, cache, 0x170600, render, render});
        // With the status-bar progress on as well.
        notify.ResetProgress(1);
        text += stages({render, cache});
        Send(&notify, ZurenderNotify::eSTAGE_BEGINS, {Count(1)});
        Send(&notify, ZurenderNotify::eRENDER_PASS_TEXT, {RlDataText("Shading")});
        text += stages({render});
        return text;
    });
    const std::string cached = "Rendered from the interactive cache: only what changed was shaded again.";
    EXPECT_EQ(answer, "[][" + cached + "][" + cached + "][][]\n[][" + cached + "]\n[Shading]\n");
}

TEST(ZurenderNotifyTest, APercentageAnswersSixWhenTheReportAsksToStop)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        FakeNotifyTargets targets;
        ZurenderNotify notify(nullptr, nullptr, &targets, nullptr);
        LogProgress progress;
        // Reporting off: the base handler's answer.
        text += std::to_string(Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(10)})) + " ";
        notify.AttachProgress(&progress, 1);
        text += std::to_string(Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(10)})) + " ";
        progress.stop = 1;
        text += std::to_string(Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(20)})) + " ";
        // Without an object, the dock bar's progress display decides.
        notify.ResetProgress(1);
        text += std::to_string(Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(30)})) + " ";
        targets.m_stop = 1;
        text += std::to_string(Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(40)})) + " ";
        return text + progress.log + targets.m_log;
    });
    EXPECT_EQ(answer, "7 0 6 0 6 progress 0.1; progress 0.2; display 0.300000; display 0.400000; ");
}

TEST(ZurenderNotifyTest, TheHandlerWithoutADockBarAnswersTheFramework)
{
    struct Case
    {
        unsigned kind, code;
        int answer;
    } cases[] = {{6, 107, 7}, {6, 1, 7}, {0, 107, 0}, {0, 9, 7}, {0, 602, 7}};
    ZurenderRuntimeNotify notify;
    for (const Case &c : cases)
        EXPECT_EQ(notify.SessionNotifyHandler(nullptr, c.kind, c.code, nullptr, nullptr, nullptr), c.answer)
            << c.kind << " " << c.code;
}

TEST(ZurenderNotifyTest, LibraryDropsAndDragsAreOneUndoStepEach)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        RuleWorld w;
        _LtEntity *session = LiEntityCreateSession("Review", nullptr);
        LiSessionSet(session);
        // The session places a material in its library.
        _LtEntity *placed = MaterialEntity("Placed", 0, 1, 0);
        LiEntitySetEntity(session, placed, nullptr, 0x20000);
        LtData read{};
        LiEntityGetVariable(session, ZurenderNotify::kLibraryVariable, &read);
        _LtEntity *library = static_cast<_LtEntity *>(read.value.ptr);
        text += std::string(library ? "library" : "no library") + "\n";
        FakeNotifyTargets targets;
        ZurenderNotify notify(&w.kernel, nullptr, &targets, nullptr);
        _LtEntity *brick = MaterialEntity("Brick", 1, 0, 0);
        auto materials = [&] {
            const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&w.kernel));
            std::string names;
            for (int i = 0; e && i < e->GetNumMaterials(); ++i)
                names += Utf8(e->GetMaterial(i)->GetWideName()) + " ";
            return names + "| " + w.Assignments();
        };
        Send(&notify, ZurenderNotify::eENTERED_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(library)});
        text += materials() + "\n";
        w.kernel.Undo();
        text += materials() + "\n";
        w.kernel.Redo();
        LcOwVistrelElement::DeltaAddMapping(&w.kernel, "Brick", w.Link("x"));
        LcOwVistrelElement::DeltaAddMapping(&w.kernel, "Brick", w.Node("y"));
        w.kernel.ClearUndo();
        text += materials() + "\n";
        Send(&notify, ZurenderNotify::eLEFT_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(library)});
        text += materials() + "\n";
        w.kernel.Undo();
        text += materials() + "\n";
        // Another container changes nothing; the dock bar's lists go to
        // their managers (lights only for lights).
        _LtEntity *other = MaterialEntity("Other", 0, 0, 1);
        Send(&notify, ZurenderNotify::eLEFT_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(other)});
        text += materials() + "\n";
        targets.m_lists[ZurenderDialogNotifyTargets::eLIGHTS] = other;
        targets.m_lists[ZurenderDialogNotifyTargets::eMATERIALS] = library;
        Send(&notify, ZurenderNotify::eENTERED_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(other)});
        Send(&notify, ZurenderNotify::eENTERED_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(library)});
        Send(&notify, ZurenderNotify::eLEFT_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(library)});
        text += targets.m_log + "| " + materials();
        LiEntityDestroy(other);
        LiEntityDestroy(brick);
        return text;
    });
    EXPECT_EQ(answer, "library\n"
                      "Brick | \n"
                      // The drop made the element; its undo takes it away.
                      "| no element\n"
                      "Brick | x>Brick y*>Brick\n"
                      "| \n"
                      "Brick | x>Brick y*>Brick\n"
                      "Brick | x>Brick y*>Brick\n"
                      "added 2; removed 2; | Brick | x>Brick y*>Brick");
}

// The kit's own child events name the child and its container by texts, a
// left container's with two values only: they change nothing and nothing is
// read past them (the arguments are exactly as long as the event's values,
// so the address sanitizer sees a read beyond).
TEST(ZurenderNotifyTest, TheKitsChildEventsOfTextsChangeNothingAndAreReadNoFurther)
{
    const std::string answer = RuleWorld::Run([&] {
        RuleWorld w;
        w.AddMaterials({"Brick"});
        w.kernel.ClearUndo();
        FakeNotifyTargets targets;
        ZurenderNotify notify(&w.kernel, nullptr, &targets, nullptr);
        Send(&notify, ZurenderNotify::eLEFT_CONTAINER, {RlDataText("Brick"), RlDataText("Library")});
        Send(&notify, ZurenderNotify::eENTERED_CONTAINER,
             {RlDataText("Brick"), RlDataText("Library"), RlDataText(""), RlDataNat32(0)});
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&w.kernel));
        LcUWideStringBuffer undo;
        return targets.m_log + "| " + std::to_string(e ? e->GetNumMaterials() : -1) + " undo " +
               std::to_string(w.kernel.GetNextUndo(&undo) ? 1 : 0);
    });
    EXPECT_EQ(answer, "| 1 undo 0");
}

// The kit names a child it put into a folder by texts: a child entered
// into the scenery list's folder is found there by its name and goes to the
// scenery list; one named in another folder, or missing from the scenery
// folder, goes nowhere, and a left event is not followed.
TEST(ZurenderNotifyTest, AChildTheKitPutIntoTheSceneryFolderGoesToTheSceneryList)
{
    const std::string answer = RuleWorld::Run([&] {
        RuleWorld w;
        _LtEntity *folder = LiEntityCreateDirectory("Scenery Folder", reinterpret_cast<_LtEntityMask *>(5));
        _LtEntity *sky = MaterialEntity("Sky", 0, 0, 1);
        LiEntitySetEntity(folder, sky, nullptr, 0x20000);
        FakeNotifyTargets targets;
        targets.m_lists[ZurenderDialogNotifyTargets::eSCENERY] = folder;
        ZurenderNotify notify(&w.kernel, nullptr, &targets, nullptr);
        std::string text;
        for (const char *into : {"Scenery Folder", "Library"})
            for (const char *child : {"Sky", "Moon"}) {
                targets.m_log.clear();
                Send(&notify, ZurenderNotify::eENTERED_CONTAINER,
                     {RlDataText(child), RlDataText(into), RlDataText(""), RlDataNat32(0)});
                text += std::string(child) + " in " + into + ": " + targets.m_log + "\n";
            }
        targets.m_log.clear();
        Send(&notify, ZurenderNotify::eLEFT_CONTAINER, {RlDataText("Sky"), RlDataText("Scenery Folder")});
        text += "left: " + targets.m_log;
        LiEntityDestroy(folder);
        return text;
    });
    EXPECT_EQ(answer, "Sky in Scenery Folder: added 1; \n"
                      "Moon in Scenery Folder: \n"
                      "Sky in Library: \n"
                      "Moon in Library: \n"
                      "left: ");
}

TEST(ZurenderNotifyTest, ARenamedMaterialOfTheMaterialControlIsRenamedInTheReview)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        RuleWorld w;
        _LtEntity *session = LiEntityCreateSession("Review", nullptr);
        LiSessionSet(session);
        _LtEntity *placed = MaterialEntity("Placed", 0, 1, 0);
        LiEntitySetEntity(session, placed, nullptr, 0x20000);
        LtData read{};
        LiEntityGetVariable(placed, 2, &read);
        _LtEntity *container = static_cast<_LtEntity *>(read.value.ptr);
        w.AddMaterials({"Placed"});
        LcOwVistrelElement::DeltaAddMapping(&w.kernel, "Placed", w.Link("x"));
        w.kernel.ClearUndo();
        FakeNotifyTargets targets;
        targets.m_control = container;
        ZurenderNotify notify(&w.kernel, nullptr, &targets, nullptr);
        auto rename = [&](const char *from, const char *to) {
            Send(&notify, ZurenderNotify::eRENAMED,
                 {RlDataPointer(placed), RlDataText(from), RlDataText(to)});
        };
        // An old name the review does not know changes nothing.
        rename("Unknown", "Other");
        text += targets.m_log + "| " + w.Assignments() + "\n";
        rename("Placed", "Moss");
        text += targets.m_log + "| " + w.Assignments() + "\n";
        w.kernel.Undo();
        text += w.Assignments() + "\n";
        // The material list's container goes to its manager instead.
        targets.m_log.clear();
        targets.m_lists[ZurenderDialogNotifyTargets::eMATERIALS] = container;
        rename("Placed", "Moss");
        text += targets.m_log + "| " + w.Assignments();
        return text;
    });
    EXPECT_EQ(answer, "| x>Placed\n"
                      "entry Placed>Moss; | x>Moss\n"
                      "x>Placed\n"
                      "renamed 2 Placed>Moss; | x>Placed");
}

TEST(ZurenderNotifyTest, TheBusyMarkDoesNotOutliveALibraryEventWhoseLibraryCannotBeRead)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        RuleWorld w;
        // No current session: the library cannot be read.
        ZurenderNotify notify(&w.kernel, nullptr, nullptr, nullptr);
        _LtEntity *brick = MaterialEntity("Brick", 1, 0, 0);
        _LtEntity *elsewhere = MaterialEntity("Elsewhere", 1, 0, 0);
        Send(&notify, ZurenderNotify::eENTERED_CONTAINER,
             {RlDataText("Brick"), RlDataPointer(brick), RlDataPointer(elsewhere)});
        text += std::to_string(notify.IsBusy()) + " ";
        // Render progress and its cancel still get through.
        LogProgress progress;
        progress.stop = 1;
        notify.AttachProgress(&progress, 1);
        text += std::to_string(Send(&notify, ZurenderNotify::ePERCENT_DONE, {RlDataReal(5)}));
        LiEntityDestroy(elsewhere);
        LiEntityDestroy(brick);
        return text;
    });
    EXPECT_EQ(answer, "0 6");
}

// A pick is for what its window is part of: the texture-space page (or a
// control on it) picks in the selected item's frame, the light editor a
// light's position, any other window or no dock bar a world point.
TEST(ZurenderNotifyTest, APicksPurposeFollowsTheWindowItComesFrom)
{
    const std::string answer = RunWithQtApplication([&] {
        struct PickingDockBar : FakeZurenderDialog
        {
            PickingDockBar() : FakeZurenderDialog(false) {}
            QWidget *GetPickWindow(int purpose) const override
            {
                return purpose == ZurenderNotify::ePICK_ITEM_FRAME ? page
                       : purpose == ZurenderNotify::ePICK_LIGHT    ? light
                                                                   : nullptr;
            }
            QWidget *page = nullptr, *light = nullptr;
        } bar;
        QWidget page, light, other;
        auto *control = new QWidget(&page);
        auto *deeper = new QWidget(control);
        bar.page = &page;
        bar.light = &light;
        ZurenderNotify notify(nullptr, &bar, nullptr, nullptr);
        ZurenderNotify alone(nullptr, nullptr, nullptr, nullptr);
        std::string text;
        for (const QWidget *window : {static_cast<QWidget *>(&page), control, deeper, &light, &other})
            text += std::to_string(notify.PickPurpose(window)) + " ";
        return text + std::to_string(alone.PickPurpose(&page));
    });
    EXPECT_EQ(answer, "1 1 1 0 2 2");
}

TEST(ZurenderNotifyTest, APickEndsWithNothingWhenItsWindowOrTheProgramCloses)
{
    const std::string answer = RunWithQtApplication([&] {
        ZurenderNotify notify(nullptr, nullptr, nullptr, nullptr);
        std::string text;
        static int called = 0;
        auto callback = [](const double *) { ++called; };
        for (int quit = 0; quit < 2; ++quit) {
            QWidget window;
            window.show();
            // The program ends its event loops while the pick waits.
            if (quit)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            else
                QCoreApplication::postEvent(&window, new QCloseEvent);
            double point[3] = {7, 7, 7};
            const int result = notify.Pick3DPoint(&window, point, callback);
            char line[64];
            std::snprintf(line, sizeof line, "%d (%g, %g, %g) ", result, point[0], point[1], point[2]);
            text += line;
        }
        // Without an output nothing happens.
        text += std::to_string(notify.Pick3DPoint(nullptr, nullptr, callback)) + " " + std::to_string(called);
        return text;
    });
    EXPECT_EQ(answer, "2 (2, 2, 2) 2 (2, 2, 2) 0 0");
}
