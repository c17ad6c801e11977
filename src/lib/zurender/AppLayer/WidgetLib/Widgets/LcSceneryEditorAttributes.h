#pragma once
// LcSceneryEditorAttributes: the window of widget type 83. It shows and
// sets the material and the texture space of one part of a scenery: two
// picture buttons with the entity's image and name, each opening a chooser
// when clicked and taking a material (or texture space) dropped on it. A
// part without its own shows the dialog's default one. Only a part can be
// edited: for the scenery itself both halves are disabled.
#include "Dialogs/LcDialog.h"

#include <QImage>

class QLabel;
class QPushButton;
class LcSEADropZone;
class LcWidget;

class LcSceneryEditorAttributes : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 634;
    enum : unsigned
    {
        kMaterialLabel = 50000,
        kMaterialButton = 50001,
        kMaterialName = 50002,
        kTextureSpaceLabel = 50003,
        kTextureSpaceButton = 50004,
        kTextureSpaceName = 50005
    };
    enum Half : int
    {
        kMaterial = 0,
        kTextureSpace = 1
    };

    explicit LcSceneryEditorAttributes(QWidget *parent = nullptr);
    ~LcSceneryEditorAttributes() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    void Init();
    void ShowPartAttributes();
    void OnPick(int half);
    // A drop bound an entity: show both halves and tell the parent.
    void Changed();

    _LtEntity *Edited() const { return m_edited; }
    _LtEntity *Default(int half) const { return m_defaults[half]; }
    LcSEADropZone *Zone(int half) const { return m_zones[half]; }
    const QImage &Picture(int half) const { return m_pictures[half]; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

private:
    void ShowHalf(int half);

    _LtEntity *m_edited = nullptr;
    _LtEntity *m_defaults[2] = {};
    LcSEADropZone *m_zones[2] = {};
    QImage m_pictures[2];
    int m_ready = 1;
    bool m_initialised = false;

    QLabel *m_labels[2] = {};
    QPushButton *m_buttons[2] = {};
    QLabel *m_names[2] = {};
};
