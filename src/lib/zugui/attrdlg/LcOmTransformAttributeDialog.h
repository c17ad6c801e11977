#pragma once
// LcOmTransformAttributeDialog: edits the transform of one model (a
// partition) of the loaded scene: its translation, its rotation as an axis
// and an angle, its scale along the scale axes found in the transform, the
// model's linear unit, and whether the transform applies at all.
//
// The shown values leave out the model's unit conversion: the transform is
// taken into the main partition's unit before it is factored into scale,
// scale orientation and rotation, and the chosen unit's conversion goes
// back in when it is written. Lengths are shown and read in the user's
// display units; OK writes the transform in one undoable edit of the state
// and closes, and a change-free OK writes nothing.
//
// A scale of 0 or beyond 1e30, or an axis of zero length with a non-zero
// angle, is refused with a warning and the fields are put back; a model the
// state refuses to move (one outside the review) is told with a warning
// too, and the dialog stays open. GUI thread only.

#include <QString>

#include "dialog/LcOmResizableDialog.h"
#include "rotation/LcLRotation3f.h"
#include "unit/LcOaUnit.h"
#include "vector/LcLVec3f.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaGlobalProps;
class LcOaPartition;
class LcOmAttributeSheet;
class LcOpState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LcOmTransformAttributeDialog : public LcOmResizableDialog, public LcOpStateWatcher
{
public:
    enum
    {
        eTEMPLATE = 13141,
        eIDC_SCALE_X = 13165,
        eIDC_SCALE_Y = 13166,
        eIDC_SCALE_Z = 13167,
        eIDC_ANGLE = 13168,
        eIDC_ENABLED = 13169,
        eIDC_TRANSLATION_X = 13171,
        eIDC_TRANSLATION_Y = 13172,
        eIDC_TRANSLATION_Z = 13173,
        eIDC_AXIS_X = 13177,
        eIDC_AXIS_Y = 13178,
        eIDC_AXIS_Z = 13179,
        eIDC_UNIT = 13325,
        eIDC_ANGLE_LABEL = 13330,
        eIDC_LINEAR_LABEL = 13331,
        eIDC_GROUP_TRANSLATION = 13374,
        eIDC_GROUP_ROTATION = 13375,
        eIDC_GROUP_SCALE = 13376,
        eIDC_GROUP_UNIT = 13377,
        eIDC_OK = 1,
        eIDC_CANCEL = 2
    };
    // Warnings: a scale of 0 (or no number), a scale beyond kMaxScale, an
    // axis of zero length with an angle; the edit's name.
    static constexpr unsigned kZeroScaleString = 13112;
    static constexpr unsigned kHugeScaleString = 13260;
    static constexpr unsigned kZeroAxisString = 13289;
    static constexpr unsigned kEditNameString = 13130;
    // The state refused the write (a partition outside the review).
    static constexpr unsigned kRefusedString = 13290;
    static constexpr double kMaxScale = 1e30;

    // sheet is not used.
    LcOmTransformAttributeDialog(LcOpState *state, LcOaPartition *partition,
                                 LcOmAttributeSheet *sheet = nullptr, QWidget *parent = nullptr);
    ~LcOmTransformAttributeDialog() override;

    int OnInitDialog() override;
    virtual int OnApply();
    virtual int OnKillActive();
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    // Builds the transform from the fields and writes it; 1, or 0 when a
    // field or the write was refused (nothing written, with a warning).
    int ApplyTransform();

    void ActivateApply();
    void OnChangeAngle();
    void OnChangeTranslation(int id);

    // LcOpNotify: the dialog watches with an empty mask.
    void Notify(unsigned, Access) override {}

    QLineEdit *Edit(int id) const;
    QComboBox *GetUnitBox() const { return m_unit_box; }
    QCheckBox *GetEnabledBox() const { return m_enabled_box; }
    int IsModified() const { return m_modified; }

    const LcLRotation3f &GetScaleOrientation() const { return m_scale_orientation; }
    const LcLVec3f &GetScale() const { return m_scale; }
    const LcLRotation3f &GetRotation() const { return m_rotation; }
    const LcLVec3f &GetTranslation() const { return m_translation; }
    double GetAngle() const { return m_angle; }

    int ReadScale();
    int ReadRotation();
    int ReadTranslation();

private:
    void Build();
    double GetLinearFloat(unsigned id) const;
    double GetAngularFloat(unsigned id) const;
    double GetFloat(unsigned id) const;
    void GetXYZ(unsigned id, double *xyz) const;
    void SetXYZ(unsigned id, const double *xyz);
    void SetXYZUnitless(unsigned id, const double *xyz);
    void Warn(unsigned id, const char *fallback);

    LcOaPartition *m_partition;
    LcLRotation3f m_scale_orientation;
    LcLVec3f m_scale{1.0, 1.0, 1.0};
    LcLRotation3f m_rotation;
    LcLVec3f m_translation{0.0, 0.0, 0.0};
    double m_angle = 0.0;
    LcOpState *m_state;
    int m_transform_enabled = 1;
    int m_modified = 0;
    int m_initialising = 1;
    LcOaUnit::Linear m_main_linear = LcOaUnit::eMETRES;
    LcOaUnit::Angular m_main_angular = LcOaUnit::eDEGREES;
    LcOaUnit::Linear m_model_linear = LcOaUnit::eMETRES;
    LcOaUnit::Angular m_model_angular = LcOaUnit::eDEGREES;
    const LcOaGlobalProps *m_props = nullptr;

    QComboBox *m_unit_box = nullptr;
    QCheckBox *m_enabled_box = nullptr;
};
