// LcOmRenderWndOptsDlg: the render window's mode and size.
#include "view/LcOmRenderWndOptsDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// A numbered string of the host's resource module; its number when the
// module has none, so a missing text is seen rather than an empty entry.
QString Text(unsigned id)
{
    LcUWideStringBuffer text;
    if (!LcOmWin32BasicString::LoadResString(id, &text) || !text.GetString())
        return QString::number(id);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
}

// A spin control: two arrows beside its edit that step the number in it.
QScrollBar *MakeSpin(QWidget *parent)
{
    auto *spin = new QScrollBar(Qt::Vertical, parent);
    spin->setRange(LcOmRenderWndOptsDlg::kMinSize, LcOmRenderWndOptsDlg::kMaxSize);
    // The upper arrow raises the number, as a spin control's does.
    spin->setInvertedAppearance(true);
    spin->setInvertedControls(true);
    spin->setFixedWidth(spin->sizeHint().width());
    return spin;
}

// The spin follows its edit while the edit holds a number it can show, and
// a step of the spin writes its number into the edit.
void Couple(QLineEdit *edit, QScrollBar *spin)
{
    QObject::connect(spin, &QScrollBar::valueChanged, edit,
                     [edit](int value) { edit->setText(QString::number(value)); });
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            const QSignalBlocker block(spin);
            spin->setValue(value);
        }
    });
}

} // namespace

LcOmRenderWndOptsDlg::LcOmRenderWndOptsDlg(int width, int height, int mode, QWidget *parent)
    : QDialog(parent), m_width(width), m_height(height), m_mode(mode), m_mode_combo(new QComboBox(this)),
      m_width_edit(new QLineEdit(this)), m_height_edit(new QLineEdit(this)), m_width_spin(MakeSpin(this)),
      m_height_spin(MakeSpin(this))
{
    setObjectName(QStringLiteral("LcOmRenderWndOptsDlg"));
    setWindowTitle(QStringLiteral("Render Window Options"));
    LcOmDesktopResourceModule::SetControlId(m_mode_combo, eIDC_MODE);
    LcOmDesktopResourceModule::SetControlId(m_width_edit, eIDC_WIDTH);
    LcOmDesktopResourceModule::SetControlId(m_height_edit, eIDC_HEIGHT);
    LcOmDesktopResourceModule::SetControlId(m_width_spin, eIDC_WIDTH_SPIN);
    LcOmDesktopResourceModule::SetControlId(m_height_spin, eIDC_HEIGHT_SPIN);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    LcOmDesktopResourceModule::SetControlId(ok, eIDOK);
    LcOmDesktopResourceModule::SetControlId(cancel, eIDCANCEL);
    ok->setDefault(true);

    auto *grid = new QGridLayout(this);
    auto label = [this](const char *text, QWidget *buddy) {
        auto *made = new QLabel(QString::fromUtf8(text), this);
        made->setBuddy(buddy);
        return made;
    };
    grid->addWidget(label("&Render window:", m_mode_combo), 0, 0);
    grid->addWidget(m_mode_combo, 0, 1, 1, 3);
    grid->addWidget(label("&Width:", m_width_edit), 1, 0);
    grid->addWidget(m_width_edit, 1, 1);
    grid->addWidget(m_width_spin, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), this), 1, 3);
    grid->addWidget(label("&Height:", m_height_edit), 2, 0);
    grid->addWidget(m_height_edit, 2, 1);
    grid->addWidget(m_height_spin, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), this), 2, 3);
    // The arrows are as tall as their edit.
    for (QScrollBar *spin : {m_width_spin, m_height_spin})
        spin->setFixedHeight(m_width_edit->sizeHint().height());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 4);

    Couple(m_width_edit, m_width_spin);
    Couple(m_height_edit, m_height_spin);
    connect(m_mode_combo, &QComboBox::activated, this, [this] { OnSelchangeMode(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int LcOmRenderWndOptsDlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void LcOmRenderWndOptsDlg::OnInitDialog()
{
    m_initialised = true;
    m_mode_combo->clear();
    for (unsigned id : kModeStrings)
        m_mode_combo->addItem(Text(id));
    UpdateData(0);
}

void LcOmRenderWndOptsDlg::OnSelchangeMode()
{
    UpdateData(1);
    EnableSides();
}

void LcOmRenderWndOptsDlg::OnOK()
{
    if (UpdateData(1))
        accept();
}

int LcOmRenderWndOptsDlg::UpdateData(int save)
{
    if (!save) {
        // A mode outside the list selects nothing, as a combo box given an
        // index it does not have.
        m_mode_combo->setCurrentIndex(m_mode >= 0 && m_mode < m_mode_combo->count() ? m_mode : -1);
        m_width_edit->setText(QString::number(m_width));
        m_height_edit->setText(QString::number(m_height));
        EnableSides();
        return 1;
    }
    // In the exchange's order: the mode, then each side; a refused side
    // leaves the values after it as they were.
    m_mode = m_mode_combo->currentIndex();
    const int ranged = m_mode != 0;
    int width = 0, height = 0;
    if (!ReadSide(m_width_edit, ranged, &width))
        return 0;
    m_width = width;
    if (!ReadSide(m_height_edit, ranged, &height))
        return 0;
    m_height = height;
    return 1;
}

int LcOmRenderWndOptsDlg::ReadSide(QLineEdit *edit, int ranged, int *value)
{
    bool ok = false;
    const int read = edit->text().trimmed().toInt(&ok);
    if (ok && (!ranged || (read >= kMinSize && read <= kMaxSize))) {
        *value = read;
        return 1;
    }
    const QString text =
        ok ? QStringLiteral("Please enter an integer between %1 and %2.").arg(kMinSize).arg(kMaxSize)
           : QStringLiteral("Please enter an integer.");
    LcOmMessageBox::Show(text, LcUError::eMB_OK | LcUError::eMB_ICONWARNING, this);
    edit->setFocus();
    edit->selectAll();
    return 0;
}

void LcOmRenderWndOptsDlg::EnableSides()
{
    const bool sized = m_mode_combo->currentIndex() != 0;
    for (QWidget *control : {static_cast<QWidget *>(m_width_edit), static_cast<QWidget *>(m_height_edit),
                             static_cast<QWidget *>(m_width_spin), static_cast<QWidget *>(m_height_spin)})
        control->setEnabled(sized);
}
