// The current-animation sequence and its factory over a real tool kernel:
// the factory's identity and answers with and without a current animation;
// a sequence copies the animation when made, applies a segment's element
// records once unless restarted, fills the redline element under its own
// owner mark, and leaves the current view to the caller.

#include <gtest/gtest.h>

#include <memory>

#include "AnimKernelFixture.h"
#include "anim/LcOpCurrentAnimSequence.h"
#include "anim/LcOpCurrentAnimSequenceFactory.h"
#include "standard/LcOpRedlineElement.h"
#include "string/LcUWideStringBuffer.h"

using namespace animtest;

namespace
{

using SequenceTest = AnimKernelTest;

std::string Text(const LcUWideStringBuffer &buffer)
{
    return Name(buffer.GetString());
}

// A sequence made by the factory, destroyed by it.
struct Made
{
    Made(LcOpCurrentAnimSequenceFactory *factory, LcOpState *state)
        : m_factory(factory), m_sequence(factory->Create(state))
    {}
    ~Made() { m_factory->Destroy(m_sequence); }
    LcOpCurrentAnimSequenceFactory *m_factory;
    LcOpAnimSequence *m_sequence;
};

} // namespace

TEST_F(SequenceTest, FactoryAnswersByTheCurrentAnimation)
{
    LcOpCurrentAnimSequenceFactory factory;
    EXPECT_EQ(factory.GetType(), LcOpPlugin::ePLUGIN_ANIM_SEQ_FACTORY);
    EXPECT_STREQ(factory.GetName(), "zupcuranim");
    EXPECT_EQ(factory.GetVersion(), 1);
    EXPECT_EQ(factory.GetCapBits(), 0u);
    LcUWideStringBuffer text;
    factory.GetDisplayName(&text);
    EXPECT_EQ(Text(text), "Current Animation");
    factory.GetErrorReason(&text);
    EXPECT_EQ(Text(text), "No animation is currently defined.");

    // No current animation.
    EXPECT_EQ(factory.CanCreate(m_kernel.get()), 0);
    factory.GetShortName(&text, m_kernel.get());
    EXPECT_EQ(Text(text), "???");
    {
        Made made(&factory, m_kernel.get());
        ASSERT_NE(made.m_sequence, nullptr);
        EXPECT_EQ(made.m_sequence->GetSequenceDuration(), 0.0);
    }
    factory.Destroy(nullptr);

    struct Case
    {
        const char *what;
        LcOpAnimView *anim;
        int can;
        double duration;
    } cases[] = {
        {"empty", Anim({}), 0, 0.0},
        {"one cut only", Anim({Cut("c", 2.0)}), 1, 0.0},
        {"two views 3 apart", Anim({View("a", 0, 0, 0), View("b", 3, 0, 0)}), 1, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetName(c.anim, c.what);
        SetCurrentAnimation(c.anim);
        EXPECT_EQ(factory.CanCreate(m_kernel.get()), c.can);
        factory.GetShortName(&text, m_kernel.get());
        EXPECT_EQ(Text(text), c.what);
        // The current view carries the default speed of 1.
        m_kernel->GetCurrentView();
        {
            LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_CURRENT_VIEW);
            LcOpCurrentViewElement::Edit(m_kernel.get(), lock)->Edit()->EditViewPoint()->SetLinearSpeed(1.0);
        }
        Made made(&factory, m_kernel.get());
        ASSERT_NE(made.m_sequence, nullptr);
        EXPECT_NEAR(made.m_sequence->GetSequenceDuration(), c.duration, 1e-12);
    }
}

TEST_F(SequenceTest, ViewsApplyTheirMomentAndLeaveTheCurrentViewAlone)
{
    // a (redline) held for a second by a cut, then b travels to c in one
    // second at 5 units per second; records of the element at a and b.
    LcOpView *a = RecordedView("a", 0, 1);
    a->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0, 0), LcLPos2f(1, 1)));
    LcOpView *b = RecordedView("b", 5, 2);
    LcOpView *c = View("c", 10, 0, 0);
    c->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0, 1), LcLPos2f(1, 0)));
    SetCurrentAnimation(Anim({a, Cut("hold", 1.0), b, c}));
    LcOpCurrentAnimSequence sequence(m_kernel.get());
    // Later edits of the current animation do not reach the sequence.
    SetCurrentAnimation(Anim({View("z", 0, 0, 0)}));
    ASSERT_NEAR(sequence.GetSequenceDuration(), 2.0, 1e-12);
    MoveTo(-3.0, 0);

    const unsigned short *owner = reinterpret_cast<const unsigned short *>(u"LcOpCurrentAnimSequence");
    struct Step
    {
        double t;
        int restart;
        unsigned char set_before; // 0: leave the element
        int serial;               // after the call
        double x;
        int redlines;
    } steps[] = {
        {0.0, 0, 9, 1, 0.0, 1},  // a's moment, held by the cut with its redline
        {0.5, 0, 9, 9, 0.0, 1},  // the same segment: records not again
        {0.6, 1, 0, 9, 0.0, 1},  // restarting: this call still does not...
        {0.7, 0, 0, 1, 0.0, 1},  // ...but the next one applies them again
        {1.5, 0, 0, 2, 7.5, 0},  // b's segment: travelling, no redlines
        {2.0, 0, 0, 2, 10.0, 1}, // the end: c whole
    };
    m_kernel->ClearUndo();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.t);
        if (s.set_before)
            SetSerial(s.set_before);
        LcOpAnonView view = sequence.GetSequenceView(m_kernel.get(), s.t, s.restart);
        EXPECT_NEAR(view.GetViewPoint().GetPosition()[0], s.x, 1e-9);
        EXPECT_EQ(Serial(), s.serial);
        ASSERT_NE(Redlines(), nullptr);
        EXPECT_TRUE(Redlines()->m_text.Equal(owner));
        EXPECT_EQ(Redlines()->m_value, 1);
        EXPECT_EQ(Redlines()->m_redlines.Size(), s.redlines);
        EXPECT_EQ(CurrentX(), -3.0) << "the caller renders the view itself";
    }
    // Showing a frame's redlines is no step of the user's to undo.
    LcUWideStringBuffer next;
    EXPECT_FALSE(m_kernel->GetNextUndo(&next) && next.Equal(LcOpRedlineElement::GetClassUserName()));
}
