// The light studio editor over a real kit light studio: the scale shown
// and written (0 shown as 1.0, text that is no number, thumb drags), which
// controls the shadow mode leaves on, what each command writes into the
// studio's flags and what it tells the parent, and studios coming and
// going.
#include "WidgetLibTestSupport.h"

#include "CWidgets/LcLightStudioEditor.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Widgets/LcWidgetLightStudioEditorBasic.h"

#include "sn_api.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
using Editor = LcLightStudioEditor;

// A parent that records, in order, the studio changes (0xC0009, as "9" and
// the flags in hex) and the change notices (0xC0004, as "4" and the flag)
// its dialog sends.
class StudioParent : public RecordingWnd
{
public:
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "9:%x%s", flags, entity == expected ? "" : "?");
        log.push_back(text);
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        log.push_back("4:" + std::to_string(flags));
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

class LightStudioEditor : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        studio = LiEntityCreateLightStudio("studio");
        ASSERT_NE(studio, nullptr);
        parent.expected = studio;
        widget = std::make_unique<LcWidgetLightStudioEditorBasic>();
        ASSERT_EQ(widget->Create(&parent, "Light Studio", 0), 0u);
        editor = dynamic_cast<Editor *>(widget->GetWindow());
        ASSERT_NE(editor, nullptr);
        widget->ExposeShadowResolutionControl(1);
        widget->ExposeFixedStudioControl(1);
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
        LiEntitySetVariable(studio, Editor::kFlagsVariable, &d);
        ASSERT_EQ(Flags(), flags);
    }
    unsigned Flags() const
    {
        LtData d{};
        return LiEntityGetVariable(studio, Editor::kFlagsVariable, &d) == 0 ? d.value.n32 : 0xFFFFFFFF;
    }
    void SetScale(double scale)
    {
        const LtData d = RlDataReal(scale);
        LiEntitySetVariable(studio, Editor::kScaleVariable, &d);
        ASSERT_EQ(Scale(), scale);
    }
    double Scale() const
    {
        LtData d{};
        return LiEntityGetVariable(studio, Editor::kScaleVariable, &d) == 0 ? d.value.d : -1;
    }
    void Show()
    {
        editor->LFM_SetActive(1, 0);
        editor->LFM_SetEntity(studio, 1);
        parent.log.clear();
    }
    template <typename T>
    T *Control(unsigned id)
    {
        return static_cast<T *>(LfControl(editor, id));
    }
    _LtEntity *studio = nullptr;
    StudioParent parent;
    std::unique_ptr<LcWidgetLightStudioEditorBasic> widget;
    Editor *editor = nullptr;
};
} // namespace

TEST_F(LightStudioEditor, AScaleOfZeroIsShownAndWrittenAsOne)
{
    SetScale(0);
    Show();
    EXPECT_EQ(Control<QLineEdit>(Editor::kIntensity)->text(), "1");
    EXPECT_EQ(Scale(), 1.0);
    SetScale(2.5);
    editor->Refresh();
    EXPECT_EQ(Control<QLineEdit>(Editor::kIntensity)->text(), "2.5");
}

TEST_F(LightStudioEditor, TheShadowModeLeavesTheResolutionControlsOnOrOff)
{
    const struct
    {
        unsigned flags;
        const char *radio;
        bool resolution;
    } cases[] = {
        {0x80, "mode 2", false},
        {0x40, "mode 1", true},
        {0x00, "mode 4", true},
        // The fixed bit leaves the mode.
        {0x10, "mode 4", true},
        // A studio not used: no mode, nothing of the resolution.
        {0x01, "none", false},
    };
    for (const auto &c : cases) {
        SetFlags(c.flags);
        Show();
        const bool m1 = Control<QRadioButton>(Editor::kMode1)->isChecked();
        const bool m2 = Control<QRadioButton>(Editor::kMode2)->isChecked();
        const bool m4 = Control<QRadioButton>(Editor::kMode4)->isChecked();
        const std::string radio = m1 ? "mode 1" : m2 ? "mode 2" : m4 ? "mode 4" : "none";
        EXPECT_EQ(radio, c.radio) << std::hex << c.flags;
        EXPECT_EQ(Control<QCheckBox>(Editor::kUsed)->isChecked(), !(c.flags & 1)) << c.flags;
        for (unsigned id : {unsigned(Editor::kRes256), unsigned(Editor::kRes512), unsigned(Editor::kRes1024),
                            unsigned(Editor::kResolutionGroup)})
            EXPECT_EQ(LfControl(editor, id)->isEnabled(), c.resolution) << std::hex << c.flags << " " << id;
    }
}

TEST_F(LightStudioEditor, TypedTextIsClampedAndTextThatIsNoNumberWritesTheLeast)
{
    Show();
    const struct
    {
        const char *typed;
        double written;
    } cases[] = {{"abc", 0.02}, {"0.01", 0.02}, {"-5", 0.02}, {"3.25", 3.25}, {"1e30", 1e20}, {"", 0.02}};
    for (const auto &c : cases) {
        parent.log.clear();
        QLineEdit *box = Control<QLineEdit>(Editor::kIntensity);
        box->setText(QString::fromLatin1(c.typed));
        emit box->textEdited(box->text());
        EXPECT_EQ(Scale(), c.written) << c.typed;
        // What the user typed stays in the box.
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(parent.Take(), "9:400 4:0") << c.typed;
    }
}

TEST_F(LightStudioEditor, AThumbDragMovesTheScaleByStepsAndNeverBelowTheLeast)
{
    SetScale(0.5);
    Show();
    LcThumbEdit *thumb = Control<LcThumbEdit>(Editor::kThumb);
    auto report = [&](unsigned message, int x, double step) {
        LtThumbReport record{x, 0, LtData{}};
        if (message == LcThumbEdit::kButtonDown) {
            record.step.type = 4;
            record.step.value.d = step;
        }
        editor->LFM_GenUserMsg(LcThumbEdit::kMouseReport, reinterpret_cast<void *>(uintptr_t(message)), thumb,
                               &record);
    };
    report(LcThumbEdit::kButtonDown, 100, 0.1);
    report(LcThumbEdit::kMouseMove, 102, 0);
    EXPECT_DOUBLE_EQ(Scale(), 0.7);
    // While the drag moves the notice says so.
    EXPECT_EQ(parent.Take(), "9:400 4:1");
    // Down by 6 steps: 0.7 - 0.6 = 0.1 stays above the least.
    report(LcThumbEdit::kMouseMove, 96, 0);
    EXPECT_NEAR(Scale(), 0.1, 1e-12);
    // Another 2 steps would give -0.1: the step is dropped.
    parent.log.clear();
    report(LcThumbEdit::kMouseMove, 94, 0);
    EXPECT_NEAR(Scale(), 0.1, 1e-12);
    EXPECT_EQ(parent.Take(), "");
    report(LcThumbEdit::kButtonUp, 95, 0);
    EXPECT_NEAR(Scale(), 0.2, 1e-12);
    EXPECT_EQ(parent.Take(), "9:400 4:0");
    // After the drag a move changes nothing.
    report(LcThumbEdit::kMouseMove, 200, 0);
    EXPECT_NEAR(Scale(), 0.2, 1e-12);
}

TEST_F(LightStudioEditor, CommandsWriteTheFlagsAndTellTheParent)
{
    const struct
    {
        const char *what;
        unsigned before;
        unsigned control;
        unsigned after;
        const char *messages;
    } cases[] = {
        {"mode 1", 0x02, Editor::kMode1, 0x42, "4:0"},
        {"mode 2 from 1", 0x42, Editor::kMode2, 0x82, "4:0"},
        {"mode 4 from 2", 0x82, Editor::kMode4, 0x02, "4:0"},
        {"the same mode", 0x42, Editor::kMode1, 0x42, ""},
        {"used off", 0x42, Editor::kUsed, 0x41, "4:0"},
        {"used on", 0x41, Editor::kUsed, 0x40, "4:0"},
        {"fixed on", 0x02, Editor::kFixed, 0x12, "9:420"},
        {"fixed off", 0x12, Editor::kFixed, 0x02, "9:420"},
        {"resolution 512", 0x02, Editor::kRes512, 0x06, "9:400 4:0"},
    };
    for (const auto &c : cases) {
        SetFlags(c.before);
        Show();
        auto *button = static_cast<QAbstractButton *>(LfControl(editor, c.control));
        ASSERT_NE(button, nullptr) << c.what;
        button->click();
        EXPECT_EQ(Flags(), c.after) << c.what;
        EXPECT_EQ(parent.Take(), c.messages) << c.what;
    }
    LtData res{};
    ASSERT_EQ(LiEntityGetVariable(studio, Editor::kResolutionVariable, &res), 0u);
    EXPECT_EQ(res.value.n32, 512u);
    EXPECT_TRUE(Control<QPushButton>(Editor::kRes512)->isChecked());
    EXPECT_FALSE(Control<QPushButton>(Editor::kRes256)->isChecked());
}

TEST_F(LightStudioEditor, WithoutAStudioOrAfterItsRemovalEverythingIsOff)
{
    editor->LFM_SetActive(1, 1);
    EXPECT_FALSE(editor->isEnabled());
    // Not a studio: not taken.
    _LtEntity *directory = LiEntityCreateDirectory("not a studio", reinterpret_cast<_LtEntityMask *>(5));
    editor->LFM_SetEntity(directory, 1);
    EXPECT_EQ(editor->GetStudio(), nullptr);
    Show();
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(Editor::kIntensity)->isEnabled());
    editor->LFM_RemoveEntity(nullptr, studio);
    EXPECT_EQ(editor->GetStudio(), nullptr);
    EXPECT_FALSE(editor->isEnabled());
    // A studio exchanged in through a studio variable is taken.
    editor->LFM_ExchangeEntity(nullptr, studio, 0x60C400);
    EXPECT_EQ(editor->GetStudio(), nullptr) << "no variable remembered yet";
    editor->LFM_SetEntity(studio, 1);
    _LtEntity *other = LiEntityCreateLightStudio("other");
    editor->LFM_ExchangeEntity(studio, other, 0x123);
    EXPECT_EQ(editor->GetStudio(), studio) << "not a studio variable";
    editor->LFM_ExchangeEntity(studio, other, 0x60C400);
    EXPECT_EQ(editor->GetStudio(), other);
    editor->LFM_RemoveEntity(nullptr, other);
    LiEntityDestroy(other);
    LiEntityDestroy(directory);
}
