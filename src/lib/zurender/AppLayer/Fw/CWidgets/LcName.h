#pragma once
// LcName: the name of one kit entity in an edit field, with a descriptor
// text beside or above it and, optionally, a 48 by 48 image of the entity.
// Typing a new name and leaving the field or pressing Return renames the
// entity. The entity is kept by the entity manager; only entities whose
// type the entity mask holds are taken.
#include "CWidgets/LcCWnd.h"
#include "Managers/LcEntityManager.h"

#include <QImage>
#include <QString>

class LcEditName;
class LcStatic;
class QLabel;
struct _LtEntityMask;

class LcName : public LcCWnd, public LcEntityManager
{
public:
    // Configuration bits.
    static constexpr unsigned kTwoRows = 0x1, kNoDescriptor = 0x2, kReadOnly = 0x4, kFollowSelection = 0x8,
                              kNamedEntity = 0x10, kImage = 0x20;
    // Control codes.
    static constexpr unsigned kConfigControl = 0x120000, kOverrideControl = 0x120001,
                              kDescriptorControl = 0x120002, kNamedControl = 0x120003,
                              kMaskControl = 0x120004, kMonitorControl = 0x10007;
    static constexpr int kImageSize = 48;

    explicit LcName(QWidget *parent = nullptr);
    ~LcName() override;

    void Initialise();
    void UpdateControls();

    LcStatic *Descriptor() const { return m_descriptor; }
    LcEditName *Edit() const { return m_edit; }
    QLabel *Image() const { return m_image; }
    unsigned GetConfiguration() const { return m_configuration; }
    _LtEntity *GetNamedEntity() const { return m_named; }
    bool IsDisabled() const { return m_disabled != 0; }

    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int redraw) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int redraw) override;
    unsigned LFM_SelectEntity(_LtEntity *entity, void *window) override;
    unsigned LFM_SelectEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;

    // The creator of widget type 18.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool Takes(_LtEntity *entity) const;

    _LtEntity *m_named = nullptr;
    _LtEntityMask *m_mask;
    int m_disabled = 0;
    int m_initialised = 0;
    unsigned m_configuration = 0;
    QString m_override;
    QString m_descriptorText;
    LcStatic *m_descriptor = nullptr;
    LcEditName *m_edit = nullptr;
    QLabel *m_image = nullptr;
    QImage m_bitmap;
};
