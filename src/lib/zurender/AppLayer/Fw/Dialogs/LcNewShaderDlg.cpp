/*
 * Offers shader classes in one list and the shaders of the selected class in another, then builds
 * an entity from the pair. Initialise fills the class list from the mask, a selection change makes
 * OnClassChanged refill the shader list, and accept creates the shader and its entity. Rows are
 * the link between lists and kit: m_classIds and m_shaderIndices run parallel to the two lists and
 * must change together with them.
 */
#include "Dialogs/LcNewShaderDlg.h"

#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace
{
QString Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}

bool Allows(_LtEntityMask *mask, LtNat32 type)
{
    // The type counts as allowed when the operation hands back the mask itself.
    return LiEntityMaskFlagOperation(mask, 4, type) == mask;
}

// The entity types of the shader classes, the index strings naming them
// and their class ids.
struct ShaderClass
{
    LtNat32 entityType;
    unsigned nameIndex;
    unsigned classId;
};
// Order matters: Initialise takes the first four rows as a block when the mask allows kAnyShader.
constexpr ShaderClass kClasses[] = {
    {192, 1, 0x50001}, {193, 2, 0x50002}, {194, 3, 0x50003}, {195, 4, 0x50004}, {17, 14, 0x8C0001},
};
constexpr LtNat32 kAnyShader = 4;
} // namespace

// Signals are connected here and not in Initialise, so running the same dialog again does not
// connect them twice. The texts are left to Initialise.
LcNewShaderDlg::LcNewShaderDlg(QWidget *parent) : QDialog(parent)
{
    m_classLabel = new QLabel(this);
    m_classLabel->setObjectName(QStringLiteral("50000"));
    m_shaderLabel = new QLabel(this);
    m_shaderLabel->setObjectName(QStringLiteral("50001"));
    m_classes = new QListWidget(this);
    m_classes->setObjectName(QStringLiteral("50010"));
    m_shaders = new QListWidget(this);
    m_shaders->setObjectName(QStringLiteral("50011"));
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_classLabel, 0, 0);
    grid->addWidget(m_shaderLabel, 0, 1);
    grid->addWidget(m_classes, 1, 0);
    grid->addWidget(m_shaders, 1, 1);
    grid->addWidget(m_ok, 2, 0);
    grid->addWidget(m_cancel, 2, 1);
    connect(m_ok, &QPushButton::clicked, this, &LcNewShaderDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &LcNewShaderDlg::reject);
    connect(m_classes, &QListWidget::itemSelectionChanged, this, [this] { OnClassChanged(); });
    connect(m_shaders, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

int LcNewShaderDlg::Run(_LtEntity **answer, _LtEntityMask *mask)
{
    Initialise(answer, mask);
    return exec();
}

void LcNewShaderDlg::AddClass(unsigned nameIndex, unsigned classId)
{
    if (m_classCount >= kMaxClasses)
        return;
    const char *name = LiShaderIndexGetString(nameIndex);
    // A class without a name still gets a row, because row numbers index m_classIds.
    m_classes->addItem(QString::fromUtf8(name ? name : ""));
    m_classIds[m_classCount++] = classId;
}

void LcNewShaderDlg::Initialise(_LtEntity **answer, _LtEntityMask *mask)
{
    LcResourceScope scope;
    m_answer = answer;
    m_mask = mask;
    m_classCount = 0;
    m_selectedClass = -1;
    m_classes->clear();
    m_shaders->clear();
    m_shaderIndices.clear();
    setWindowTitle(Text(9218));
    m_cancel->setText(Text(9219));
    m_ok->setText(Text(9220));
    m_classLabel->setText(Text(9221));
    m_shaderLabel->setText(Text(9222));
    if (Allows(mask, kAnyShader)) {
        for (int i = 0; i < 4; ++i)
            AddClass(kClasses[i].nameIndex, kClasses[i].classId);
    } else {
        for (const ShaderClass &c : kClasses)
            if (Allows(mask, c.entityType))
                AddClass(c.nameIndex, c.classId);
    }
    // Selecting the row fires OnClassChanged at once, which looks up the class id, so this has to
    // come after the ids are stored.
    if (m_classCount == 1)
        m_classes->setCurrentRow(0);
    if (LcApplication *app = LfApp(); app && app->GetFont())
        LfSetDialogFont(this, static_cast<const QFont *>(app->GetFont()), 1);
}

void LcNewShaderDlg::OnClassChanged()
{
    const QList<QListWidgetItem *> chosen = m_classes->selectedItems();
    if (chosen.isEmpty()) {
        m_selectedClass = -1;
        m_shaders->clear();
        m_shaderIndices.clear();
        return;
    }
    const int row = m_classes->row(chosen.front());
    // Selecting the same class again keeps the shader list and the choice made in it.
    if (row == m_selectedClass)
        return;
    m_selectedClass = row;
    m_shaders->clear();
    m_shaderIndices.clear();
    LtNat32 flags = 0, count = 0;
    const uint16_t *indices = nullptr;
    // If the kit reports failure or gives no indices, the class stays selected with an empty
    // shader list, and accept then finds nothing to make.
    if (LiShaderClassGetIndices(ClassId(row), 0, &flags, &count, &indices) & 2 || !indices)
        return;
    for (LtNat32 i = 0; i < count; ++i) {
        const char *name = LiShaderIndexGetString(indices[i]);
        m_shaders->addItem(QString::fromUtf8(name ? name : ""));
        m_shaderIndices.push_back(indices[i]);
    }
}

void LcNewShaderDlg::accept()
{
    const int shader = m_shaders->currentRow();
    // A shader is made only from a selected row that has an index behind it. Otherwise OK still
    // closes the dialog as accepted and leaves *m_answer alone, so a caller should set it to null
    // beforehand to tell the cases apart.
    if (m_selectedClass >= 0 && shader >= 0 && shader < static_cast<int>(m_shaderIndices.size()) &&
        !m_shaders->selectedItems().isEmpty()) {
        if (LtShader made = LiShaderCreateByIndex(ClassId(m_selectedClass), m_shaderIndices[shader])) {
            _LtEntity *entity = LiEntityCreateShader(nullptr, made);
            if (entity && m_answer)
                *m_answer = entity;
        }
    }
    QDialog::accept();
}

void LcNewShaderDlg::reject()
{
    // Unlike an OK without a result, cancelling overwrites whatever the caller had stored.
    if (m_answer)
        *m_answer = nullptr;
    QDialog::reject();
}
