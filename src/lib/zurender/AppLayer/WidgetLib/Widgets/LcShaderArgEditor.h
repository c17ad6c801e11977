#pragma once
// LcShaderArgEditor: the window of widget type 67, a column of argument
// controls for one shader, one row per argument (two for a vector), each
// of the kind that suits the argument's value: numbers get a slider or a
// thumb wheel by their hint and bounds, and shader-valued arguments a
// sub-shader control by the argument mode. Arguments above the editor's
// level are left out. When the kit reports a change of the shader, the
// controls show the values again; options rebuild them.
//
// Tab and Shift+Tab move the focus among the row's text boxes in the
// order they were made, wrapping at either end.
#include "CWidgets/LcCWnd.h"
#include "lisystem.h"

#include <string>
#include <vector>

class LcShdrBitfieldEdit;
class LcShdrBoolEdit;
class LcShdrColEdit;
class LcShdrEnumEdit;
class LcShdrPointerEdit;
class LcShdrShdrEdit;
class LcShdrSliderEdit;
class LcShdrStrEdit;
class LcShdrThumbEdit;
class LcShdr3DEdit;
class LcWidget;
struct _LtEntity;

// Which numeric control an argument gets: its presentation hint (1 slider,
// 2 thumb wheel) wins; otherwise a slider only for two bounds within
// -50000 to 50000.
enum class LtNumericControl
{
    Slider,
    Thumb
};
LtNumericControl LfChooseNumericControl(unsigned hint, bool bounded, bool hasLow, bool hasHigh, double low,
                                        double high);

class LcShaderArgEditor : public LcCWnd
{
public:
    static constexpr unsigned kFirstControlId = 1005;
    // Option controls.
    static constexpr unsigned kModeControl = 0x330001, kLevelControl = 0x330002, kWritableControl = 0x330003,
                              kSpacingControl = 0x330004, kRawLevelControl = 0x330005,
                              kPrivateControl = 0x330006;
    // Style bits.
    static constexpr unsigned long long kAddOnDropBit = 1ull << 32, kHideBoxesBit = 1ull << 33,
                                        kShowArgsBit = 1ull << 38, kLevelZeroBit = 1ull << 41;
    // Messages: a control changed its argument; a colour control is to act
    // on a click.
    static constexpr unsigned kArgumentChanged = 0xC00CB, kColourClick = 0xC0104;

    explicit LcShaderArgEditor(QWidget *parent = nullptr);
    ~LcShaderArgEditor() override;

    // Builds the controls for the shader anew.
    virtual void Rebuild();
    // Shows every control's value again.
    void RefreshValues();

    _LtEntity *Shader() const { return m_shader; }
    // The texture space the editor shows in place of a texture-space
    // shader when its owner edits texture spaces in two dimensions; null
    // until first needed.
    _LtEntity *PrivateTextureSpace() const { return m_privateTexSp; }
    // The shader editor that owns this one (the parent, or else the
    // parent's parent), or null.
    class LcShaderEditor *Owner() const;
    unsigned Level() const { return m_level; }
    int IsWritable() const { return m_writable; }
    int RowHeight() const { return m_rowHeight; }
    int ContentHeight() const { return m_contentHeight; }
    unsigned NextControlId() const { return m_nextId; }
    // The controls made, by kind.
    const std::vector<LcShdrColEdit *> &Colours() const { return m_colours; }
    const std::vector<LcShdrSliderEdit *> &Sliders() const { return m_sliders; }
    const std::vector<LcShdrThumbEdit *> &Thumbs() const { return m_thumbs; }
    const std::vector<LcShdr3DEdit *> &Vectors() const { return m_vectors; }
    const std::vector<LcShdrBoolEdit *> &Booleans() const { return m_booleans; }
    const std::vector<LcShdrEnumEdit *> &Choices() const { return m_choices; }
    const std::vector<LcShdrStrEdit *> &Strings() const { return m_strings; }
    const std::vector<LcShdrShdrEdit *> &SubShaders() const { return m_subShaders; }
    const std::vector<LcShdrBitfieldEdit *> &BitFields() const { return m_bitFields; }
    const std::vector<LcShdrPointerEdit *> &Pointers() const { return m_pointers; }
    // The arguments given a row, in order.
    const std::vector<uint16_t> &Shown() const { return m_shown; }
    // Every control window made, in making order.
    size_t ControlCount() const;

    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned ODTAddLcObjects(_LtEntity *, _LtEntity *, unsigned) override { return 0; }

    // The create routine of widget type 67.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

protected:
    // The editor's answer to the level control: the level for a value.
    virtual void SetLevelFromControl(unsigned value);
    // Adds the rows of one argument of shader.
    void AddArgument(_LtEntity *shader, unsigned short argument);
    // Destroys every control; with notify, the editor's parent hears of
    // the sub-shader controls going.
    void Clear(bool notify);
    // Asks the layout for the content height; a shader editor (type 51)
    // owning the editor lays it out again when the content is more than
    // the margin or when redraw asks for it.
    void SetSize(int height, bool redraw = false);
    void DisableAll();
    // Lists the text boxes made, in the order of their ids, for Tab.
    void CollectEdits();
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;

    // What the material editor builds differently: the row height's extra
    // pixel, the slider's steps, no object arguments, and a caption given
    // to the next slider, thumb or colour control.
    int m_rowExtra = 1;
    double m_sliderSteps = 100;
    bool m_skipObjects = false;
    std::string m_caption;

    _LtEntity *m_shader = nullptr;
    _LtEntity *m_privateTexSp = nullptr;
    unsigned m_level = 3;
    unsigned m_mode = 0;
    int m_spacing = 0;
    int m_private = 0;
    int m_showArgs = 1;
    int m_hideBoxes = 0;
    int m_addOnDrop = 0;
    int m_writable = 1;
    int m_rowHeight = 0;
    unsigned m_nextId = kFirstControlId;
    int m_nextTop = 0;
    int m_contentHeight = 0;
    bool m_initialised = false;
    void *m_font = nullptr;
    std::vector<uint16_t> m_shown;
    // Text boxes by control id, for Tab.
    std::vector<std::pair<unsigned, QWidget *>> m_edits;

    std::vector<LcShdrColEdit *> m_colours;
    std::vector<LcShdrStrEdit *> m_strings;
    std::vector<LcShdrShdrEdit *> m_subShaders;
    std::vector<LcShdrEnumEdit *> m_choices;
    std::vector<LcShdrSliderEdit *> m_sliders;
    std::vector<LcShdrThumbEdit *> m_thumbs;
    std::vector<LcShdr3DEdit *> m_vectors;
    std::vector<LcShdrBoolEdit *> m_booleans;
    std::vector<LcShdrBitfieldEdit *> m_bitFields;
    std::vector<LcShdrPointerEdit *> m_pointers;
};
