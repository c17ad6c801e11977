// Undo and redo of the current view: a change of the navigation mode made
// under a lock on the current view part is one step, and replaying it gives
// the element, the main viewer's navigator and the watchers of the part the
// mode back.

#include <gtest/gtest.h>

#include <string>

#include "KernelFixture.h"
#include "standard/LcOpCurrentViewElement.h"
#include "string/LcUWideStringBuffer.h"
#include "driver/LcNvNavigator.h"

namespace
{

constexpr LcOpState::Access kNotify = LcOpState::eACCESS_NOTIFY;
constexpr LcOpState::Access kWrite = LcOpState::eACCESS_WRITE;

class CurrentViewUndoTest : public KernelFixture
{
protected:
    // Sets the current view's navigation mode under a write lock on the
    // current view part of its own holder, as a tool does, in one edit.
    void SetMode(LcNvViewPoint::Paradigm paradigm, const char *edit)
    {
        int index = LcOpCurrentViewElement::GetClassIndex();
        RecordingNotify writer("tool", &m_scratch);
        m_kernel->BeginEdit(edit);
        LcOpLock *lock = m_kernel->Lock(LcOpPluginEnum::ePART_CURRENT_VIEW, kWrite, &writer);
        ASSERT_NE(lock, nullptr);
        auto *e = static_cast<LcOpCurrentViewElement *>(m_kernel->EditElement(index, lock));
        ASSERT_NE(e, nullptr);
        e->Edit()->EditViewPoint()->SetParadigm(paradigm);
        m_kernel->Update(lock, LcOpPluginEnum::ePART_CURRENT_VIEW);
        m_kernel->Unlock(lock);
        m_kernel->EndEdit();
    }
    LcNvViewPoint::Paradigm ElementMode() const { return m_kernel->GetCurrentView()->GetParadigm(); }
    LcNvViewPoint::Paradigm ViewerMode() const
    {
        return m_viewer->GetNavigator()->GetViewPoint().GetParadigm();
    }
    std::string NextRedo() const
    {
        LcUWideStringBuffer name;
        if (!m_kernel->GetNextRedo(&name))
            return "-";
        std::string out;
        for (const unsigned short *c = name.GetString(); c && *c; ++c)
            out += (char)*c;
        return out;
    }
};

} // namespace

TEST_F(CurrentViewUndoTest, UndoGivesTheViewAndItsViewerTheModeBackAndRedoTakesItAgain)
{
    SetMode(LcNvViewPoint::eWALK, "Walk");
    m_kernel->ClearUndo();
    ASSERT_EQ(ElementMode(), LcNvViewPoint::eWALK);
    ASSERT_EQ(ViewerMode(), LcNvViewPoint::eWALK);
    const LcNvCamera camera = m_kernel->GetCurrentView()->GetCamera();

    Log log;
    RecordingNotify watcher("watcher", &log);
    LcOpLock *watch = m_kernel->Lock(LcOpPluginEnum::ePART_CURRENT_VIEW, kNotify, &watcher);
    ASSERT_NE(watch, nullptr);

    SetMode(LcNvViewPoint::eAPP, "Measure");
    EXPECT_EQ(ElementMode(), LcNvViewPoint::eAPP);
    EXPECT_EQ(ViewerMode(), LcNvViewPoint::eAPP);
    ASSERT_FALSE(m_kernel->GetUndoList().IsEmpty()) << "the change of mode is a step";

    struct Step
    {
        int (LcOpKernel::*replay)();
        LcNvViewPoint::Paradigm mode;
        const char *told;
        const char *redo;
    } steps[] = {
        {&LcOpKernel::Undo, LcNvViewPoint::eWALK, "watcher Notify 0x1100 0", "Measure"},
        {&LcOpKernel::Redo, LcNvViewPoint::eAPP, "watcher Notify 0x2100 0", "-"},
        {&LcOpKernel::Undo, LcNvViewPoint::eWALK, "watcher Notify 0x1100 0", "Measure"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.told);
        log.clear();
        ASSERT_EQ((m_kernel.get()->*s.replay)(), 1);
        EXPECT_EQ(ElementMode(), s.mode);
        EXPECT_EQ(ViewerMode(), s.mode) << "the main viewer follows the replayed view";
        EXPECT_EQ(log, (Log{s.told}));
        EXPECT_EQ(NextRedo(), s.redo);
        EXPECT_TRUE(m_kernel->GetCurrentView()->GetCamera() == camera) << "only the mode changed";
    }
    m_kernel->Unlock(watch);
}
