#pragma once
// LcOmViewerSettingsPanel: binds the controls of a dialog that edits a
// navigation viewer's body (collision, gravity, crouching, radius, height,
// eye offset, first- or third-person camera, the avatar) to an LcNvViewer
// record. It is not a window: the dialog owns the controls and creates the
// panel over itself; the panel finds its controls by id once, fills the
// avatar list, shows a record's values (Write) and reads them back (Read).
//
// The record holds lengths in one linear unit and the angle in one angular
// unit; the controls show them in the user's display units. Read converts
// back from the display units the last Write used (the record's own before
// any Write), so a record shown and read without a change comes back as it
// was. A height below twice the radius becomes twice the radius, and a
// negative third-person distance 0, both shown and stored.
//
// GUI thread only.

#include <QString>

#include "unit/LcOaUnit.h"

class LcNvViewer;
class LcOaAvatarSet;
class LcOaGlobalProps;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

class LcOmViewerSettingsPanel
{
public:
    enum
    {
        eIDC_RADIUS_LABEL = 13412,
        eIDC_HEIGHT_LABEL = 13413,
        eIDC_EYE_LABEL = 13414,
        eIDC_ANGLE_LABEL = 13415,
        eIDC_DISTANCE_LABEL = 13416,
        eIDC_COLLISION = 13406,
        eIDC_GRAVITY = 13407,
        eIDC_AUTO_CROUCH = 13417,
        eIDC_RADIUS = 13165,
        eIDC_HEIGHT = 13166,
        eIDC_EYE_OFFSET = 13168,
        eIDC_THIRD_PERSON = 13408,
        eIDC_CORRECTION = 13409,
        eIDC_AVATAR = 13410,
        eIDC_ANGLE = 13169,
        eIDC_DISTANCE = 13170,
        // Shown by the panel: the dialog's OK, Cancel and Defaults buttons,
        // and with the extra flag a control of the dialog's own.
        eIDC_OK = 1004,
        eIDC_CANCEL = 1003,
        eIDC_DEFAULTS = 13404,
        eIDC_EXTRA = 13411
    };
    // The list entry for no avatar.
    static constexpr unsigned kNoAvatarString = 13352;

    LcOmViewerSettingsPanel(QWidget *dialog, int showExtra, LcOaUnit::Linear linearUnit,
                            LcOaUnit::Angular angularUnit);
    ~LcOmViewerSettingsPanel();
    LcOmViewerSettingsPanel(const LcOmViewerSettingsPanel &) = delete;
    LcOmViewerSettingsPanel &operator=(const LcOmViewerSettingsPanel &) = delete;

    // Fills the avatar list from the set, once: a list that has entries
    // stays as it is.
    void FillAvatars(const LcOaAvatarSet *avatars);
    // The controls into the record; 0 (nothing written) when the record or
    // a control is missing.
    int Read(LcNvViewer *viewer) const;
    // The record into the controls, in the units props display.
    void Write(const LcNvViewer *viewer, const LcOaGlobalProps *props);
    // Empties the avatar list and the names behind it.
    void Clear();

    // The avatar name behind the selected entry; empty for no avatar.
    QString GetSelectedAvatar() const;

private:
    bool HasControls() const;

    QWidget *m_labels[5] = {};
    QCheckBox *m_collision = nullptr;
    QCheckBox *m_gravity = nullptr;
    QCheckBox *m_auto_crouch = nullptr;
    QLineEdit *m_radius = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_eye_offset = nullptr;
    QCheckBox *m_third_person = nullptr;
    QCheckBox *m_correction = nullptr;
    QComboBox *m_avatar = nullptr;
    QLineEdit *m_angle = nullptr;
    QLineEdit *m_distance = nullptr;
    LcOaUnit::Linear m_linear_unit;
    LcOaUnit::Angular m_angular_unit;
    // The units the controls show, set by Write.
    LcOaUnit::Linear m_shown_linear;
    LcOaUnit::Angular m_shown_angular;
    // The label templates, so that a second Write relabels from them.
    QString m_label_formats[5];
    const LcOaAvatarSet *m_avatars = nullptr;
};
