#pragma once
// LcButtons: a set of push buttons laid out in a row, a column, a grid,
// two corners or a cross. A press reports the button's command id to the
// parent window by the button message (0xC0063, with the id and the
// button's window); a two-state button pressed again while it is the last
// one pressed reports nothing.
#include "CWidgets/LcCWnd.h"

#include <vector>

class LcButtonConfig;
class LcGenButton;
class LcGenStatic;

class LcButtons : public LcCWnd
{
public:
    // Layout bits.
    static constexpr unsigned kColumn = 0x2, kTwoCorners = 0x4, kTwoRows = 0x10, kTwoColumns = 0x20,
                              kCross = 0x40, kBitmapSize = 0x80, kLabels = 0x100;
    // Control codes.
    static constexpr unsigned kLayoutControl = 0x130000, kAddControl = 0x130001, kEnableControl = 0x130002,
                              kDisableControl = 0x130003, kSizeControl = 0x130004, kBitmapControl = 0x130005,
                              kLabelControl = 0x130006, kCheckControl = 0x130007, kUncheckControl = 0x130008;
    static constexpr unsigned kButtonMessage = 0xC0063;

    struct LcButton
    {
        virtual ~LcButton();
        LcGenButton *button = nullptr;
        LcGenStatic *label = nullptr;
        int padding[4] = {};
        int command = 0;
    };

    explicit LcButtons(unsigned long long style = 0, QWidget *parent = nullptr);
    ~LcButtons() override;

    unsigned AddButton(LcButtonConfig *config);
    unsigned UpdateControls();
    unsigned FitButton(LcButton *button, int x, int y, int width, int height);

    int Count() const { return static_cast<int>(m_buttons.size()); }
    LcGenButton *ButtonAt(int index) const;
    LcGenStatic *LabelAt(int index) const;
    unsigned GetLayout() const { return m_layout; }
    int ButtonWidth() const { return m_buttonWidth; }
    int ButtonHeight() const { return m_buttonHeight; }

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;

    // The creator of widget type 19.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnCommand(LcGenButton *window);

    LcGenButton *m_lastPressed = nullptr;
    std::vector<LcButton *> m_buttons;
    int m_nextId = 1000;
    int m_buttonWidth = 40, m_buttonHeight = 40;
    unsigned m_layout = 1;
};
