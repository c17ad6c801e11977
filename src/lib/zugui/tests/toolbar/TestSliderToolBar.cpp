// The toolbars with a slider, an edit box and a list among their buttons
// (the animation and section toolbars) when their toolbar resource lacks
// the button a control takes the place of: the creation fails, the control
// that had no place is gone, not kept as a pointer to a deleted widget, and
// the bar is destroyed cleanly.
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <memory>
#include <string>

#include "../frame/FrameTestKit.h"
#include "anim/LcOmAnimBar.h"
#include "section/LcOmSectionBar.h"

namespace
{

using frametest::FrameFixture;

TEST_F(FrameFixture, ASliderToolBarWithoutAControlsButtonFailsAndKeepsNoDeletedControl)
{
    LcOmFrame *frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    LcOpState *state = frame->GetState();
    const struct
    {
        const char *what;
        bool section;
        const char *resource;
        const char *text;
        bool hasEdit;
    } cases[] = {
        // The section toolbar without the edit's button (43136), then
        // without the plane list's (43409).
        {"section, no edit", true, "toolbar_13042",
         "toolbar 13042 16 15 3\nbutton 43138\nbutton 43409\nbutton 43129\nend\n", false},
        {"section, no list", true, "toolbar_13042",
         "toolbar 13042 16 15 3\nbutton 43138\nbutton 43129\nbutton 43136\nend\n", true},
        // The animation toolbar without the edit's button (43324), then
        // without the list's (43325).
        {"animation, no edit", false, "toolbar_13073",
         "toolbar 13073 16 15 3\nbutton 43185\nbutton 43323\nbutton 43325\nend\n", false},
        {"animation, no list", false, "toolbar_13073",
         "toolbar 13073 16 15 3\nbutton 43185\nbutton 43323\nbutton 43324\nend\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.resource, c.text);
        std::unique_ptr<LcOmSliderToolBar> bar;
        int created = 0;
        if (c.section) {
            auto *section = new LcOmSectionBar(frame);
            bar.reset(section);
            created = section->Create(frame, state, 59405);
            EXPECT_EQ(section->GetPlaneList(), nullptr);
        } else {
            auto *anim = new LcOmAnimBar(frame);
            bar.reset(anim);
            created = anim->Create(frame, state, 59410);
            EXPECT_EQ(anim->GetList(), nullptr);
        }
        EXPECT_EQ(created, 0);
        ASSERT_NE(bar->GetSlider(), nullptr);
        // The edit is there exactly when its button was.
        EXPECT_EQ(bar->GetEdit() != nullptr, c.hasEdit);
        if (c.hasEdit) {
            EXPECT_EQ(bar->GetEdit()->parent(), bar.get());
        }
        EXPECT_EQ(bar->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly).size(),
                  qsizetype(c.hasEdit ? 1 : 0));
        bar.reset();
    }
}

} // namespace
