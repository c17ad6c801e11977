#pragma once
// LcOptionsFileRender: the panel behind widget type 58, the simpler of the
// render-to-file panels. It renders the session view it is given, at a
// typed width and height (held to 1..8912), into a file of one of seven
// fixed types, on the view itself: the view's output driver, device,
// render method and size are kept before the render and put back after
// it, whatever the render's end.
#include "Dialogs/LcDialog.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class LcWidget;

class LcOptionsFileRender : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 610;
    enum : unsigned
    {
        kTypeList = 50000,
        kFileName = 50001,
        kWidth = 50002,
        kHeight = 50003,
        kBrowse = 50004,
        kRender = 50007,
        kMovieSettings = 50009
    };
    // The seven types in list order.
    enum : unsigned
    {
        kBitmap,
        kPostScript,
        kTarga,
        kTiff,
        kRli,
        kPanorama,
        kObjectMovie,
        kTypeCount
    };

    explicit LcOptionsFileRender(QWidget *parent = nullptr);
    ~LcOptionsFileRender() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    void Validate();
    void Refresh();
    void OnBrowse();
    // 0 when the file was written.
    unsigned OnRender();
    void OnMovieSettings();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    _LtEntity *SessionView() const { return m_sessionView; }

    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int flag) override;
    unsigned LFM_SetFont(void *font) override;

private:
    _LtEntity *m_sessionView = nullptr;
    int m_width = 500;
    int m_height = 500;
    QComboBox *m_types = nullptr;
    QLineEdit *m_fileName = nullptr;
    QLineEdit *m_widthEdit = nullptr;
    QLineEdit *m_heightEdit = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_render = nullptr;
    QPushButton *m_movieSettings = nullptr;
};
