#pragma once
// LcTextAndImage: a text and a bitmap, alone or together, side by side or
// one above the other, on an optional background colour.
#include "CWidgets/LcCWnd.h"

class LcTAIStatic;

class LcTextAndImage : public LcCWnd
{
public:
    // Layout bits.
    static constexpr unsigned kRows = 0x1, kImageFirst = 0x2, kBitmapSize = 0x4, kImageOnly = 0x8,
                              kTextOnly = 0x10, kCentred = 0x20;
    static constexpr unsigned kDefaultLayout = 37;
    // Control codes.
    static constexpr unsigned kLayoutControl = 0x140000, kBitmapControl = 0x140001, kTextControl = 0x140002,
                              kBackgroundControl = 0x140003;

    explicit LcTextAndImage(unsigned long long style = 0, QWidget *parent = nullptr);
    ~LcTextAndImage() override;

    unsigned Initialise();
    unsigned UpdateControls();

    LcTAIStatic *TextPart() const { return m_text; }
    LcTAIStatic *ImagePart() const { return m_image; }
    unsigned GetLayout() const { return m_layout; }
    bool HasBackground() const { return m_hasBackground != 0; }
    // The background as painted: each component times 255, kept within
    // 0 to 255.
    QColor BackgroundColour() const;

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;

    // The creator of widget type 20.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SetText(const char *text);

    int m_initialised = 0;
    LcTAIStatic *m_text = nullptr;
    LcTAIStatic *m_image = nullptr;
    unsigned m_layout = kDefaultLayout;
    double m_background[3] = {};
    int m_hasBackground = 0;
};
