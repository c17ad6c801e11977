#pragma once
// LcOmWin32CullingDlg: the culling options of a review (template 104): the
// area below which items are left out, the near and far distances (0 for
// automatic, when the edits show the camera's own distances) and the
// back-face mode.
//
// Numbers are shown and read in the user's locale (a decimal comma where
// the locale has one). OK reads the three edits and, on the first that is
// not a number, puts the focus there, says so and stays open.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "dialog/LcOmWin32LocaleDlg.h"

class LcOmWin32CullingDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 104,
        eIDC_DEFAULTS = 1035,
        eIDC_AREA_ENABLE = 1036,
        eIDC_NEAR_AUTO = 1037,
        eIDC_FAR_AUTO = 1038,
        eIDC_NEAR = 1039,
        eIDC_FAR = 1040,
        eIDC_BACKFACE = 1041,
        eIDC_AREA = 1042,
        eIDC_AREA_STATIC = 1043,
        eIDC_NEAR_STATIC = 1044,
        eIDC_FAR_STATIC = 1045
    };

    // The values a culling element holds (0 area: off; 0 near or far:
    // automatic) and the camera's distances shown while automatic.
    struct Values
    {
        double m_area = 0.0;
        double m_near = 0.0;
        double m_far = 0.0;
        int m_backface = 1;
    };

    LcOmWin32CullingDlg(const Values &values, const Values &defaults, double cameraNear, double cameraFar,
                        QWidget *owner);

    // The values after OK.
    const Values &GetValues() const { return m_values; }

    // The message for an edit that does not hold a number.
    static QString InvalidNumberText(const QString &typed);

protected:
    void OnOK() override;

private:
    void Show(const Values &values);
    // Reads the fields into values; 0 and the failing edit when one is not
    // a number.
    int ReadFields(Values *values, QLineEdit **failed) const;
    void UpdateEnabling();
    void OnCheck();
    void OnDefaults();

    Values m_values;
    Values m_defaults;
    double m_camera_near;
    double m_camera_far;
    QComboBox *m_backface;
    QCheckBox *m_area_enable;
    QCheckBox *m_near_auto;
    QCheckBox *m_far_auto;
    QLineEdit *m_area;
    QLineEdit *m_near;
    QLineEdit *m_far;
    QLabel *m_area_label;
    QLabel *m_near_label;
    QLabel *m_far_label;
};
