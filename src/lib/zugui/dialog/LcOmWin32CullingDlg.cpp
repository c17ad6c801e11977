// The culling options dialog.
#include "dialog/LcOmWin32CullingDlg.h"

#include <QByteArray>

#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUError.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Edits a set of culling values through check boxes, number fields and a mode list. Zero stands
// for an area test that is off or a clipping distance that is automatic, so Show turns zeros into
// check box states and ReadFields turns the states back into zeros. The constructor fills the
// controls through Show, and Defaults refills them the same way. Only OK, once every field has
// parsed, copies the result into m_values, so a caller reading GetValues after any other ending
// gets the values it passed in.
constexpr int kOKButton = 2;
constexpr int kWarningIcon = 3;
// Decimals shown, and whether small values get more.
constexpr int kDecimals = 5;
constexpr int kExtend = 1;

// Writes a number in the form ReadLocalizedFloat takes back in ReadFields. A buffer without text
// gives an empty string.
QString Localised(double value)
{
    LcUStringBuffer text;
    text.FormatLocalizedFloat(value, kDecimals, kExtend);
    return QString::fromUtf8(text.GetString() ? text.GetString() : "");
}

} // namespace

LcOmWin32CullingDlg::LcOmWin32CullingDlg(const Values &values, const Values &defaults, double cameraNear,
                                         double cameraFar, QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_values(values), m_defaults(defaults), m_camera_near(cameraNear),
      m_camera_far(cameraFar)
{
    setWindowTitle(QStringLiteral("Culling"));
    SetTitleKey("IDD_WIN32_CULLING_DLG");
    QGridLayout *grid = GetGrid();
    static const struct
    {
        int m_id;
        const char *m_key;
        const char *m_text;
    } kLabels[] = {{1031, "IDC_WIN32_CULLDLG_STATIC1", "Leave out items smaller than an area"},
                   {1032, "IDC_WIN32_CULLDLG_STATIC2", "Near clipping plane"},
                   {1033, "IDC_WIN32_CULLDLG_STATIC3", "Far clipping plane"},
                   {1034, "IDC_WIN32_CULLDLG_STATIC4", "Back faces:"},
                   {eIDC_AREA_STATIC, "IDC_WIN32_CULLDLG_STATIC5", "Area in pixels:"},
                   {eIDC_NEAR_STATIC, "IDC_WIN32_CULLDLG_STATIC6", "Distance:"},
                   {eIDC_FAR_STATIC, "IDC_WIN32_CULLDLG_STATIC7", "Distance:"}};
    // The order follows kLabels: entries 0 to 3 are headings, used only for the layout below,
    // while 4 to 6 are kept as members because UpdateEnabling greys them with their fields.
    // Reordering the table means changing these indices too.
    QLabel *labels[7];
    for (int i = 0; i < 7; ++i) {
        labels[i] = MakeControl<QLabel>(kLabels[i].m_id);
        labels[i]->setText(QString::fromUtf8(kLabels[i].m_text));
        SetTextKey(labels[i], kLabels[i].m_key);
    }
    m_area_label = labels[4];
    m_near_label = labels[5];
    m_far_label = labels[6];

    m_area_enable = MakeControl<QCheckBox>(eIDC_AREA_ENABLE);
    m_area_enable->setText(QStringLiteral("Enabled"));
    SetTextKey(m_area_enable, "IDC_WIN32_CULLDLG_AREA_ENABLE");
    m_near_auto = MakeControl<QCheckBox>(eIDC_NEAR_AUTO);
    m_near_auto->setText(QStringLiteral("Automatic"));
    SetTextKey(m_near_auto, "IDC_WIN32_CULLDLG_NEAR_AUTO");
    m_far_auto = MakeControl<QCheckBox>(eIDC_FAR_AUTO);
    m_far_auto->setText(QStringLiteral("Automatic"));
    SetTextKey(m_far_auto, "IDC_WIN32_CULLDLG_FAR_AUTO");
    m_area = MakeControl<QLineEdit>(eIDC_AREA);
    m_near = MakeControl<QLineEdit>(eIDC_NEAR);
    m_far = MakeControl<QLineEdit>(eIDC_FAR);
    auto *defaultsButton = MakeControl<QPushButton>(eIDC_DEFAULTS);
    defaultsButton->setText(QStringLiteral("Defaults"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // Defaults and replace what the user typed.
    defaultsButton->setAutoDefault(false);
    SetTextKey(defaultsButton, "IDC_WIN32_CULLDLG_DEFAULTS");

    // The back-face modes; an entry whose localised text is empty is left
    // out, so each entry carries its mode.
    m_backface = MakeControl<QComboBox>(eIDC_BACKFACE);
    static const char *const kModeKeys[3] = {"IDC_WIN32_CULLDLG_BACKFACE0", "IDC_WIN32_CULLDLG_BACKFACE1",
                                             "IDC_WIN32_CULLDLG_BACKFACE2"};
    static const char *const kModeTexts[3] = {"Draw back faces", "Hide back faces of solids",
                                              "Hide all back faces"};
    for (int mode = 0; mode < 3; ++mode) {
        // A key the tables lack keeps the shipped text.
        const unsigned short *text = LcUResource::FindString(kModeKeys[mode]);
        QString entry = text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text))
                             : QString::fromUtf8(kModeTexts[mode]);
        if (!entry.isEmpty())
            m_backface->addItem(entry, mode);
    }

    grid->addWidget(labels[0], 0, 0, 1, 3);
    grid->addWidget(m_area_enable, 1, 0);
    grid->addWidget(m_area_label, 1, 1);
    grid->addWidget(m_area, 1, 2);
    grid->addWidget(labels[1], 2, 0, 1, 3);
    grid->addWidget(m_near_auto, 3, 0);
    grid->addWidget(m_near_label, 3, 1);
    grid->addWidget(m_near, 3, 2);
    grid->addWidget(labels[2], 4, 0, 1, 3);
    grid->addWidget(m_far_auto, 5, 0);
    grid->addWidget(m_far_label, 5, 1);
    grid->addWidget(m_far, 5, 2);
    grid->addWidget(labels[3], 6, 0);
    grid->addWidget(m_backface, 6, 1, 1, 2);
    grid->addWidget(defaultsButton, 7, 2);

    Show(values);
    // The clicked signal comes only from the user, not from setChecked, so Show can set the boxes
    // without running OnCheck each time.
    for (QCheckBox *box : {m_area_enable, m_near_auto, m_far_auto})
        connect(box, &QCheckBox::clicked, this, [this] { OnCheck(); });
    connect(defaultsButton, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

// Fills every control from one set of values without touching m_values. It ends with
// UpdateEnabling because setting the boxes from code does not run OnCheck.
void LcOmWin32CullingDlg::Show(const Values &values)
{
    m_area_enable->setChecked(values.m_area != 0.0);
    m_near_auto->setChecked(values.m_near == 0.0);
    m_far_auto->setChecked(values.m_far == 0.0);
    m_area->setText(Localised(values.m_area));
    // An automatic distance shows the camera's own: with m_near 0 and a camera distance of 0.5 the
    // box is ticked and the greyed field reads 0.5. ReadFields still gives 0 for it while the box
    // stays ticked.
    m_near->setText(Localised(values.m_near == 0.0 ? m_camera_near : values.m_near));
    m_far->setText(Localised(values.m_far == 0.0 ? m_camera_far : values.m_far));
    // The entry is found by its stored mode, not by position: if the text of mode 0 is empty, mode
    // 1 sits at position 0. A mode without an entry falls back to the first one.
    int index = m_backface->findData(values.m_backface);
    m_backface->setCurrentIndex(index >= 0 ? index : 0);
    UpdateEnabling();
}

// The area box switches its field on, while the two automatic boxes switch theirs off, hence the
// opposite tests.
void LcOmWin32CullingDlg::UpdateEnabling()
{
    m_area->setEnabled(m_area_enable->isChecked());
    m_area_label->setEnabled(m_area_enable->isChecked());
    m_near->setEnabled(!m_near_auto->isChecked());
    m_near_label->setEnabled(!m_near_auto->isChecked());
    m_far->setEnabled(!m_far_auto->isChecked());
    m_far_label->setEnabled(!m_far_auto->isChecked());
}

// All three fields must parse, the disabled ones included, and the first failure in the order
// area, near, far ends the reading. Nothing is written to values before that, so on 0 the caller's
// values are unchanged.
int LcOmWin32CullingDlg::ReadFields(Values *values, QLineEdit **failed) const
{
    double parsed[3] = {};
    QLineEdit *edits[3] = {m_area, m_near, m_far};
    for (int i = 0; i < 3; ++i) {
        QByteArray text = edits[i]->text().toUtf8();
        // The user's locale reads the number, as it wrote it.
        if (!LcUStringBuffer::ReadLocalizedFloat(text.constData(), &parsed[i])) {
            if (failed)
                *failed = edits[i];
            return 0;
        }
    }
    // The boxes take precedence over the text: an unticked area box gives 0 even with 25 in the
    // field. A typed 0 has the same meaning as the box, so a near distance of 0 shows as automatic
    // next time.
    values->m_area = m_area_enable->isChecked() ? parsed[0] : 0.0;
    values->m_near = m_near_auto->isChecked() ? 0.0 : parsed[1];
    values->m_far = m_far_auto->isChecked() ? 0.0 : parsed[2];
    QVariant mode = m_backface->currentData();
    // With no entry selected there is no mode to read, and the one the dialog holds is kept.
    values->m_backface = mode.isValid() ? mode.toInt() : m_values.m_backface;
    return 1;
}

void LcOmWin32CullingDlg::OnCheck()
{
    Values ignored;
    ReadFields(&ignored, nullptr);
    UpdateEnabling();
}

// Resets the area and both distances but keeps the back-face mode currently chosen in the list.
// Only the controls change; the defaults take effect when OK is pressed.
void LcOmWin32CullingDlg::OnDefaults()
{
    Values shown = m_defaults;
    QVariant mode = m_backface->currentData();
    shown.m_backface = mode.isValid() ? mode.toInt() : m_values.m_backface;
    Show(shown);
}

QString LcOmWin32CullingDlg::InvalidNumberText(const QString &typed)
{
    static const char16_t kShipped[] = u"\"%s\" is not a number.";
    LcUWideStringBuffer text;
    LcOmWin32LocaleText::Format(&text, "IDD_WIN32_CULLING_DLG_INVALID_FLOAT",
                                reinterpret_cast<const unsigned short *>(kShipped),
                                reinterpret_cast<const unsigned short *>(typed.utf16()));
    // The text is copied into the returned string here, while the local buffer that holds it still
    // exists.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
}

// Accepts only a complete set of numbers. On a failure the field is focused and its text selected
// before the message appears, so the user can type over it once the message is closed.
void LcOmWin32CullingDlg::OnOK()
{
    Values values;
    QLineEdit *failed = nullptr;
    if (!ReadFields(&values, &failed)) {
        failed->setFocus();
        failed->selectAll();
        QString message = InvalidNumberText(failed->text());
        LcUError::MessageBoxA(reinterpret_cast<const unsigned short *>(message.utf16()), kOKButton,
                              kWarningIcon, -1);
        return;
    }
    m_values = values;
    done(eIDOK);
}
