#pragma once
// LcTexSpShdrArgEditor: the window of widget type 63, a column of thumb
// wheels for the arguments of a texture space's shader. For the kit's
// projection shaders it shows a fixed choice of arguments, vectors split
// into their components, with labels of its own; any other shader gets one
// row per argument. Tab in the last box wraps to the first.
#include "CWidgets/LcCWnd.h"
#include "lisystem.h"

#include <vector>

class LcShdrThumbEdit;
class LcWidget;
struct _LtEntity;

// One row of a texture-space shader: the argument's position in the
// shader's list, its label key (0: the argument's own label), the linked
// argument's position (-1: none) and the link flags.
struct LtTexSpRow
{
    int position;
    int label;
    int linked;
    unsigned flags;
};
// The rows of shader number shader that has count arguments.
std::vector<LtTexSpRow> LfTexSpRows(unsigned shader, unsigned count);

class LcTexSpShdrArgEditor : public LcCWnd
{
public:
    static constexpr unsigned kFirstControlId = 1005;
    static constexpr unsigned long long kAddOnDropBit = 1ull << 32, kHideBoxesBit = 1ull << 33,
                                        kShowArgsBit = 1ull << 38;

    explicit LcTexSpShdrArgEditor(QWidget *parent = nullptr);
    ~LcTexSpShdrArgEditor() override;

    // 0, or 0x40000002 without a texture space.
    unsigned Rebuild();
    const std::vector<LcShdrThumbEdit *> &Thumbs() const { return m_thumbs; }
    int ContentHeight() const { return m_height; }
    _LtEntity *TextureSpace() const { return m_space; }

    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned ODTAddLcObjects(_LtEntity *, _LtEntity *, unsigned) override { return 2; }

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Clear(bool notify);
    void SetSize();

    _LtEntity *m_space = nullptr;
    std::vector<LcShdrThumbEdit *> m_thumbs;
    unsigned m_nextId = kFirstControlId;
    int m_height = 0;
    int m_rowHeight = 0;
    int m_gap = 0;
    void *m_font = nullptr;
    unsigned m_mode = 0;
    int m_editable = 1;
    int m_addOnDrop = 0, m_hideBoxes = 0, m_showArgs = 1;
    bool m_activated = false;
};
