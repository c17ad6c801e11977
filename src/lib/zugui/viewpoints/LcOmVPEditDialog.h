#pragma once
// LcOmVPEditDialog: edits a viewpoint by its numbers: the camera position,
// the point looked at, the roll about the world up, the vertical and
// horizontal fields of view, the linear and angular speeds, and for a saved
// view whether it keeps the hide/required and the material overrides.
//
// Lengths are held in the model's linear unit and angles in its angular unit
// (the partition's; metres and degrees without one) and every number is
// shown and read in the user's display units and locale. The two fields of
// view follow each other through the aspect ratio of the viewer's camera and
// stay within 0.1 to 179 degrees on both axes; the roll stays within ±360
// degrees, the angular speed within 0 to 1000 degrees a second and the linear
// speed within 0 and the model's extent. An edit's value is read when it
// loses the focus, and the edit that holds the focus when OK is pressed is
// read before the dialog closes.
//
// RunModal applies the values to the viewpoint only on OK, in a fixed order:
// speeds, focal distance, height field (perspective cameras only), position
// and the turn to the look-at point, then the roll.
//
// GUI thread only.

#include <QDialog>
#include <QString>

#include "unit/LcOaUnit.h"
#include "vector/LcLPos3f.h"

class LcNvCamera;
class LcNvNavBase;
class LcNvViewPoint;
class LcOaAvatarSet;
class LcOaGlobalProps;
class LcOpState;
class LcOpView;
class QCheckBox;
class QLineEdit;

class LcOmVPEditDialog : public QDialog
{
public:
    enum
    {
        eTEMPLATE = 13018,
        eIDC_POS_X = 13097,
        eIDC_POS_Y = 13096,
        eIDC_POS_Z = 13095,
        eIDC_LOOK_X = 13100,
        eIDC_LOOK_Y = 13099,
        eIDC_LOOK_Z = 13098,
        eIDC_LINEAR_SPEED = 13023,
        eIDC_ANGULAR_SPEED = 13025,
        eIDC_VERTICAL = 13021,
        eIDC_HORIZONTAL = 13022,
        eIDC_ROLL = 13103,
        eIDC_SAVE_OVERRIDES = 13276,
        eIDC_SAVE_MATERIALS = 13277,
        eIDC_COLLISION = 1003,
        // Labels that receive the linear unit's abbreviation.
        eIDC_POS_LABEL = 13326,
        eIDC_LOOK_LABEL = 13327,
        eIDC_LINEAR_SPEED_LABEL = 13328,
        // Labels that receive the angular unit's abbreviation.
        eIDC_VERTICAL_LABEL = 13027,
        eIDC_HORIZONTAL_LABEL = 13028,
        eIDC_ROLL_LABEL = 13101,
        eIDC_ANGULAR_SPEED_LABEL = 13329
    };
    // The title: this string, then the name.
    static constexpr unsigned kTitleString = 13154;
    // Limits in degrees (converted to the model's angular unit).
    static constexpr double kFieldMinDegrees = 0.1;
    static constexpr double kFieldMaxDegrees = 179.0;
    static constexpr double kRollLimitDegrees = 360.0;
    static constexpr double kAngularSpeedMaxDegrees = 1000.0;
    // An orthographic camera's field of view shown when OK is pressed.
    static constexpr double kOrthographicFieldDegrees = 45.0;

    // state, viewpoint's navigator and saved view may be null.
    LcOmVPEditDialog(LcOpState *state, LcNvNavBase *navigator, LcNvViewPoint *viewpoint, const QString &title,
                     LcOpView *savedView, QWidget *parent = nullptr);
    ~LcOmVPEditDialog() override;

    // Runs the dialog over the viewpoint; 1 after OK with the values applied,
    // else 0 with the viewpoint unchanged.
    static int RunModal(LcNvViewPoint *viewpoint, LcOpState *state, LcNvNavBase *navigator,
                        const QString &name, LcOpView *savedView);

    // Fills the controls from the viewpoint; 1. Showing the dialog calls it
    // once.
    int OnInitDialog();
    // Reads the edit that has the focus, transfers the check boxes, keeps
    // the saved view's attributes and closes with OK.
    void OnOK();
    // The values into the viewpoint, in RunModal's order.
    void Apply(LcNvViewPoint *viewpoint, LcNvNavBase *navigator) const;

    // The kill-focus handlers of the edits.
    void OnVerticalChange();
    void OnHorizontalChange();
    void OnRollChange();
    void OnLinSpeedChange();
    void OnAngSpeedChange();
    void OnPositionChange(int controlId);
    // The collision settings of the viewpoint's viewer, in their own dialog.
    void OnCollisionSettings();

    // Model units; speeds per second, angles in the model's angular unit.
    LcLPos3f GetPosition() const { return m_position; }
    LcLPos3f GetLookAtPosition() const { return m_look_at; }
    double GetLinearSpeed() const { return m_linear_speed; }
    // Radians a second.
    double GetAngularSpeed() const;
    // The vertical field of view in radians.
    double GetHeightField() const;
    double GetRollAngle() const;
    double GetFocalDistance() const { return (m_look_at - m_position).Length(); }
    int GetMaterial() const { return m_save_materials; }
    int GetSaveOverrides() const { return m_save_overrides; }
    double GetVerticalField() const { return m_vertical; }
    double GetHorizontalField() const { return m_horizontal; }
    double GetRoll() const { return m_roll; }
    double GetLinearSpeedLimit() const { return m_linear_max; }

    QLineEdit *Edit(int controlId) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void DoDataExchange(bool save);
    // The value of an edit in the model's unit, and back.
    double ReadAngle(int controlId) const;
    double ReadLength(int controlId) const;
    void WriteAngle(int controlId, double value);
    void WriteLength(int controlId, double value);
    // The other field of view through the aspect ratio; angles in the
    // model's angular unit.
    double Horizontal(double vertical) const;
    double Vertical(double horizontal) const;
    void OnFieldChange(int id, int other_id, double (LcOmVPEditDialog::*mine)(double) const,
                       double (LcOmVPEditDialog::*other)(double) const, double *value_out, double *other_out);
    void Clamp(int controlId, double *value, double low, double high);
    void RunHandler(int controlId);
    bool IsOrthographic() const;
    bool IsWorldUpBased() const;

    LcLPos3f m_position;
    double m_linear_speed = 0;
    double m_vertical = 1.0;
    double m_horizontal = 1.0;
    double m_angular_speed = 0;
    LcLPos3f m_look_at;
    double m_roll = 0;
    int m_save_overrides = 0;
    int m_save_materials = 0;
    int m_updating_fields = 0;
    LcOpState *m_state;
    LcNvNavBase *m_navigator;
    LcNvViewPoint *m_viewpoint;
    LcNvCamera *m_camera;
    LcOpView *m_saved_view;
    double m_model_extent = 0;
    double m_focal_distance = 0;
    int m_initialising = 1;
    int m_initialised = 0;
    LcOaUnit::Linear m_linear_unit = LcOaUnit::eMETRES;
    LcOaUnit::Angular m_angular_unit = LcOaUnit::eDEGREES;
    const LcOaGlobalProps *m_props;
    QString m_title;
    double m_roll_max, m_roll_min;
    double m_angular_min, m_angular_max;
    double m_linear_min, m_linear_max;
    LcOaAvatarSet *m_avatars = nullptr;
    double m_aspect = 1.0;
    QCheckBox *m_overrides_box = nullptr;
    QCheckBox *m_materials_box = nullptr;
};
