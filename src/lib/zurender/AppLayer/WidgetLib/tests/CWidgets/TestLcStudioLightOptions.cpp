// The studio light options over a real kit light studio: the three studio
// modes and the order in which each tells the parent, the shadow modes and
// the resolution buttons they leave on, the fixed switch, the resolution
// buttons, and a studio that goes.
#include "WidgetLibTestSupport.h"

#include "Api/LcWidget.h"
#include "CWidgets/LcStudioLightOptions.h"
#include "PrintUtils/LfNotifyText.h"

#include "sn_api.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
using Options = LcStudioLightOptions;

// A parent that records in order the studio changes ("9:" and the flags)
// and the change notices ("4") its dialog sends.
class OptionsParent : public RecordingWnd
{
public:
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "9:%x%s", flags, entity == expected ? "" : "?");
        log.push_back(text);
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned) override
    {
        log.push_back("4");
        return 0;
    }
    std::string Take()
    {
        std::string out;
        for (const std::string &line : log)
            out += (out.empty() ? "" : " ") + line;
        log.clear();
        return out;
    }
    _LtEntity *expected = nullptr;
    std::vector<std::string> log;
};

// The widget record of type 61.
struct OptionsWidget : LcWidget
{
    OptionsWidget() : LcWidget(Options::kWidgetType) {}
};

class StudioLightOptions : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        studio = LiEntityCreateLightStudio("studio");
        ASSERT_NE(studio, nullptr);
        parent.expected = studio;
        widget = std::make_unique<OptionsWidget>();
        ASSERT_EQ(widget->Create(&parent, "Studio Options", 0), 0u);
        dialog = dynamic_cast<Options *>(widget->GetWindow());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        widget.reset();
        LiEntityDestroy(studio);
        WidgetLibTest::TearDown();
    }
    // The framework's kit has no studio interface, whose copy of the
    // studio's settings a write then fails to update: the write's own value
    // is kept, which is what is read back.
    void SetFlags(unsigned flags)
    {
        const LtData d = RlDataNat32(flags, LtTypeBitfield);
        LiEntitySetVariable(studio, Options::kFlagsVariable, &d);
        ASSERT_EQ(Flags(), flags);
    }
    unsigned Flags() const
    {
        LtData d{};
        return LiEntityGetVariable(studio, Options::kFlagsVariable, &d) == 0 ? d.value.n32 : 0xFFFFFFFF;
    }
    void Show()
    {
        dialog->LFM_SetActive(1, 0);
        dialog->LFM_SetEntity(studio, 1);
        parent.log.clear();
    }
    template <typename T>
    T *Control(unsigned id)
    {
        return static_cast<T *>(LfControl(dialog, id));
    }
    _LtEntity *studio = nullptr;
    OptionsParent parent;
    std::unique_ptr<OptionsWidget> widget;
    Options *dialog = nullptr;
};
} // namespace

// Mode 0 tells of the change before the studio's; modes 1 and 2 the
// other way; the mode shown already rewrites the flags and tells nothing.
TEST_F(StudioLightOptions, TheStudioModesWriteTheirBitsAndTellInTheirOrder)
{
    const struct
    {
        const char *what;
        unsigned before;
        unsigned control;
        unsigned after;
        int shown;
        const char *messages;
    } cases[] = {
        {"mode 0 from 2", 0x42, Options::kStudioMode0, 0x40, 0, "4 9:400"},
        {"mode 1 from 0", 0x40, Options::kStudioMode1, 0x41, 1, "9:400 4"},
        {"mode 2 from 1", 0x41, Options::kStudioMode2, 0x42, 2, "9:400 4"},
        {"mode 2 again: written, nothing told", 0x42, Options::kStudioMode2, 0x42, 2, ""},
        {"mode 0 again", 0x40, Options::kStudioMode0, 0x40, 0, ""},
    };
    for (const auto &c : cases) {
        SetFlags(c.before);
        Show();
        Control<QRadioButton>(c.control)->click();
        EXPECT_EQ(Flags(), c.after) << c.what;
        EXPECT_EQ(dialog->GetShownMode(), c.shown) << c.what;
        EXPECT_EQ(parent.Take(), c.messages) << c.what;
    }
}

TEST_F(StudioLightOptions, ShadowMode80TurnsTheResolutionButtonsOff)
{
    const struct
    {
        unsigned flags;
        unsigned radio;
        bool resolution;
    } cases[] = {{0x82, Options::kShadow80, false},
                 {0x42, Options::kShadow40, true},
                 {0x02, Options::kShadowNone, true}};
    for (const auto &c : cases) {
        SetFlags(c.flags);
        Show();
        for (unsigned id :
             {unsigned(Options::kShadow80), unsigned(Options::kShadow40), unsigned(Options::kShadowNone)})
            EXPECT_EQ(Control<QRadioButton>(id)->isChecked(), id == c.radio)
                << std::hex << c.flags << " " << id;
        for (unsigned id : {unsigned(Options::kRes256), unsigned(Options::kRes512),
                            unsigned(Options::kRes1024), unsigned(Options::kResolutionGroup)})
            EXPECT_EQ(LfControl(dialog, id)->isEnabled(), c.resolution) << std::hex << c.flags << " " << id;
    }
    // Choosing 0x80 turns them off at once and tells the studio's change
    // first.
    SetFlags(0x42);
    Show();
    Control<QRadioButton>(Options::kShadow80)->click();
    EXPECT_EQ(Flags(), 0x82u);
    EXPECT_FALSE(Control<QPushButton>(Options::kRes512)->isEnabled());
    EXPECT_EQ(parent.Take(), "9:400 4");
}

TEST_F(StudioLightOptions, TheFixedSwitchAndTheResolutionButtons)
{
    SetFlags(0x02);
    Show();
    Control<QCheckBox>(Options::kFixed)->click();
    EXPECT_EQ(Flags(), 0x12u);
    EXPECT_EQ(parent.Take(), "9:420");
    Control<QCheckBox>(Options::kFixed)->click();
    EXPECT_EQ(Flags(), 0x02u);
    EXPECT_EQ(parent.Take(), "9:420");
    Control<QPushButton>(Options::kRes1024)->click();
    EXPECT_EQ(Flags(), 0x06u);
    LtData res{};
    ASSERT_EQ(LiEntityGetVariable(studio, Options::kResolutionVariable, &res), 0u);
    EXPECT_EQ(res.value.n32, 1024u);
    EXPECT_TRUE(Control<QPushButton>(Options::kRes1024)->isChecked());
    EXPECT_FALSE(Control<QPushButton>(Options::kRes256)->isChecked());
    // The resolution tells of the change first.
    EXPECT_EQ(parent.Take(), "4 9:400");
}

TEST_F(StudioLightOptions, WithoutAStudioTheDialogIsOff)
{
    dialog->LFM_SetActive(1, 1);
    EXPECT_FALSE(dialog->isEnabled());
    Show();
    EXPECT_TRUE(dialog->isEnabled());
    dialog->LFM_RemoveEntity(nullptr, studio);
    EXPECT_EQ(dialog->GetStudio(), nullptr);
    EXPECT_FALSE(dialog->isEnabled());
    // A click now writes nothing and tells nothing.
    Control<QRadioButton>(Options::kStudioMode1)->click();
    EXPECT_EQ(parent.Take(), "");
}
