/*
 * Turns each option of the shader editor into one message to its window. Switches mostly travel as
 * a single bit through LfWidgetFlag, and numbers as a code with a value through LfWidgetCodeWord.
 * The class stores nothing itself, so an option set before the window exists is not remembered and
 * has to be set again afterwards.
 */
#pragma once
// LcWidgetShaderEditor (widget type 51): The shader editor (a container): which shader class it shows, at which
// level, and which of its parts it offers.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LfWidgetChannels.h"
#include "Widgets/LtShaderEditorLevel.h"

class LcWidgetShaderEditor : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 51;

    LcWidgetShaderEditor() { SetType(kType); }
    ~LcWidgetShaderEditor() override = default;

    unsigned EnableApplyCancel(int on) { return LfWidgetFlag(*this, 1ull << 31, on); }
    // The bits are built from 1ull because positions from 32 up do not fit a 32-bit integer.
    unsigned EnableAddEntityOnDrop(int on) { return LfWidgetFlag(*this, 1ull << 32, on); }
    unsigned ShowEditBoxes(int on) { return LfWidgetFlag(*this, 1ull << 33, on, true); }
    unsigned ShowShaderCombo(int on) { return LfWidgetFlag(*this, 1ull << 34, on, true); }
    unsigned EnableAlwaysApplyChanges(int on) { return LfWidgetFlag(*this, 1ull << 35, on); }
    unsigned ShowAllMaterialShaders(int on) { return LfWidgetFlag(*this, 1ull << 36, on); }
    unsigned ShowTextureSpaceSubset(int on) { return LfWidgetFlag(*this, 1ull << 37, on); }
    unsigned SetTextureSpace2DEditor(int on) { return LfWidgetFlag(*this, 1ull << 39, on); }
    unsigned EnableBasicMaterialEditorTexSpArgs(int on) { return LfWidgetFlag(*this, 1ull << 40, on); }
    unsigned EnableAutoGenerateTextureSpace(int on) { return LfWidgetFlag(*this, 1ull << 42, on); }
    unsigned SetShaderEditorType(unsigned value) { return LfWidgetCodeWord(*this, 0x330000, value); }
    unsigned SetShaderArgMode(unsigned value) { return LfWidgetCodeWord(*this, 0x330001, value); }
    unsigned SetLevel(LtShaderEditorLevel level)
    {
        return LfWidgetCodeWord(*this, 0x330002, static_cast<unsigned>(level));
    }
    // The argument's type selects the overload: an LtShaderEditorLevel is sent by SetLevel under
    // 0x330002, while a plain number goes out under 0x330005.
    unsigned SetShaderArgLevel(LtShaderEditorLevel level) { return SetLevel(level); }
    unsigned SetShaderArgumentSpacing(unsigned value) { return LfWidgetCodeWord(*this, 0x330004, value); }
    unsigned SetShaderArgLevel(unsigned level) { return LfWidgetCodeWord(*this, 0x330005, level); }
    // A switch sent as a number, not as a flag bit. The value is passed on unchanged, so -1 would
    // go out as 4294967295; pass 0 or 1.
    unsigned ShowPrivateArgs(int on) { return LfWidgetCodeWord(*this, 0x330006, static_cast<unsigned>(on)); }
    unsigned MonitorEntityVarType(unsigned value) { return LfWidgetCodeWord(*this, 0x10007, value); }
};
