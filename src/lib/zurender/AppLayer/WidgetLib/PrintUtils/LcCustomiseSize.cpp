/*
 * Carries two integers from the caller into two edits and back again. Run keeps the caller's
 * pointers, Init fills the edits through them, and the modal loop then starts. The OK button leads
 * to Accept, which turns each text into a side with SideOf and writes it through the same pointer.
 * Run does not clear the pointers when it ends, so the integers must outlive any later Init or
 * Accept.
 */
#include "PrintUtils/LcCustomiseSize.h"

#include "PrintUtils/LcLetterFilter.h"
#include "PrintUtils/LfDialogNumber.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

namespace
{
enum : unsigned
{
    kOk = 50020,
    kCancel = 50021,
    kHeight = 50022,
    kWidth = 50023,
    kWidthCaption = 50024,
    kHeightCaption = 50025
};
} // namespace

LcCustomiseSize::LcCustomiseSize(QWidget *parent, const QFont *font) : QDialog(parent), m_font(font)
{
    m_width = new QLineEdit(this);
    m_height = new QLineEdit(this);
    m_widthCaption = new QLabel(this);
    m_heightCaption = new QLabel(this);
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    LfSetControlId(m_ok, kOk);
    LfSetControlId(m_cancel, kCancel);
    LfSetControlId(m_width, kWidth);
    LfSetControlId(m_height, kHeight);
    LfSetControlId(m_widthCaption, kWidthCaption);
    LfSetControlId(m_heightCaption, kHeightCaption);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_widthCaption, 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(m_heightCaption, 1, 0);
    grid->addWidget(m_height, 1, 1);
    grid->addWidget(m_ok, 2, 0);
    grid->addWidget(m_cancel, 2, 1);
    m_ok->setDefault(true);
    // OK goes to Accept, not straight to QDialog::accept, so both values are written before the
    // dialog closes.
    connect(m_ok, &QPushButton::clicked, this, &LcCustomiseSize::Accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // As a child of the dialog the filter lives as long as the edits it watches. It stops typed
    // letters only; pasted text can still hold them, which SideOf has to cope with.
    auto *letters = new LcLetterFilter(this);
    letters->Watch(m_width);
    letters->Watch(m_height);
}

int LcCustomiseSize::Run(int *width, int *height)
{
    if (!width || !height)
        return QDialog::Rejected;
    m_widthOut = width;
    m_heightOut = height;
    Init();
    return exec();
}

void LcCustomiseSize::Init()
{
    LcResourceScope scope;
    ToolTipCreate(this);
    setWindowTitle(LfNotifyText(9470));
    m_ok->setText(LfNotifyText(9471));
    m_cancel->setText(LfNotifyText(9472));
    m_widthCaption->setText(LfNotifyText(9473));
    m_heightCaption->setText(LfNotifyText(9474));
    // Without a Run before it Init has no pointers, and the edits keep their text.
    if (m_widthOut)
        m_width->setText(QString::number(*m_widthOut));
    if (m_heightOut)
        m_height->setText(QString::number(*m_heightOut));
    ToolTipAddTool(m_width, LfGetWidgetHelpString(75, kWidth));
    ToolTipAddTool(m_height, LfGetWidgetHelpString(75, kHeight));
    if (m_font)
        LfSetDialogFont(this, m_font, 1);
}

int LcCustomiseSize::SideOf(const std::string &text, int keep)
{
    int value = 0;
    if (!LfReadInt(text, value))
        return keep;
    // The absolute value in 64 bits, so the most negative int does not
    // overflow.
    const long long side = std::llabs(static_cast<long long>(value));
    // "-300" gives 300, "0" gives 1 and "9000" gives 8912; text without a number has already
    // returned keep, unclamped.
    return side == 0 ? 1 : side > kMaximumSide ? kMaximumSide : static_cast<int>(side);
}

void LcCustomiseSize::Accept()
{
    // The caller's present value is the fallback, so an emptied edit leaves it unchanged.
    if (m_widthOut)
        *m_widthOut = SideOf(m_width->text().left(256).toStdString(), *m_widthOut);
    if (m_heightOut)
        *m_heightOut = SideOf(m_height->text().left(256).toStdString(), *m_heightOut);
    accept();
}
