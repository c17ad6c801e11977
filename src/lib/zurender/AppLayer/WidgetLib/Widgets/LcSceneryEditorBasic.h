#pragma once
// LcSceneryEditorBasic: the window of widget type 76. It edits a box
// scenery of the kit (or the scenery of a scene): whether its base, sides
// and top are shown, the material of each, the scale of each part's
// texture space and the size of the box.
//
// Showing a scenery only reads it. What the editor needs of it to work
// (the scenery's editing flag, a texture space under every part) is
// written with the user's first change. A scenery of another kind than
// none or box cannot be edited here: the user is told so once for each
// scenery, after the notification that showed it has returned.
#include "Dialogs/LcDialog.h"

#include <QImage>
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class LcSEMatDropZone;
class LcThumbEdit;
class LcWidget;

class LcSceneryEditorBasic : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 626;
    enum : unsigned
    {
        kBaseShown = 50000,
        kBaseGroup = 50001,
        kBaseMaterial = 50002,
        kSidesShown = 50003,
        kBaseScaleLabel = 50004,
        kBaseName = 50005,
        kSidesGroup = 50006,
        kSidesMaterial = 50007,
        kSidesScaleLabel = 50008,
        kSidesName = 50009,
        kBoxSizeLabel = 50010,
        kTopShown = 50011,
        kTopGroup = 50012,
        kTopMaterial = 50013,
        kTopScaleLabel = 50014,
        kTopName = 50015,
        kBoxSizeLabelTop = 50016,
        kTopScaleThumb = 50017,
        kSidesScaleThumb = 50018,
        kBaseScaleThumb = 50019,
        kBoxSizeThumb = 50020
    };
    enum Part : int
    {
        kBase = 0,
        kSides = 1,
        kTop = 2
    };
    // Kit values: scenery flags and the bit the editor holds in them.
    static constexpr unsigned kSceneryFlags = 0x90C001, kEditedBit = 0x1000;

    explicit LcSceneryEditorBasic(QWidget *parent = nullptr);
    ~LcSceneryEditorBasic() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    void Refresh();
    // A part's check box clicked.
    void OnPartShown(int part);
    // A part's material button clicked.
    void OnPickMaterial(int part);
    // A material dropped on a part's button was bound: show it and tell the
    // parent.
    void MaterialDropped();

    _LtEntity *Entity() const { return m_entity; }
    _LtEntity *Scenery() const { return m_scenery; }
    _LtEntity *PartEntity(int part) const { return m_parts[part].entity; }
    bool PartShown(int part) const { return m_parts[part].shown; }
    _LtEntity *DefaultMaterial() const { return m_defaultMaterial; }
    LcThumbEdit *ScaleThumb(int part) const { return m_scaleThumbs[part]; }
    LcThumbEdit *BoxSizeThumb() const { return m_boxThumb; }
    LcSEMatDropZone *DropZone(int part) const { return m_zones[part]; }
    const QImage &MaterialPicture(int part) const { return m_pictures[part]; }
    bool BoxTopEditing() const { return m_boxTop != 0; }
    bool DropZonesOn() const { return m_dropZones != 0; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct PartState
    {
        _LtEntity *entity = nullptr;
        _LtEntity *material = nullptr;
        _LtEntity *textureSpace = nullptr;
        bool shown = false;
    };
    void ReadParts();
    void EnableAll(bool on);
    // What the user's first change needs: the editing flag on the scenery
    // and a texture space under every part that has none.
    void PrepareForChange();
    void ReportOwnChange(_LtEntity *entity, unsigned flags);
    void WarnOnce();
    void Layout();
    double ChangeScale(int part, double change, double step);
    void ChangeBoxSize(double change, double step);

    _LtEntity *m_entity = nullptr;
    _LtEntity *m_scenery = nullptr;
    std::array<PartState, 3> m_parts{};
    _LtEntity *m_defaultMaterial = nullptr;
    _LtEntity *m_warned = nullptr;
    int m_warningPosted = 0;
    int m_boxTop = 0;
    int m_dropZones = 0;
    int m_selfReport = 0;
    int m_dragging = 0;
    int m_dragChanged = 0;
    int m_lastX = 0;
    double m_step = 0;
    void *m_dragThumb = nullptr;
    bool m_initialised = false;
    bool m_sizing = false;

    QCheckBox *m_shown[3] = {};
    QLabel *m_groups[3] = {};
    QPushButton *m_buttons[3] = {};
    QLabel *m_scaleLabels[3] = {};
    QLabel *m_names[3] = {};
    QLabel *m_boxLabel = nullptr;
    QLabel *m_boxLabelTop = nullptr;
    LcThumbEdit *m_scaleThumbs[3] = {};
    LcThumbEdit *m_boxThumb = nullptr;
    LcSEMatDropZone *m_zones[3] = {};
    QImage m_pictures[3];
};
