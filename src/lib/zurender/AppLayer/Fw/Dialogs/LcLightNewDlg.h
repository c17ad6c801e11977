#pragma once
// LcLightNewDlg: asks for the name and the kind of a new light and makes
// the light entity. The kinds are the kit's light shaders, in the kit's
// order; the name starts as the name of the light entity type. OK makes
// the light over a new shader of the chosen kind; Cancel makes nothing.
//
// Names come from typing and pasting: the name handed to the kit is cut to
// kMaxName characters, on a character boundary, so a long name in a
// multi-byte script never leaves half a character behind.
#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct _LtEntity;

class LcLightNewDlg : public QDialog
{
public:
    static constexpr int kTemplate = 529;
    static constexpr int kNameEdit = 50010, kKindCombo = 50011, kNameLabel = 50000, kKindLabel = 50001;
    static constexpr unsigned kLightShaderClass = 0x50008;
    static constexpr int kMaxName = 255;

    // shaderClass is where the kinds come from: the light shaders unless a
    // caller (a test) names another class.
    explicit LcLightNewDlg(QWidget *parent = nullptr, unsigned shaderClass = kLightShaderClass);

    // Clears *light and runs the dialog: the modal result. After OK *light
    // holds the new light, or stays null when the kit could not make it.
    int DoModal(_LtEntity **light);
    // The name (at most kMaxName characters) and the shader index of the
    // chosen kind (0 without one); 0.
    unsigned GetNames(QString &name, unsigned short *index) const;

    // Fills the texts and the kinds, as the dialog does when it opens.
    void OnInitDialog();
    void accept() override;

    QLineEdit *NameEdit() const { return m_name; }
    QComboBox *KindCombo() const { return m_kinds; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    _LtEntity **m_light = nullptr;
    unsigned m_shaderClass;
    std::vector<unsigned short> m_indices;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kinds = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
