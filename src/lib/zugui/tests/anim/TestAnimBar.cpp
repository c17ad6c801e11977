// The animation toolbar in the main frame over a real review on the test
// display: the thumb and a typed time scrub the current animation (status,
// current view, slider and edit agreeing, a typed time held to the
// animation), the list chooses the animation and stops one that plays, and
// the list follows the saved views as animations are added, renamed and
// replaced.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <string>

#include "../frame/FrameTestKit.h"
#include "../view/ViewTestKit.h"
#include "anim/LcOmAnimBar.h"
#include "anim/LcOpAnimationStatus.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOpKernel.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "text/LcOmString.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

using frametest::FrameFixture;

// The length of the walk: its two views lie this far apart at this speed.
constexpr double kWalkSeconds = 10.0;
constexpr double kWalkDistance = 20.0;

class AnimBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {{"North"}}), "");
        LcOmFrame *frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(900, 650);
        frame->show();
        frame->GetActiveOmView()->OnInitialUpdate();
        // Opened with the frame up, as the program opens a review: the new
        // scene leaves the player stopped.
        const std::u16string name = viewtest::U16(plant);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        QApplication::processEvents();
        ASSERT_EQ(Status()->m_play_state, LcOpAnimationStatus::ePLAY_STOPPED);
        ASSERT_NE(Bar(), nullptr);
        // Two animations at the top level: a ten-second walk and a short
        // pause, and a third one inside the walk.
        ASSERT_TRUE(Insert(Root(), 1, Walk("Walk")));
        ASSERT_TRUE(Insert(Root(), 2, Pause("Pause")));
    }

    LcOmAnimBar *Bar() const { return dynamic_cast<LcOmAnimBar *>(m_frame->GetBar(LcOmFrame::eBAR_ANIM)); }
    LcOpState *State() const { return m_document->GetState(); }
    LcOpKernel *Kernel() const { return dynamic_cast<LcOpKernel *>(State()); }
    LcOpAnimationStatus *Status() const { return m_document->GetAnimationStatus(); }
    const LcOpFolderView *Root() const { return &LcOpSavedViewsElement::Get(State())->Get(); }
    LcLPos3f CurrentPosition() const
    {
        return LcOpCurrentViewElement::Get(State())->GetViewPoint().GetPosition();
    }
    std::string EditText() const { return Bar()->GetEdit()->text().toStdString(); }
    // The text the edit shows for a time.
    std::string Shown(double time) const
    {
        QString text;
        LcOmString::WriteLocaleFixed(time, State()->GetGlobalProps()->m_unit_props.m_decimal_places, &text);
        return text.toStdString();
    }
    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Bar()->GetList()->count(); ++i)
            texts.push_back(Bar()->GetList()->itemText(i).toStdString());
        return texts;
    }

    static void Name(LcOpSavedView *view, const std::string &name)
    {
        const std::u16string text = viewtest::U16(name);
        view->SetName(viewtest::W(text));
    }
    LcOpView *ViewAt(const std::string &name, double x) const
    {
        auto *view = new LcOpView;
        Name(view, name);
        LcNvCamera camera = viewtest::FramingCamera(State()->GetPartition()->GetBoundingBox(), 0.0);
        camera.SetPosition(LcLPos3f(x, 0, 0));
        view->EditViewPoint()->SetCamera(camera);
        view->EditViewPoint()->SetLinearSpeed(kWalkDistance / kWalkSeconds);
        return view;
    }
    // From x = 0 to x = 20 at 2 a second, then a nested animation.
    LcOpAnimView *Walk(const std::string &name) const
    {
        auto *anim = new LcOpAnimView;
        Name(anim, name);
        anim->AddChild(ViewAt("From", 0));
        anim->AddChild(ViewAt("To", kWalkDistance));
        auto *nested = new LcOpAnimView;
        Name(nested, "Inner");
        anim->AddChild(nested);
        return anim;
    }
    LcOpAnimView *Pause(const std::string &name) const
    {
        auto *anim = new LcOpAnimView;
        Name(anim, name);
        anim->AddChild(ViewAt("Here", 5));
        auto *cut = new LcOpCutView;
        cut->SetDelay(2.0);
        anim->AddChild(cut);
        return anim;
    }
    int Insert(const LcOpGroupView *group, int index, LcOpSavedView *view)
    {
        const int made = LcOpSavedViewsElement::InsertView(State(), group, index, view);
        QApplication::processEvents();
        return made;
    }
    // Chooses a list entry as the user does.
    void Choose(const std::string &name)
    {
        QComboBox *list = Bar()->GetList();
        const int index = list->findText(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        list->setCurrentIndex(index);
        emit list->activated(index);
        QApplication::processEvents();
    }
};

TEST_F(AnimBar, TheListHoldsTheAnimationsWithTheirNestedOnesButNoFolderContents)
{
    auto *folder = new LcOpFolderView;
    Name(folder, "Folder");
    folder->AddChild(Walk("Hidden"));
    ASSERT_TRUE(Insert(Root(), 3, folder));
    // A name that a format or a mnemonic would change shows as it is.
    ASSERT_TRUE(Insert(Root(), 4, Walk("&Tour %s 100%")));
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Walk", "Inner", "Pause", "&Tour %s 100%", "Inner"}));
    EXPECT_TRUE(Bar()->GetList()->isEnabled());
    // Without a current animation the scrubbing controls are off.
    EXPECT_FALSE(Bar()->GetSlider()->isEnabled());
    EXPECT_FALSE(Bar()->GetEdit()->isEnabled());
}

TEST_F(AnimBar, DraggingTheThumbToTheMiddleShowsHalfTheLengthAndMovesTheView)
{
    Choose("Walk");
    ASSERT_TRUE(Status()->m_animation.IsValid());
    ASSERT_NEAR(Status()->m_animation.GetDuration(), kWalkSeconds, 1e-9);
    EXPECT_EQ(LcOpCurrentAnimationElement::Get(State())->Get().GetName()[0], u'W');
    EXPECT_TRUE(Bar()->GetSlider()->isEnabled());
    EXPECT_TRUE(Bar()->GetEdit()->isEnabled());

    const int interactive = Bar()->IsInteractive();
    const LcLPos3f before = CurrentPosition();
    LcOmViewViewer *viewer = m_frame->GetActiveOmView()->GetViewer();
    const int drawing = viewer->GetInteractiveCount();
    QSlider *slider = Bar()->GetSlider();
    slider->setSliderDown(true);
    slider->setValue(50);
    EXPECT_EQ(Bar()->IsInteractive(), 1);
    EXPECT_EQ(viewer->GetInteractiveCount(), drawing + 1);
    slider->setSliderDown(false);
    QApplication::processEvents();
    EXPECT_EQ(Bar()->IsInteractive(), interactive);
    EXPECT_EQ(viewer->GetInteractiveCount(), drawing);

    EXPECT_EQ(EditText(), Shown(5.0));
    EXPECT_DOUBLE_EQ(Bar()->GetEditValue(), 5.0);
    EXPECT_DOUBLE_EQ(Bar()->GetSliderValue(), 0.5);
    EXPECT_DOUBLE_EQ(Status()->m_current_time, 5.0);
    // The current view is the animation's view at 5 s: halfway along.
    LcOpAnimation independent;
    independent.SetAnimation(&LcOpCurrentAnimationElement::Get(State())->Get(), State());
    const LcLPos3f expected = independent.GetView(5.0).GetViewPoint().GetPosition();
    EXPECT_LT((CurrentPosition() - expected).Length(), 1e-4);
    EXPECT_NEAR(CurrentPosition()[0], kWalkDistance / 2, 1e-3);
    EXPECT_GT((CurrentPosition() - before).Length(), 1.0);
}

TEST_F(AnimBar, ATypedTimeIsHeldToTheAnimationInTheStatusAsOnTheScreen)
{
    Choose("Walk");
    const struct Case
    {
        const char *typed;
        double time;   // the status's current time and the edit's value
        double slider; // the slider's fraction
    } cases[] = {
        {"2.5", 2.5, 0.25}, {"12", 10.0, 1.0}, {"-3", 0.0, 0.0}, {"10", 10.0, 1.0}, {"0", 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Bar()->GetEdit()->setText(QString::fromUtf8(c.typed));
        Bar()->OnEditKillFocus();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(Status()->m_current_time, c.time);
        EXPECT_EQ(EditText(), Shown(c.time));
        EXPECT_DOUBLE_EQ(Bar()->GetSliderValue(), c.slider);
        EXPECT_EQ(Bar()->GetSlider()->value(), int(c.slider * 100));
        EXPECT_NEAR(CurrentPosition()[0], kWalkDistance * c.time / kWalkSeconds, 1e-3);
    }
    // Text that is no number moves nothing and the time comes back.
    Bar()->GetEdit()->setText(QStringLiteral("7"));
    Bar()->OnEditKillFocus();
    for (const char *typed : {"abc", "", "7x", "nan"}) {
        SCOPED_TRACE(typed);
        Bar()->GetEdit()->setText(QString::fromUtf8(typed));
        Bar()->OnEditKillFocus();
        EXPECT_DOUBLE_EQ(Status()->m_current_time, 7.0);
        EXPECT_EQ(EditText(), Shown(7.0));
    }
    // Return in the edit commits the time and moves the focus on.
    Bar()->GetEdit()->setFocus();
    Bar()->GetEdit()->setText(QStringLiteral("4"));
    QTest::keyClick(Bar()->GetEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Status()->m_current_time, 4.0);
}

TEST_F(AnimBar, ChoosingAnAnimationWhileAnotherPlaysStopsItAndResetsSliderAndEdit)
{
    Choose("Walk");
    Bar()->GetEdit()->setText(QStringLiteral("6"));
    Bar()->OnEditKillFocus();
    m_frame->SendCommand(LcOmCmdTarget::eID_ANIM_PLAY);
    QApplication::processEvents();
    ASSERT_EQ(Status()->m_play_state, LcOpAnimationStatus::ePLAY_FORWARD);
    Choose("Pause");
    EXPECT_EQ(Status()->m_play_state, LcOpAnimationStatus::ePLAY_STOPPED);
    EXPECT_EQ(Bar()->GetSlider()->value(), 0);
    EXPECT_EQ(Bar()->GetSliderValue(), 0.0);
    EXPECT_EQ(Bar()->GetEditValue(), 0.0);
    EXPECT_EQ(EditText(), Shown(0.0));
    const unsigned short *name = LcOpCurrentAnimationElement::Get(State())->Get().GetName();
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(name)).toStdString(), "Pause");
    EXPECT_NEAR(Status()->m_animation.GetDuration(), 2.0, 1e-9);
    EXPECT_EQ(Bar()->GetList()->currentText().toStdString(), "Pause");
}

TEST_F(AnimBar, RenamingAnAnimationRebuildsTheListWhileReplacingAViewWithAViewDoesNot)
{
    // A stray entry shows whether the list was rebuilt.
    const auto stray = [this] {
        const QSignalBlocker blocker(Bar()->GetList());
        Bar()->GetList()->addItem(QStringLiteral("stray"));
    };
    stray();
    ASSERT_TRUE(LcOpSavedViewsElement::ReplaceView(State(), Root(), 0, ViewAt("North again", 3)));
    QApplication::processEvents();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Walk", "Inner", "Pause", "stray"}));
    // The same animation under its own name changes nothing either.
    ASSERT_TRUE(LcOpSavedViewsElement::ReplaceView(State(), Root(), 2, Pause("Pause")));
    QApplication::processEvents();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Walk", "Inner", "Pause", "stray"}));
    // A new name does, and so does an undo of it.
    ASSERT_TRUE(LcOpSavedViewsElement::ReplaceView(State(), Root(), 2, Pause("Break")));
    QApplication::processEvents();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Walk", "Inner", "Break"}));
    stray();
    ASSERT_TRUE(Kernel()->Undo());
    QApplication::processEvents();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Walk", "Inner", "Pause"}));
    // A view replaced by an animation is a change of kind.
    stray();
    ASSERT_TRUE(LcOpSavedViewsElement::ReplaceView(State(), Root(), 0, Walk("Run")));
    QApplication::processEvents();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Run", "Inner", "Walk", "Inner", "Pause"}));
}

TEST_F(AnimBar, SliderAndEditFollowTheStatusAsThePlayerMovesIt)
{
    Choose("Walk");
    const struct Case
    {
        double time;
        int slider;
    } cases[] = {{7.5, 75}, {10.0, 100}, {0.0, 0}, {3.333, 33}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        {
            // As the player's timer tick moves it: under the status's lock.
            LcOpAutoLock lock(Status(), State());
            Status()->m_current_time = c.time;
        }
        QApplication::processEvents();
        EXPECT_EQ(Bar()->GetSlider()->value(), c.slider);
        EXPECT_EQ(EditText(), Shown(c.time));
        EXPECT_DOUBLE_EQ(Bar()->GetEditValue(), c.time);
    }
}

TEST_F(AnimBar, AnEmptySliderRangeScrubsToTheStart)
{
    Choose("Walk");
    Bar()->GetEdit()->setText(QStringLiteral("5"));
    Bar()->OnEditKillFocus();
    ASSERT_DOUBLE_EQ(Status()->m_current_time, 5.0);
    QSlider *slider = Bar()->GetSlider();
    {
        const QSignalBlocker blocker(slider);
        slider->setRange(50, 50);
    }
    Bar()->OnHScroll(LcOmAnimBar::kOtherScroll);
    EXPECT_DOUBLE_EQ(Status()->m_current_time, 0.0);
    EXPECT_EQ(EditText(), Shown(0.0));
    EXPECT_NEAR(CurrentPosition()[0], 0.0, 1e-3);
}

TEST_F(AnimBar, AnUndoOfAScrubPutsTheViewBack)
{
    Choose("Walk");
    Bar()->GetEdit()->setText(QStringLiteral("0"));
    Bar()->OnEditKillFocus();
    const LcLPos3f start = CurrentPosition();
    const int depth = Kernel()->GetUndoList().GetNumRecords();
    Bar()->GetSlider()->setValue(80);
    QApplication::processEvents();
    EXPECT_NEAR(CurrentPosition()[0], 16.0, 1e-3);
    EXPECT_EQ(Kernel()->GetUndoList().GetNumRecords(), depth + 1);
    ASSERT_TRUE(Kernel()->Undo());
    QApplication::processEvents();
    EXPECT_LT((CurrentPosition() - start).Length(), 1e-4);
}

} // namespace
