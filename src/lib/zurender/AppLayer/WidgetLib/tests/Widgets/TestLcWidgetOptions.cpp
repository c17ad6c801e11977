// The option classes: each option is one style bit or one control key of
// the created window, and nothing before the window exists.
#include "WidgetLibTestSupport.h"

#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetBackgroundEditor.h"
#include "Widgets/LcWidgetEntityLocator.h"
#include "Widgets/LcWidgetEntityLocatorInteractive.h"
#include "Widgets/LcWidgetLibrary.h"
#include "Widgets/LcWidgetLightInteractivePlane.h"
#include "Widgets/LcWidgetLightStudioEditorBasic.h"
#include "Widgets/LcWidgetRenderOptionsBasic.h"
#include "Widgets/LcWidgetRenderToFile.h"
#include "Widgets/LcWidgetShaderArgEditor.h"
#include "Widgets/LcWidgetShaderArgEditorBasic.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LcWidgetTextureSpaceShaderArgEditor.h"
#include "Widgets/LcWidgetViewEditor.h"

#include <functional>

namespace
{
// A window that records the control keys it is given.
class KeyWindow : public LcCWnd
{
public:
    // Stands in for a real control: it notes each key in call order and answers 0, so a setter
    // that passes the result on reports success.
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        // The pointer argument carries either a plain number or an address. Storing it as an
        // integer lets the tests compare both kinds, and nothing is read through it.
        keys.push_back({id, reinterpret_cast<uintptr_t>(value)});
        (void)children;
        return 0;
    }
    std::vector<std::pair<unsigned, uintptr_t>> keys;
};

constexpr unsigned long long Bit(int n)
{
    // The constant must be 64 bits wide, because the tests use bits up to 63 and shifting an int
    // that far is undefined.
    return 1ull << n;
}
} // namespace

using WidgetOptions = WidgetLibTest;

TEST_F(WidgetOptions, ShowEditBoxesSetsBit33WhenOffOnEveryShaderEditor)
{
    LcWidgetShaderEditor editor;
    LcWidgetShaderArgEditor args;
    LcWidgetShaderArgEditorBasic basic;
    LcWidgetTextureSpaceShaderArgEditor texture;
    // The lambdas call the option on each concrete class, while the shared steps go through
    // LcBaseWindow. They capture the widgets by reference, so the widgets are declared before the
    // table and outlive it.
    struct Row
    {
        LcBaseWindow *widget;
        std::function<unsigned(int)> show;
        unsigned short type;
    } rows[] = {
        {&editor, [&](int on) { return editor.ShowEditBoxes(on); }, 51},
        {&args, [&](int on) { return args.ShowEditBoxes(on); }, 67},
        {&basic, [&](int on) { return basic.ShowEditBoxes(on); }, 68},
        {&texture, [&](int on) { return texture.ShowEditBoxes(on); }, 63},
    };
    for (Row &row : rows) {
        EXPECT_EQ(row.widget->GetType(), row.type);
        // No window is set yet, so the option must refuse with the not-ready code instead of
        // storing the flag for later.
        EXPECT_EQ(row.show(0), 0x40000082u) << "before the window";
        KeyWindow window;
        row.widget->SetWindow(&window);
        // Bits 32 and 34 are the direct neighbours of 33, and 0 and 63 are the ends of the word. A
        // shift that is off by one, or a style cut to 32 bits, would change one of them.
        const unsigned long long others = Bit(0) | Bit(7) | Bit(32) | Bit(34) | Bit(63);
        row.widget->SetStyle(others);
        EXPECT_EQ(row.show(0), 0u);
        // The bit means that the boxes are hidden, so the argument is inverted: 0 sets bit 33 and
        // 1 clears it again.
        EXPECT_EQ(row.widget->GetStyle(), others | Bit(33)) << row.type;
        EXPECT_EQ(row.show(1), 0u);
        EXPECT_EQ(row.widget->GetStyle(), others) << "the other bits stay";
        // The window is local to this pass while the widget lives on, so the widget is reset
        // before the window is destroyed.
        row.widget->Reset();
    }
}

TEST_F(WidgetOptions, EachFlagIsItsBitSetAndClearedAlone)
{
    LcWidgetShaderEditor editor;
    LcWidgetBackgroundEditor background;
    LcWidgetLightStudioEditorBasic studio;
    LcWidgetRenderOptionsBasic render;
    LcWidgetRenderToFile file;
    struct Row
    {
        LcBaseWindow *widget;
        std::function<unsigned(int)> option;
        int bit;
        // True where the bit stands for the option being off, so that an argument of 0 sets it. In
        // this table that holds only for ShowShaderCombo.
        bool setWhenOff;
    } rows[] = {
        {&editor, [&](int on) { return editor.EnableApplyCancel(on); }, 31, false},
        {&editor, [&](int on) { return editor.EnableAddEntityOnDrop(on); }, 32, false},
        {&editor, [&](int on) { return editor.ShowShaderCombo(on); }, 34, true},
        {&editor, [&](int on) { return editor.EnableAlwaysApplyChanges(on); }, 35, false},
        {&editor, [&](int on) { return editor.ShowAllMaterialShaders(on); }, 36, false},
        {&editor, [&](int on) { return editor.ShowTextureSpaceSubset(on); }, 37, false},
        {&editor, [&](int on) { return editor.SetTextureSpace2DEditor(on); }, 39, false},
        {&editor, [&](int on) { return editor.EnableBasicMaterialEditorTexSpArgs(on); }, 40, false},
        {&editor, [&](int on) { return editor.EnableAutoGenerateTextureSpace(on); }, 42, false},
        {&background, [&](int on) { return background.ExposeCloudControl(on); }, 16, false},
        {&background, [&](int on) { return background.EnablePersistentControls(on); }, 17, false},
        {&studio, [&](int on) { return studio.ExposeFixedStudioControl(on); }, 16, false},
        {&studio, [&](int on) { return studio.ExposeShadowResolutionControl(on); }, 17, false},
        {&render, [&](int on) { return render.HideUpdateOptions(on); }, 16, false},
        {&render, [&](int on) { return render.HideRadiosityOptions(on); }, 17, false},
        {&file, [&](int on) { return file.ExposeQTVRControls(on); }, 16, false},
        {&file, [&](int on) { return file.DisableRendering(on); }, 17, false},
    };
    for (Row &row : rows) {
        KeyWindow window;
        row.widget->SetWindow(&window);
        // Every bit except the tested one starts set, so setting must fill exactly that gap and
        // clearing must reopen it. For bit 34 the style goes from 0xFFFFFFFBFFFFFFFF to all ones
        // and back.
        const unsigned long long all = ~0ull & ~Bit(row.bit);
        row.widget->SetStyle(all);
        // The argument is chosen so that this first call sets the bit whichever way the option
        // counts; the second call then clears it.
        EXPECT_EQ(row.option(row.setWhenOff ? 0 : 1), 0u);
        EXPECT_EQ(row.widget->GetStyle(), ~0ull) << row.bit;
        EXPECT_EQ(row.option(row.setWhenOff ? 1 : 0), 0u);
        EXPECT_EQ(row.widget->GetStyle(), all) << row.bit;
        // The same editor serves several rows, each with a new window, so it is reset before this
        // row's window goes out of scope.
        row.widget->Reset();
    }
}

TEST_F(WidgetOptions, ValueOptionsSendTheirKeys)
{
    LcWidgetShaderEditor editor;
    KeyWindow window;
    editor.SetWindow(&window);
    EXPECT_EQ(editor.SetShaderEditorType(0x50002), 0u);
    EXPECT_EQ(editor.SetShaderArgMode(4), 0u);
    EXPECT_EQ(editor.SetLevel(eSHADER_EDITOR_LEVEL_ADVANCED), 0u);
    // This overload takes the level enumeration and sends key 0x330002, the same key as SetLevel.
    EXPECT_EQ(editor.SetShaderArgLevel(eSHADER_EDITOR_LEVEL_BASIC), 0u);
    EXPECT_EQ(editor.SetShaderArgumentSpacing(22), 0u);
    // The unsigned overload sends a different key, 0x330005, so the type of the argument decides
    // which control is changed.
    EXPECT_EQ(editor.SetShaderArgLevel(2u), 0u);
    EXPECT_EQ(editor.ShowPrivateArgs(1), 0u);
    EXPECT_EQ(editor.MonitorEntityVarType(71), 0u);
    // The keys stand in call order. Comparing whole vectors also fails on a key that is missing,
    // repeated or sent out of turn.
    const std::vector<std::pair<unsigned, uintptr_t>> expected = {
        {0x330000, 0x50002}, {0x330001, 4}, {0x330002, 3}, {0x330002, 1},
        {0x330004, 22},      {0x330005, 2}, {0x330006, 1}, {0x10007, 71}};
    EXPECT_EQ(window.keys, expected);
    editor.Reset();

    LcWidgetLightInteractivePlane plane;
    EXPECT_EQ(plane.GetType(), 86);
    KeyWindow planeWindow;
    plane.SetWindow(&planeWindow);
    unsigned position[2] = {3, 4};
    EXPECT_EQ(plane.SetProjection(2), 0u);
    EXPECT_EQ(plane.SetPosition(position), 0u);
    // Asserted because the lines below index both entries.
    ASSERT_EQ(planeWindow.keys.size(), 2u);
    EXPECT_EQ(planeWindow.keys[0], (std::pair<unsigned, uintptr_t>{0x560001, 2}));
    EXPECT_EQ(planeWindow.keys[1].first, 0x560002u);
    // The key carries the address of the caller's array, not its two numbers, so the pointers are
    // compared.
    EXPECT_EQ(planeWindow.keys[1].second, reinterpret_cast<uintptr_t>(position));
    plane.Reset();
}

TEST_F(WidgetOptions, BeforeCreationSettersAnswerNotReadyAndGettersNull)
{
    LcWidgetArchiveManager archives;
    LcWidgetEntityLocatorInteractive locator;
    LcWidgetViewEditor view;
    LcWidgetLibrary library;
    LcWidgetEntityLocator numeric;
    // Getters have no error code to return, so a null pointer is how they say that there is no
    // window yet.
    EXPECT_EQ(archives.GetTreeCtrl(), nullptr);
    EXPECT_EQ(archives.GetListCtrl(), nullptr);
    EXPECT_EQ(locator.GetPreview(), nullptr);
    EXPECT_EQ(view.GetShaderEditor(), nullptr);
    EXPECT_EQ(library.GetWidgetEntityExplorer(), nullptr);
    EXPECT_EQ(archives.SetArchiveType(1), 0x40000082u);
    EXPECT_EQ(archives.SetLevel(1), 0x40000082u);
    EXPECT_EQ(archives.AddEntityAsReadOnlyReference(nullptr), 0x40000082u);
    EXPECT_EQ(numeric.SetLevel(2), 0x40000082u);
    EXPECT_EQ(library.SetLibraryMask(nullptr), 0x40000082u);
    // Five setters are refused above, so five is the lowest count that fits one report for each;
    // more reports are allowed.
    EXPECT_GE(m_callBack.Count(8029), 5) << "each refusal is reported";
}
