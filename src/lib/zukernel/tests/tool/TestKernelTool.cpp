// The tool kernel: handler lists that stop at the first handler to consume
// an event, the current tool kept in the tool element as one undoable edit
// that moves navigation out of the way, the cache of captured element
// records that any change of their class drops, and the watchers and
// page-outs the kernel owns.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TestElements.h"
#include "ToolTestKernel.h"
#include "light/LcOaLight.h"
#include "record/LcOpElementRecord.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "tool/LcOpKernelPageOut.h"
#include "tool/LcOpToolElement.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

using tooltest::LogHandler;
using tooltest::ToolKernel;

// A watcher that ignores what it hears.
class QuietWatcher : public LcOpStateWatcher
{
public:
    void Notify(unsigned, Access) override {}
};

std::string Join(const std::vector<std::string> &log)
{
    std::string out;
    for (size_t i = 0; i < log.size(); ++i)
        out += (i ? " " : "") + log[i];
    return out;
}

} // namespace

TEST(InputHandlerVector, TheFirstHandlerToConsumeAnEventEndsIt)
{
    std::vector<std::string> log;
    LcOpInputHandlerVector none;
    EXPECT_EQ(none.MouseMove(nullptr, 0, 1, 2, 0.0), 0);
    EXPECT_EQ(none.MouseDown(nullptr, 0, 1, 1, 2, 0.0), 0);
    EXPECT_EQ(none.MouseDrag(nullptr, 0, 1, 2, 0.0), 0);
    EXPECT_EQ(none.MouseUp(nullptr, 0, 1, 1, 2, 0.0), 0);
    EXPECT_EQ(none.KeyDown(nullptr, 0, 65, 0.0), 0);
    EXPECT_EQ(none.KeyDrag(nullptr, 0, 0.0), 0);
    EXPECT_EQ(none.KeyUp(nullptr, 0, 65, 0.0), 0);
    EXPECT_EQ(none.WheelDrag(nullptr, 0, 0, 1.0, 0.0), 0);
    EXPECT_EQ(none.GetCursor(nullptr, 0), LcOpInputEnum::eCURSOR_NONE);

    LogHandler a("a", &log), b("b", &log);
    a.m_consumes = {"down", "keyup"};
    b.m_consumes = {"all"};
    b.m_cursor = LcOpInputEnum::eCURSOR_PAN;
    LcOpInputHandlerVector handlers;
    handlers.AddHandler(&a);
    handlers.AddHandler(&b);
    struct Case
    {
        const char *event;
        const char *seen;
    } cases[] = {
        {"down", "a:down"},
        {"keyup", "a:keyup"},
        {"move", "a:move b:move"},
        {"drag", "a:drag b:drag"},
        {"up", "a:up b:up"},
        {"keydown", "a:keydown b:keydown"},
        {"keydrag", "a:keydrag b:keydrag"},
        {"wheel", "a:wheel b:wheel"},
    };
    for (const Case &c : cases) {
        log.clear();
        std::string e = c.event;
        int consumed = e == "down"      ? handlers.MouseDown(nullptr, 0, 1, 3, 4, 0.5)
                       : e == "up"      ? handlers.MouseUp(nullptr, 0, 1, 3, 4, 0.5)
                       : e == "move"    ? handlers.MouseMove(nullptr, 0, 3, 4, 0.5)
                       : e == "drag"    ? handlers.MouseDrag(nullptr, 0, 3, 4, 0.5)
                       : e == "keydown" ? handlers.KeyDown(nullptr, 0, 65, 0.5)
                       : e == "keydrag" ? handlers.KeyDrag(nullptr, 0, 0.5)
                       : e == "keyup"   ? handlers.KeyUp(nullptr, 0, 65, 0.5)
                                        : handlers.WheelDrag(nullptr, 0, 0, 1.0, 0.5);
        EXPECT_EQ(consumed, 1) << c.event;
        EXPECT_EQ(Join(log), c.seen) << c.event;
    }
    // The first cursor named counts.
    EXPECT_EQ(handlers.GetCursor(nullptr, 0), LcOpInputEnum::eCURSOR_PAN);
    a.m_cursor = LcOpInputEnum::eCURSOR_MEASURE;
    EXPECT_EQ(handlers.GetCursor(nullptr, 0), LcOpInputEnum::eCURSOR_MEASURE);

    // Removing: the first occurrence only; an absent handler changes nothing.
    handlers.AddHandler(&a);
    handlers.RemoveHandler(&a);
    LcOpInputHandlerVector copy(handlers);
    copy.RemoveHandler(&b);
    copy.RemoveHandler(&b);
    EXPECT_EQ(copy.Size(), 1);
    log.clear();
    EXPECT_EQ(handlers.MouseDown(nullptr, 0, 1, 3, 4, 0.5), 1);
    EXPECT_EQ(Join(log), "b:down") << "b comes first now and consumes it";
}

TEST(RenderHandlerVector, EveryHandlerDrawsInOrder)
{
    std::vector<std::string> log;
    LogHandler a("a", &log), b("b", &log);
    LcOpRenderHandlerVector handlers;
    EXPECT_EQ(handlers.HasOverlayDraw(nullptr), 0);
    handlers.AddHandler(&a);
    handlers.AddHandler(&b);
    handlers.OpenGLDraw(nullptr);
    EXPECT_EQ(handlers.HasOverlayDraw(nullptr), 0);
    b.m_overlay = 1;
    EXPECT_EQ(handlers.HasOverlayDraw(nullptr), 1);
    handlers.OpenGLOverlayDraw(nullptr);
    handlers.RemoveHandler(&a);
    handlers.RemoveHandler(&a);
    handlers.OpenGLDraw(nullptr);
    EXPECT_EQ(Join(log), "a:draw b:draw a:overlay b:overlay b:draw");
}

namespace
{

class KernelToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernelTool::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaLight::Initialise();
        LcOpElementRecord::Initialise();
        m_kernel = std::make_unique<ToolKernel>();
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOpElementRecord::Terminate();
        LcOaLight::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernelTool::Terminate();
    }

    void SetParadigm(LcNvViewPoint::Paradigm paradigm)
    {
        int index = LcOpCurrentViewElement::GetClassIndex();
        m_kernel->GetCurrentView();
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_CURRENT_VIEW);
        ASSERT_TRUE(lock.IsLocked());
        auto *element = static_cast<LcOpCurrentViewElement *>(m_kernel->EditElement(index, lock));
        ASSERT_NE(element, nullptr);
        element->Edit()->EditViewPoint()->SetParadigm(paradigm);
    }
    const LcOpToolElement *ToolElement() const { return LcOpToolElement::Get(m_kernel->GetElementList()); }
    void ShowBox()
    {
        m_kernel->Show({modeltest::MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                                LcLVec3f(0.9, 0.1, 0.1))});
    }
    // A change of the test element that makes copies, as a user makes it.
    void SetSerial(unsigned char value)
    {
        LcOpAutoLock lock(TestSerialElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        auto *element =
            static_cast<TestSerialElement *>(m_kernel->EditElement(TestSerialElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        element->m_bytes = {value};
    }
    int Serial() const
    {
        const TestSerialElement *e = TestSerialElement::Get(m_kernel->GetElementList());
        return e && e->m_bytes.size() == 1 ? e->m_bytes[0] : -1;
    }

    std::unique_ptr<ToolKernel> m_kernel;
};

} // namespace

TEST_F(KernelToolTest, ToolIsAnUndoableEditThatTakesTheMouseFromNavigation)
{
    ASSERT_NE(LcOpKernelTool::GetToolElementClass(), nullptr);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);
    SetParadigm(LcNvViewPoint::eWALK);
    m_kernel->ClearUndo();

    // The same tool again: no edit, nothing to undo.
    m_kernel->SetTool(LcOpKernelTool::eNORMAL, nullptr);
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());

    // A measuring tool while walking: the view leaves the mouse to it.
    m_kernel->SetTool(LcOpKernelTool::eMEASURE_POINT_TO_POINT, nullptr);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eMEASURE_POINT_TO_POINT);
    ASSERT_NE(ToolElement(), nullptr);
    EXPECT_EQ(ToolElement()->GetTool(), 300u);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetParadigm(), LcNvViewPoint::eAPP);

    // One undo step takes the tool back with the walk it left, and redo
    // brings both again: the cached tool follows the replayed element.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetParadigm(), LcNvViewPoint::eWALK);
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());
    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eMEASURE_POINT_TO_POINT);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetParadigm(), LcNvViewPoint::eAPP);

    // Back to no tool: the paradigm is left as it is.
    m_kernel->SetTool(LcOpKernelTool::eNORMAL, nullptr);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetParadigm(), LcNvViewPoint::eAPP);
}

TEST_F(KernelToolTest, ToolWrittenForAWatcherOrByAnyoneIsRead)
{
    // Through a watcher's own write lock.
    QuietWatcher watcher;
    watcher.BeginNoWatch(m_kernel.get());
    m_kernel->SetTool(LcOpKernelTool::eSELECT, &watcher);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eSELECT);
    EXPECT_EQ(watcher.IsWriteLocked(), 0);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetParadigm(), LcNvViewPoint::eAPP);

    // A host's tool written straight into the element is seen at once.
    {
        LcOpAutoLock lock(LcOpKernelTool::GetToolElementClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        auto *element =
            static_cast<LcOpToolElement *>(m_kernel->EditElement(LcOpToolElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        element->SetTool(LcOpKernelTool::eUSER2);
    }
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eUSER2);

    // Clearing the review takes the tool with its element.
    m_kernel->DeleteKernelContents();
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);
}

TEST_F(KernelToolTest, CapturedRecordsLastUntilTheirClassChanges)
{
    int serial = TestSerialElement::GetClassIndex();
    ASSERT_GE(serial, 0);
    EXPECT_EQ(m_kernel->CaptureElement(serial), nullptr) << "no model";
    ShowBox();
    EXPECT_EQ(m_kernel->CaptureElement(-1), nullptr);
    SetSerial(25);
    LcOpElementRecord *first = m_kernel->CaptureElement(serial);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_kernel->CaptureElement(serial), first);
    int tool = LcOpToolElement::GetClassIndex();
    int overrides = m_kernel->ElementClassIndexForPart(LcOpPluginEnum::ePART_NODE_OVERRIDES);
    ASSERT_GE(overrides, 0);
    ASSERT_NE(m_kernel->CaptureElement(tool), nullptr);
    ASSERT_NE(m_kernel->CaptureElement(overrides), nullptr);

    // A change of a class drops its record only; so does a change of a
    // part, for the class that owns the part.
    first->Ref();
    SetSerial(50);
    EXPECT_EQ(m_kernel->GetCachedRecord(serial), nullptr);
    EXPECT_NE(m_kernel->GetCachedRecord(tool), nullptr);
    EXPECT_NE(m_kernel->GetCachedRecord(overrides), nullptr);
    {
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_NODE_OVERRIDES);
        ASSERT_TRUE(lock.IsLocked());
    }
    EXPECT_EQ(m_kernel->GetCachedRecord(overrides), nullptr);
    EXPECT_NE(m_kernel->GetCachedRecord(tool), nullptr);

    // Applying the old record puts its state back and caches it; applying
    // the cached record again does nothing at all.
    m_kernel->ApplyElementRecord(first, nullptr);
    EXPECT_EQ(Serial(), 25);
    EXPECT_EQ(m_kernel->GetCachedRecord(serial), first);
    SetSerial(75);
    m_kernel->ApplyElementRecord(first, nullptr);
    EXPECT_EQ(Serial(), 25);
    unsigned undoUsed = m_kernel->GetUndoBufferUsed();
    m_kernel->ApplyElementRecord(first, nullptr);
    EXPECT_EQ(m_kernel->GetUndoBufferUsed(), undoUsed);

    // Applying with a notify object: the same, under that holder's lock.
    class Holder : public LcOpNotify
    {
    public:
        void Notify(unsigned, Access) override {}
        int RevokeOk(LcOpLock *) override { return 1; }
        void Revoke(LcOpLock *) override {}
    } holder;
    SetSerial(90);
    LcOpElementRecordList list;
    list.PushBack(first);
    m_kernel->ApplyElementRecordList(list, &holder);
    EXPECT_EQ(Serial(), 25);
    EXPECT_EQ(m_kernel->GetNumHeldLocks(), 0);
    first->Unref();

    // A replaced model drops every record.
    m_kernel->DeleteKernelContents();
    EXPECT_EQ(m_kernel->GetCachedRecord(serial), nullptr);
    EXPECT_EQ(m_kernel->GetCachedRecord(tool), nullptr);
}

TEST_F(KernelToolTest, WatchersAndPageOutsGoWithTheKernel)
{
    struct Counted : public QuietWatcher
    {
        explicit Counted(int *gone) : m_gone(gone) {}
        ~Counted() override { ++*m_gone; }
        int *m_gone;
    };
    struct Giver : public LcOpKernelPageOut
    {
        Giver(LcOpKernelTool *kernel, int *gone) : LcOpKernelPageOut(kernel), m_gone(gone) {}
        ~Giver() override { ++*m_gone; }
        int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *) override { return 1; }
        int *m_gone;
    };
    int gone = 0;
    m_kernel->AddStateWatcher(new Counted(&gone));
    m_kernel->AddStateWatcher(nullptr);
    auto *pageOut = new Giver(m_kernel.get(), &gone);
    EXPECT_EQ(pageOut->GetKernel(), m_kernel.get());
    m_kernel->AddPageOut(pageOut);
    m_kernel->BeginPageOut();
    m_kernel->EndPageOut(LcUPage::ePAGE_OUT_SUCCEEDED);
    m_kernel.reset();
    EXPECT_EQ(gone, 2);
}
