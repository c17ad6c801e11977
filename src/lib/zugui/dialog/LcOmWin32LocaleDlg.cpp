// Common part of the localised modal dialogs: OK and Cancel, texts by key,
// centring.
#include "dialog/LcOmWin32LocaleDlg.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "dialog/LcOmWin32LocaleText.h"

// Builds the frame that derived dialogs fill: their constructors put controls into m_grid above
// the button row and register text keys, which take effect only in DoModal.
LcOmWin32LocaleDlg::LcOmWin32LocaleDlg(int templateId, QWidget *owner) : QDialog(owner)
{
    setObjectName(QString::number(templateId));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    outer->addLayout(m_grid);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setObjectName(QString::number(eIDOK));
    m_cancel->setObjectName(QString::number(eIDCANCEL));
    m_ok->setDefault(true);
    outer->addWidget(buttons);
    SetTextKey(m_ok, "IDC_WIN32_IDOK");
    SetTextKey(m_cancel, "IDC_WIN32_IDCANCEL");
    // OK goes through OnOK, which may keep the dialog open; Cancel, Escape
    // and closing the window reject it.
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LcOmWin32LocaleDlg::SetDlgFont(QWidget *) {}

void LcOmWin32LocaleDlg::OnOK()
{
    done(eIDOK);
}

void LcOmWin32LocaleDlg::ApplyTexts()
{
    // A null control stands for the window itself, whose title is then replaced.
    for (const auto &[control, key] : m_keys)
        LcOmWin32LocaleText::Apply(control ? control : this, key);
}

void LcOmWin32LocaleDlg::Centre()
{
    // The localised texts can change the size needed, so the dialog is resized before its frame is
    // measured.
    adjustSize();
    QWidget *owner = parentWidget();
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    QRect work = screen ? screen->availableGeometry() : QRect();
    QRect over = work;
    if (owner && owner->isVisible() && !owner->isMinimized())
        over = owner->frameGeometry();
    QRect frame = frameGeometry();
    QPoint topLeft(over.center().x() - frame.width() / 2, over.center().y() - frame.height() / 2);
    if (work.isValid()) {
        // In a work area from 0 to 1919, a frame 400 wide can start at 1520 at most (1919 - 400 +
        // 1). The max is applied last, so a dialog larger than the work area keeps its top left
        // corner inside.
        topLeft.setX(std::max(work.left(), std::min(topLeft.x(), work.right() - frame.width() + 1)));
        topLeft.setY(std::max(work.top(), std::min(topLeft.y(), work.bottom() - frame.height() + 1)));
    }
    move(topLeft);
}

int LcOmWin32LocaleDlg::DoModal()
{
    SetDlgFont(this);
    ApplyTexts();
    // Runs after ApplyTexts, because an override may extend the localised title, and before
    // Centre, which needs the final content.
    OnInitDialog();
    Centre();
    int result = exec();
    // QDialog::Rejected is 0, so it is mapped to 2; other codes pass through.
    return result == QDialog::Rejected ? eIDCANCEL : result;
}
