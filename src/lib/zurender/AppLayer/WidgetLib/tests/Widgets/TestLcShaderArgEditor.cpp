#include "lishader.h"

// The shader argument editor over kit shaders: made by widget type 67 on
// an entity, which control each argument gets and where, levels, the
// argument mode, Tab among the boxes, refresh on a kit change, and a
// read-only editor.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdr3DEdit.h"
#include "SubWidgets/LcShdrBitfieldEdit.h"
#include "SubWidgets/LcShdrBoolEdit.h"
#include "SubWidgets/LcShdrColEdit.h"
#include "SubWidgets/LcShdrEnumEdit.h"
#include "SubWidgets/LcShdrPointerEdit.h"
#include "SubWidgets/LcShdrShdrEdit.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrStrEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "Widgets/LcShaderArgEditor.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetShaderArgEditor.h"
#include "sn_shidx.h"

#include <QApplication>
#include <QTest>
#include <set>

namespace
{
using F = ShaderArgFixture;
constexpr unsigned kSpot = 93, kSpotLocation = 96, kDecal = 3287, kSun = 989, kShadowAcceleration = 1759;

// Answers the calls that would otherwise need a person at a dialog, and counts the colour
// requests, so a test can tell whether a click got as far as the chooser.
class ColourHost : public RecordingCallBack
{
public:
    // The offered colour comes back unchanged with a return of 0, so opening the chooser brings in
    // no new colour of its own.
    unsigned SelectColour(void *, const double in[3], double out[3]) override
    {
        ++opened;
        for (int i = 0; i < 3; ++i)
            out[i] = in[i];
        return 0;
    }
    // Only a call with both point and callback null is answered 0; any other gets 2, and the point
    // is left unwritten.
    int Pick3DPoint(QWidget *, double *point, PickCallback callback) override
    {
        return !point && !callback ? 0 : 2;
    }
    // Nothing resets this within a test, so a later expectation counts all openings since the
    // fixture was built.
    int opened = 0;
};

// The shader editor above: it also records the entity-changed and preview
// notices.
class EditorParent : public ReportingParent
{
public:
    // The entity goes in the first parameter and the flags in the second, the order in which the
    // tests read p0 and p1.
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        messages.push_back({0xC0009, reinterpret_cast<uintptr_t>(entity), flags, {}});
        return 0;
    }
    // There is no entity here, so the flags take the first parameter and the second is 0.
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        messages.push_back({0xC0004, flags, 0, {}});
        return 0;
    }
};

class ArgumentEditor : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the handler is in place before any test opens an
        // editor.
        WidgetLibTest::SetUp();
        LfApp()->SetCallBackHandler(&host);
        parent.resize(400, 600);
        // The parent must be visible for its child controls to take keyboard focus, which the Tab
        // test depends on.
        parent.show();
    }
    void TearDown() override
    {
        // Destroying here rather than in the test body keeps each shader alive for as long as the
        // test uses its editor, even when an assertion ends the test early.
        for (_LtEntity *e : made)
            LiEntityDestroy(e);
        WidgetLibTest::TearDown();
    }
    _LtEntity *Shader(unsigned index)
    {
        _LtEntity *e = F::Make(index);
        // A failure is reported but does not stop the test, since the fatal macros need a function
        // returning void. A null entity is returned as it is and kept out of the list, so the
        // tear-down only gets real ones.
        EXPECT_NE(e, nullptr) << index;
        if (e)
            made.push_back(e);
        return e;
    }
    // An editor of type 67 made by number, showing shader.
    LcShaderArgEditor *Open(LcWidgetShaderArgEditor &widget, _LtEntity *shader)
    {
        // Failures here are non-fatal for the same reason, so a caller has to check the returned
        // pointer before using it.
        EXPECT_EQ(widget.Create(&parent, "", 0), 0u);
        auto *editor = dynamic_cast<LcShaderArgEditor *>(widget.GetWindow());
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        editor->resize(400, 600);
        editor->LFM_SetEntity(shader, 1);
        return editor;
    }
    // Asks the kit directly, without the editor, so the result can serve as an independent
    // measure. One query gives the array of argument numbers, a second gives the level of each;
    // the result has one level per argument in the kit's order, and duplicates stay.
    static std::vector<unsigned> Levels(_LtEntity *shader)
    {
        LtData list{};
        LfShaderArgGet(shader, 0, 0x170027, list);
        std::vector<unsigned> levels;
        const auto *n = static_cast<const uint16_t *>(list.value.arr.elements);
        // A null element pointer ends the loop at once and gives an empty result, whatever the
        // count says.
        for (uint32_t i = 0; n && i < list.value.arr.count; ++i) {
            LtData level{};
            LfShaderArgGet(shader, n[i], 0x170004, level);
            levels.push_back(level.value.n32);
        }
        return levels;
    }

    // Declared ahead of parent, so it is destroyed after it: the windows under parent go while the
    // host object still exists.
    ColourHost host;
    RecordingPrompter prompter;
    EditorParent parent;
    // Whatever is pushed here is destroyed in TearDown, so a test must not destroy it as well.
    std::vector<_LtEntity *> made;
};
} // namespace

// Pins the choice as a plain function of hint and bounds, with no widget or shader involved.
TEST(NumericControlChoice, HintsAndBoundsPickSliderOrThumb)
{
    struct Case
    {
        unsigned hint;
        bool bounded, hasLow, hasHigh;
        double low, high;
        LtNumericControl expected;
    };
    using N = LtNumericControl;
    // With hint 0 a slider needs both limits, each no further from zero than 50000. So
    // -50000..50000 is a slider although it spans 100000, while 0..50001 and -50001..0 are thumbs,
    // as is a range with one end open. Hint 2 gives a thumb even for 0..1; hints 1 and 7 give a
    // slider, hint 1 even without bounds or up to 50001.
    const Case cases[] = {
        {0, true, true, true, -50000, 50000, N::Slider}, {0, true, true, true, 0, 50001, N::Thumb},
        {0, true, true, true, -50001, 0, N::Thumb},      {0, true, true, false, 0, 1e20, N::Thumb},
        {0, true, false, true, -1e20, 1, N::Thumb},      {0, false, false, false, -1e20, 1e20, N::Thumb},
        {2, true, true, true, 0, 1, N::Thumb},           {1, false, false, false, -1e20, 1e20, N::Slider},
        {1, true, true, true, 0, 50001, N::Slider},      {7, true, true, true, 0, 1, N::Slider},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LfChooseNumericControl(c.hint, c.bounded, c.hasLow, c.hasHigh, c.low, c.high), c.expected)
            << c.hint << " " << c.low << ".." << c.high;
}

TEST_F(ArgumentEditor, TypeSixtySevenMadeByNumberShowsOneControlPerArgumentKind)
{
    _LtEntity *granite = Shader(F::kGranite);
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, granite);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), &parent);
    // Granite: a scale, a type, four colours, a detail, a seed, and more.
    EXPECT_EQ(editor->Colours().size(), 4u);
    EXPECT_EQ(editor->Choices().size(), 1u);
    // Slider and thumb counts are added because either may serve a numeric argument, depending on
    // its hint and bounds.
    EXPECT_GE(editor->Sliders().size() + editor->Thumbs().size(), 3u);
    const std::vector<uint16_t> &shown = editor->Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), F::kGraniteScale);
    // Rows one under the other, one row height apart.
    const int row = editor->RowHeight();
    EXPECT_GT(row, 0);
    // The offset above the first row; row positions are measured from here, not from zero.
    const int top = LfApp()->GetMetrics(1);
    std::set<int> tops;
    for (LcShdrColEdit *c : editor->Colours())
        tops.insert(c->geometry().top());
    // A remainder of 0 means the swatch sits on a whole row. Other kinds of control may lie
    // between swatches, so the gaps need not be exactly one row.
    for (int t : tops)
        EXPECT_EQ((t - top) % row, 0) << t;
    // This holds because each granite argument takes a single row; a vector argument would add
    // two.
    EXPECT_EQ(editor->ContentHeight(), top + static_cast<int>(shown.size()) * row);
    // Each row's window carries its argument's help.
    const char *help = LfGetShaderHelpString(static_cast<unsigned short>(F::kGraniteColour));
    ASSERT_NE(help, nullptr);
    bool found = false;
    // Caption and tooltip must match on the same swatch, so help attached to the wrong row does
    // not pass.
    for (LcShdrColEdit *c : editor->Colours())
        found |= c->GetLabel()->GetCaption().toStdString() == LiShaderIndexGetString(F::kGraniteColour) &&
                 c->toolTip() == QString::fromUtf8(help);
    EXPECT_TRUE(found) << help;
}

TEST_F(ArgumentEditor, EachArgumentKindGetsItsControlAndVectorsTakeTwoRows)
{
    struct Case
    {
        unsigned shader;
        size_t colours, vectors, booleans, bitFields, strings, pointers;
    };
    // Wood: a colour, vectors and points; the spot light: points, a colour,
    // flags; the image shader: a file name; the sun: its time and sky type.
    for (unsigned index : {unsigned(F::kWood), kSpot, 1630u, kSun}) {
        _LtEntity *shader = Shader(index);
        LcWidgetShaderArgEditor widget;
        LcShaderArgEditor *editor = Open(widget, shader);
        ASSERT_NE(editor, nullptr);
        const int row = editor->RowHeight();
        // The rows are counted again from the control lists and compared with the height the
        // editor reports.
        int rows = 0;
        rows += static_cast<int>(
            editor->Colours().size() + editor->Sliders().size() + editor->Thumbs().size() +
            editor->Booleans().size() + editor->Choices().size() + editor->Strings().size() +
            editor->BitFields().size() + editor->Pointers().size() + editor->SubShaders().size());
        // Three single-row controls and two vectors, for example, make 3 + 2 * 2 = 7 rows. A row
        // whose control is in none of these lists would make the height too large and fail the
        // check.
        rows += 2 * static_cast<int>(editor->Vectors().size());
        EXPECT_EQ(editor->ContentHeight(), LfApp()->GetMetrics(1) + rows * row) << index;
        if (index == kSpot) {
            EXPECT_GE(editor->Vectors().size(), 2u);
            EXPECT_GE(editor->BitFields().size(), 1u);
            EXPECT_GE(editor->Booleans().size(), 1u);
        }
        if (index == 1630) {
            EXPECT_EQ(editor->Strings().size(), 1u);
            EXPECT_TRUE(editor->Pointers().empty()) << "an image pointer is no time or sky";
        }
        if (index == kSun) {
            EXPECT_EQ(editor->Pointers().size(), 2u);
        }
        // A vector's boxes are on the row under its caption.
        for (LcShdr3DEdit *v : editor->Vectors())
            EXPECT_EQ(v->Box(0)->geometry().top(), v->geometry().top() + row);
    }
}

TEST_F(ArgumentEditor, TheLevelLimitsTheArgumentsShown)
{
    _LtEntity *spot = Shader(kSpot);
    // Read before the editor is opened, and from the kit, so the upper bound below does not rest
    // on the editor's own filtering.
    const std::vector<unsigned> levels = Levels(spot);
    ASSERT_FALSE(levels.empty());
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, spot);
    ASSERT_NE(editor, nullptr);
    for (unsigned level : {0u, 1u, 2u, 3u}) {
        // The level travels as the pointer value itself, not as an address to read from. The list
        // is expected to be filtered when the call returns, with no separate rebuild.
        editor->LFM_ModifyControl(LcShaderArgEditor::kLevelControl,
                                  reinterpret_cast<void *>(uintptr_t{level}), 0);
        EXPECT_EQ(editor->Level(), level);
        for (uint16_t argument : editor->Shown()) {
            LtData l{};
            LfShaderArgGet(spot, argument, 0x170004, l);
            EXPECT_LE(l.value.n32, level) << argument;
        }
        // Kit levels 0, 1, 1 and 3 would allow at most three arguments at level 1. It is an upper
        // limit only, as the editor may show fewer than the kit lists.
        const size_t within = static_cast<size_t>(
            std::count_if(levels.begin(), levels.end(), [level](unsigned l) { return l <= level; }));
        EXPECT_LE(editor->Shown().size(), within) << level;
    }
    // Level 3 shows them all; a control value above 3 is level 3 too.
    editor->LFM_ModifyControl(LcShaderArgEditor::kLevelControl, reinterpret_cast<void *>(uintptr_t{9}), 0);
    EXPECT_EQ(editor->Level(), 3u);
}

TEST_F(ArgumentEditor, TheArgumentModeAddsSubShaderRows)
{
    _LtEntity *decal = Shader(kDecal);
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, decal);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->SubShaders().empty()) << "mode 0";
    // The mode is set on the wrapper, yet the editor's own list must have changed by the time the
    // call returns.
    ASSERT_EQ(widget.SetShaderArgMode(2), 0u);
    const size_t mode2 = editor->SubShaders().size();
    EXPECT_GE(mode2, 8u) << "the decal's colour, reflectance and other shaders";
    // The clearing of a rebuild brackets the sub-shader rows going.
    parent.messages.clear();
    ASSERT_EQ(widget.SetShaderArgMode(0), 0u);
    EXPECT_TRUE(editor->SubShaders().empty());
}

TEST_F(ArgumentEditor, TabWrapsAmongTheBoxesByTheirIds)
{
    _LtEntity *granite = Shader(F::kGranite);
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, granite);
    ASSERT_NE(editor, nullptr);
    // Qt reports a focus widget only for the active window, so the parent is made active before
    // any key is sent.
    parent.activateWindow();
    QApplication::setActiveWindow(&parent);
    std::vector<LcEdit *> boxes;
    for (LcShdrSliderEdit *s : editor->Sliders())
        boxes.push_back(s->GetValueBox());
    for (LcShdrThumbEdit *t : editor->Thumbs())
        boxes.push_back(t->GetValueBox());
    // The name is one leading character followed by the control id, so the first character is
    // dropped and the rest compared as a number. Compared as text, 10 would come before 9 and the
    // expected first and last boxes would be wrong.
    std::sort(boxes.begin(), boxes.end(), [](LcEdit *a, LcEdit *b) {
        return a->objectName().mid(1).toUInt() < b->objectName().mid(1).toUInt();
    });
    // Wrapping needs two boxes, and so does the index of the last but one further down.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_GE(boxes.front()->objectName().mid(1).toUInt(), LcShaderArgEditor::kFirstControlId);
    // Tab from the last goes to the first; Shift+Tab from the first to the
    // last.
    boxes.back()->setFocus();
    QTest::keyClick(boxes.back(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), boxes.front());
    QTest::keyClick(boxes.front(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), boxes.back());
    // A step back from the last box does not wrap; with exactly two boxes it lands on the first.
    QTest::keyClick(boxes.back(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), boxes[boxes.size() - 2]);
}

TEST_F(ArgumentEditor, AKitChangeShowsTheValuesAgainWithoutRebuilding)
{
    _LtEntity *granite = Shader(F::kGranite);
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, granite);
    ASSERT_NE(editor, nullptr);
    LcShdrColEdit *first = editor->Colours().front();
    LtData colour{};
    colour.type = 7;
    colour.value.v[0] = 1;
    // Bit 2 of the result is taken as failure; other bits do not fail the test.
    ASSERT_EQ(LfShaderArgSet(granite, F::kGraniteColour, colour) & 2, 0u);
    editor->LFM_EntityChanged(granite, 0x20);
    EXPECT_EQ(editor->Colours().front(), first) << "not rebuilt";
    // The first colour component is in the low byte, so 1.0 reads as 0xFF.
    EXPECT_EQ(first->GetColour() & 0xFF, 0xFFu);
    // A change without the value flags is not acted on.
    colour.value.v[0] = 0;
    ASSERT_EQ(LfShaderArgSet(granite, F::kGraniteColour, colour) & 2, 0u);
    editor->LFM_EntityChanged(granite, 0x1);
    // The kit already holds 0 here, so 0xFF shows that the control kept its earlier value.
    EXPECT_EQ(first->GetColour() & 0xFF, 0xFFu);
    // A null entity with flag 128 also causes a refresh, and the 0 stored earlier now appears.
    editor->LFM_EntityChanged(nullptr, 128);
    EXPECT_EQ(first->GetColour() & 0xFF, 0u);
}

TEST_F(ArgumentEditor, AChangeMadeInAControlIsToldToTheParent)
{
    _LtEntity *layout = Shader(F::kStLayout);
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, layout);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->Booleans().empty());
    // Drops the notices from opening the editor, so the counts below belong to the click alone.
    parent.messages.clear();
    QTest::mouseClick(editor->Booleans().front(), Qt::LeftButton);
    const auto changed = parent.Of(0xC0009);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].p0, reinterpret_cast<uintptr_t>(layout));
    EXPECT_EQ(changed[0].p1, 0x20u);
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
}

TEST_F(ArgumentEditor, AReadOnlyEditorDisablesEveryControlAndSwatchClicksDoNothing)
{
    _LtEntity *granite = Shader(F::kGranite);
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, granite);
    ASSERT_NE(editor, nullptr);
    // A null value stands for 0 and turns writing off; the rebuild then makes the controls in that
    // state.
    editor->LFM_ModifyControl(LcShaderArgEditor::kWritableControl, nullptr, 0);
    editor->Rebuild();
    // Without this the loop over the children would pass on an empty editor.
    ASSERT_GT(editor->ControlCount(), 0u);
    for (QObject *child : editor->children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
    }
    for (LcShdrColEdit *c : editor->Colours())
        QTest::mouseClick(c, Qt::LeftButton);
    // Qt gives no clicks to a disabled widget, so the message is also sent straight to the editor
    // to show that it refuses by itself.
    editor->LFM_GenUserMsg(LcShaderArgEditor::kColourClick, nullptr, nullptr, nullptr);
    EXPECT_EQ(host.opened, 0);
    // Writable again: a swatch click opens the chooser.
    editor->LFM_ModifyControl(LcShaderArgEditor::kWritableControl, reinterpret_cast<void *>(uintptr_t{1}), 0);
    editor->Rebuild();
    QTest::mouseClick(editor->Colours().front(), Qt::LeftButton);
    // The count was still 0 before this click, so 1 means exactly one opening.
    EXPECT_EQ(host.opened, 1);
}

TEST_F(ArgumentEditor, NoShaderOrNoArgumentsGivesNoControls)
{
    LcWidgetShaderArgEditor widget;
    LcShaderArgEditor *editor = Open(widget, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ControlCount(), 0u);
    _LtEntity *granite = Shader(F::kGranite);
    editor->LFM_SetEntity(granite, 1);
    ASSERT_GT(editor->ControlCount(), 0u);
    // The shader stays set while its rows are hidden, which is why showing them again needs no new
    // entity.
    ASSERT_EQ(widget.ShowShaderArgs(0), 0u);
    EXPECT_EQ(editor->ControlCount(), 0u);
    ASSERT_EQ(widget.ShowShaderArgs(1), 0u);
    EXPECT_GT(editor->ControlCount(), 0u);
}

TEST_F(ArgumentEditor, EachEditorTypeIsMadeByNumberAndShowsTheEntityItIsGiven)
{
    // Passes a type number straight to the base class, so the window is made from the number alone
    // and not through a wrapper for that type.
    struct Probe : LcWidget
    {
        explicit Probe(unsigned short t) : LcWidget(t) {}
    };
    _LtEntity *granite = Shader(F::kGranite);
    _LtEntity *space = LiEntityCreateTextureSpace("texture space", LiShaderCreate(0x50005, "st layout"));
    ASSERT_NE(space, nullptr);
    made.push_back(space);
    LtMaterial m = LiMaterialCreate();
    LtShader plastic = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, plastic);
    // The local handle is released once the material has the shader; the material handle likewise
    // goes only after the entity is made from it.
    LiShaderDestroy(plastic);
    _LtEntity *material = LiEntityCreateMaterial("plastic", m);
    LiMaterialDestroy(m);
    ASSERT_NE(material, nullptr);
    made.push_back(material);
    struct Case
    {
        unsigned short type;
        _LtEntity *entity;
    };
    // Each type is paired with the kind of entity it edits: 67 a shader, 68 a material, 63 a
    // texture space.
    for (const Case &c : {Case{67, granite}, Case{68, material}, Case{63, space}}) {
        Probe widget(c.type);
        ASSERT_EQ(widget.Create(&parent, "", 0), 0u) << c.type;
        QWidget *window = widget.GetWindow();
        ASSERT_NE(window, nullptr) << c.type;
        EXPECT_EQ(window->windowTitle().toStdString(), "shader arg editor");
        EXPECT_EQ(widget.SetEntity(c.entity, 1), 0u) << c.type;
        // At least one line edit below the window shows that rows were built for the entity, not
        // just an empty frame.
        EXPECT_FALSE(window->findChildren<QLineEdit *>().isEmpty()) << c.type;
        // Removed in each round, so the window is gone before the next type is made and before the
        // tear-down destroys its entity.
        delete window;
    }
}
