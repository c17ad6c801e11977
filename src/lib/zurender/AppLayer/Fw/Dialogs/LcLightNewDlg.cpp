// The kit's headers come before Qt's, whose keywords they use as names.
#include "sn_api.h"
#include "sn_shidx.h"

#include "Dialogs/LcLightNewDlg.h"

#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr int kCaptionText = 9200, kOkText = 9201, kCancelText = 9202, kNameLabelText = 9203,
              kKindLabelText = 9204;
// The kit's name of the light entity type.
constexpr int kLightTypeName = 427;

QString Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}

// The first max characters (code points) of text.
QString FirstCharacters(const QString &text, int max)
{
    // Counting code points rather than UTF-16 units keeps a surrogate pair whole at the cut.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= max)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), max);
}
} // namespace

// Builds the controls and their layout only; captions and the list of kinds are filled by
// OnInitDialog on each run. The object names carry the control numbers, so a control can be found
// by its number.
LcLightNewDlg::LcLightNewDlg(QWidget *parent, unsigned shaderClass)
    : QDialog(parent), m_shaderClass(shaderClass)
{
    setObjectName(QString::number(kTemplate));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(kNameEdit));
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QString::number(kKindCombo));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QString::number(kNameLabel));
    m_nameLabel->setBuddy(m_name);
    m_kindLabel = new QLabel(this);
    m_kindLabel->setObjectName(QString::number(kKindLabel));
    m_kindLabel->setBuddy(m_kinds);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto *form = new QFormLayout;
    form->addRow(m_nameLabel, m_name);
    form->addRow(m_kindLabel, m_kinds);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &LcLightNewDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LcLightNewDlg::reject);
}

// The caller's pointer is cleared first, so it stays null after a cancel or when no light could be
// made. It is also kept in m_light for accept() to write through, so it must remain valid until
// the modal loop ends. A null pointer is allowed.
int LcLightNewDlg::DoModal(_LtEntity **light)
{
    LcResourceScope scope;
    if (light)
        *light = nullptr;
    m_light = light;
    OnInitDialog();
    return exec();
}

void LcLightNewDlg::OnInitDialog()
{
    LcResourceScope scope;
    m_name->setText(Text(kLightTypeName));
    setWindowTitle(Text(kCaptionText));
    m_ok->setText(Text(kOkText));
    m_cancel->setText(Text(kCancelText));
    m_nameLabel->setText(Text(kNameLabelText));
    m_kindLabel->setText(Text(kKindLabelText));

    m_kinds->clear();
    // Row i of the combo box stands for m_indices[i], so both are emptied together and grow
    // together.
    m_indices.clear();
    LtNat32 flags = 0, count = 0;
    const uint16_t *indices = nullptr;
    // If bit 2 is set in the result or no array comes back, both lists stay empty and the dialog
    // still opens.
    if (!(LiShaderClassGetIndices(m_shaderClass, 0, &flags, &count, &indices) & 2) && indices) {
        for (LtNat32 i = 0; i < count; ++i) {
            const char *name = LiShaderIndexGetString(indices[i]);
            // A shader without a name still gets a row, an empty one, since skipping it would
            // shift the later rows against m_indices.
            m_kinds->addItem(QString::fromUtf8(name ? name : ""));
            m_indices.push_back(indices[i]);
        }
    }
    // With no kinds the selection is -1, which accept() takes as nothing to create.
    m_kinds->setCurrentIndex(m_indices.empty() ? -1 : 0);
    // Without a framework font the dialog keeps the one it has.
    LfSetDialogFont(this, nullptr, 1);
    m_name->setFocus();
}

// Returns the name cut to kMaxName characters and, if asked, the shader index of the chosen row.
// Without a valid row the index is 0, which a real shader could also have, so accept() checks the
// row itself.
unsigned LcLightNewDlg::GetNames(QString &name, unsigned short *index) const
{
    name = FirstCharacters(m_name->text(), kMaxName);
    if (index) {
        const int row = m_kinds->currentIndex();
        *index = row >= 0 && row < static_cast<int>(m_indices.size()) ? m_indices[row] : 0;
    }
    return 0;
}

void LcLightNewDlg::accept()
{
    LcResourceScope scope;
    QString name;
    unsigned short index = 0;
    GetNames(name, &index);
    const int row = m_kinds->currentIndex();
    if (row >= 0 && row < static_cast<int>(m_indices.size())) {
        if (LtShader shader = LiShaderCreateByIndex(m_shaderClass, index)) {
            // The bytes are held in a local variable because the pointer from constData() is valid
            // only while the array lives.
            const QByteArray text = name.toUtf8();
            _LtEntity *light = LiEntityCreateLight(text.constData(), shader);
            if (m_light)
                *m_light = light;
        }
    }
    // The dialog closes as accepted whether or not a light was made, so a caller learns the
    // outcome from the pointer it gave to DoModal, not from the result code.
    QDialog::accept();
}
