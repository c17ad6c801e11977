#pragma once
// LcBackGroundEditor: the window of widget type 70. It edits the background
// of a kit scene, or a background entity itself: its kind (none, plain
// colour, scaled image, graduated, clouds) and that kind's arguments. The
// values last used are remembered for every kind, so switching kinds back
// and forth keeps them; a process-wide copy of them is written when an
// editor goes, and a persistent editor starts from it.
#include "Dialogs/LcDialog.h"

#include <QImage>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QPushButton;
class QRadioButton;
class LcWidget;

// The remembered values of the five kinds.
struct LtBackgroundValues
{
    double plain[3] = {1, 1, 1};
    double top[3] = {1, 1, 1};
    double bottom[3] = {0, 0, 0};
    double clouds[3] = {1, 1, 1};
    double cloudsBackground[3] = {0, 0, 1};
    double cloudsScale = 1.0;
    int cloudsDetail = 2;
    std::string fileName;
};

class LcBackGroundEditor : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 621;
    enum : unsigned
    {
        kTopSwatch = 50000,
        kBottomSwatch = 50001,
        kPlainSwatch = 50002,
        kTopLabel = 50003,
        kBottomLabel = 50004,
        kKindNone = 50005,
        kKindPlain = 50006,
        kKindImage = 50007,
        kKindGraduated = 50008,
        kPlainLabel = 50009,
        kPreview = 50010,
        kBrowse = 50011,
        kKindClouds = 50012,
        kCloudsSettings = 50013
    };
    enum Kind : int
    {
        kNone = 0,
        kPlain = 1,
        kImage = 2,
        kGraduated = 3,
        kClouds = 4
    };
    static constexpr unsigned long long kExposeCloudsBit = 0x10000, kPersistentBit = 0x20000;

    explicit LcBackGroundEditor(QWidget *parent = nullptr);
    ~LcBackGroundEditor() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    void Refresh(bool tellParent);
    // A kind's radio button clicked.
    void ChooseKind(int kind);
    void OnBrowse();
    // A click on a colour swatch (50000, 50001 or 50002).
    void OnSwatch(unsigned id);
    // The clouds' settings in a modal dialog holding a shader editor on
    // the background; after OK the clouds are applied again with the
    // values it left.
    void OnCloudsSettings();

    _LtEntity *Entity() const { return m_entity; }
    _LtEntity *Background() const { return m_background; }
    int CurrentKind() const { return m_kind; }
    const LtBackgroundValues &Values() const { return m_values; }
    const QImage &PreviewPicture() const { return m_preview; }
    QSize PreviewBox() const { return m_box; }
    // The process-wide copy of the remembered values.
    static LtBackgroundValues &SharedValues();

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_UpdatePreview(unsigned) override { return 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Writable() const;
    // A shader editor on the background inside dialog (the full shader
    // editor, or the argument editor where there is none); its handle.
    std::unique_ptr<LcWidget> MakeCloudsEditor(QDialog *dialog);
    // Sets the kind's remembered arguments on a background or shader.
    void SetArguments(_LtEntity *background, int kind);
    void ReadArguments(int kind);
    void RebuildPreview();
    void PaintSwatches();

    _LtEntity *m_entity = nullptr;
    _LtEntity *m_background = nullptr;
    int m_kind = kNone;
    LtBackgroundValues m_values;
    unsigned m_shaders[5] = {};
    unsigned m_plainColour = 0, m_fileName = 0, m_topColour = 0, m_bottomColour = 0, m_cloudsColour = 0,
             m_cloudsBackground = 0, m_cloudsScale = 0, m_cloudsDetail = 0;
    int m_exposeClouds = 0;
    int m_persistent = 0;
    int m_linking = 0;
    int m_cloudsRunning = 0;
    bool m_initialised = false;
    QImage m_preview;
    QSize m_box{48, 48};

    QLabel *m_swatches[3] = {};
    QLabel *m_labels[3] = {};
    QRadioButton *m_radios[5] = {};
    QLabel *m_previewBox = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_cloudsButton = nullptr;
};
