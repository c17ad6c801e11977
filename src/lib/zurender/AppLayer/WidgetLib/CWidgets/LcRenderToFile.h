#pragma once
// LcRenderToFile: the panel behind widget type 75. It renders the kit's
// current session view at a chosen size and quality into an image file
// through one of the kit's image drivers, into a QuickTime VR movie, or
// onto a printer page through the kit's printer driver. It is a modeless
// child panel with no OK or Cancel of its own, follows its parent's size,
// and keeps its choices in the process-wide settings, so every panel shows
// the same type, size, quality and file name.
//
// A render goes to a temporary file beside the target, which replaces the
// target only when the render wrote it: a render that cannot start (no
// driver, no printer page, a busy renderer) or that writes nothing leaves
// an existing file as it was. Every check comes before the file is
// touched.
#include "Dialogs/LcDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class LcWidget;

class LcRenderToFile : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 623;
    enum : unsigned
    {
        kTypeCaption = 50000,
        kTypeList = 50001,
        kSizeList = 50002,
        kCustomise = 50003,
        kQualityCaption = 50004,
        kQualityList = 50005,
        kFrame = 50006,
        kFileName = 50007,
        kBrowse = 50008,
        kRender = 50009,
        kMovieOrRender = 50010
    };
    // Messages of the panel: no printer or printer page; the renderer is
    // busy; a file that cannot be written; a type without driver.
    static constexpr int kNoPrinter = 8625, kRendererBusy = 8749;
    static constexpr unsigned kNoticeCannotWrite = 8007, kNoticeNoDriver = 8008;

    explicit LcRenderToFile(QWidget *parent = nullptr);
    ~LcRenderToFile() override;

    // The create routine of widget type 75.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // The panel's start: texts, lists, the kit's current session view.
    void Init();
    void Refresh();
    void EnableControls(int enable);
    void FillFileTypes();
    void OnFileTypeChange();
    void OnQualityChange();
    void OnSizeChange();
    void OnFileNameChange();
    void OnBrowse();
    void OnCustomise();
    void OnMovieSettings();
    // Renders the session view as the settings say: 0, or the status that
    // stopped it.
    unsigned OnRender();
    unsigned Layout(int flag);

    // Makes the shared print context and loads the default printer into it
    // when it has none: 0, else 0x40000002 (after the "no printer" message).
    unsigned EnsurePrintContext();
    // The image rectangle on the printer page in printer pixels: the
    // context's own, else half the printable area centred. 0x40000002
    // without a print context.
    unsigned GetPrinterImageSize(int *width, int *height, int *x, int *y) const;

    // Sets the render method of the quality on a copy of the session view
    // (none for quality 3: the view's own method renders).
    void SetMethodFromQuality(_LtEntity *copy) const;

    _LtEntity *SessionView() const { return m_sessionView; }
    int MovieControls() const { return m_movieControls; }
    int RenderingDisabled() const { return m_renderingDisabled; }

    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int flag) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    unsigned RenderToImageFile(_LtEntity *copy);
    unsigned RenderToPrinter(_LtEntity *copy);
    // The render size of the size kind (the printer page for kind 3):
    // false when the printer page is not available.
    bool RenderSize(int *width, int *height, int *x, int *y);

    int m_sizing = 0;
    int m_movieControls = 0;
    _LtEntity *m_sessionView = nullptr;
    int m_renderingDisabled = 0;
    int m_updating = 0;

    QLabel *m_typeCaption = nullptr;
    QComboBox *m_types = nullptr;
    QComboBox *m_sizes = nullptr;
    QPushButton *m_customise = nullptr;
    QLabel *m_qualityCaption = nullptr;
    QComboBox *m_qualities = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_render = nullptr;
    QPushButton *m_movieOrRender = nullptr;
};
