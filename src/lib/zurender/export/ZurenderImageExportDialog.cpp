/*
 * Shows the export settings in Qt widgets over a ZurenderImageExportChoice, which holds the values
 * and applies the rules. Handlers pass what the user typed or picked to the choice, then Show
 * writes the whole choice back into the widgets. The file and width fields have no handler of
 * their own, so their text is read when another event needs it, at the latest on OK.
 */
#include "export/ZurenderImageExportDialog.h"

#include "export/ZurenderExportFormats.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace
{

constexpr int kTemplate = 924;
// The list position is the format index, so these names follow the order of the format table.
const char *const kFormatNames[ZurenderExportFormats::eCOUNT] = {
    "Targa image",   "TIFF image",         "JPEG image",      "Windows bitmap",
    "EPX image",     "PostScript",         "Kit image",       "Radiance HDR image",
    "OpenEXR image", "Panoramic VR movie", "Object VR movie", "Printer"};
// The position is the SizeMode value handed to OnSizeSelect.
const char *const kSizeModes[4] = {"Explicit size", "Keep the view's aspect", "The view's size",
                                   "The printer page"};

} // namespace

ZurenderImageExportDialog::ZurenderImageExportDialog(int viewWidth, int viewHeight,
                                                     const std::string &fileName, int width, int height,
                                                     int format, QWidget *parent)
    : LcOmResizableDialog("Vistrel Image Export", kTemplate, parent), m_choice(viewWidth, viewHeight)
{
    setWindowTitle(QStringLiteral("Vistrel Image Export"));
    auto *grid = new QGridLayout(this);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QString::number(eFILE_NAME));
    m_browse = new QPushButton(tr("Browse..."), this);
    m_browse->setObjectName(QString::number(eBROWSE));
    m_width = new QLineEdit(this);
    m_width->setObjectName(QString::number(eWIDTH));
    m_height = new QLineEdit(this);
    m_height->setObjectName(QString::number(eHEIGHT));
    for (QLineEdit *edit : {m_width, m_height})
        edit->setValidator(new QIntValidator(1, ZurenderExportFormats::kMaxSide, edit));
    m_size = new QComboBox(this);
    m_size->setObjectName(QString::number(eSIZE_MODE));
    for (const char *mode : kSizeModes)
        m_size->addItem(QString::fromUtf8(mode));
    auto *frame = new QFrame(this);
    frame->setObjectName(QString::number(eFRAME));
    frame->setFrameShape(QFrame::HLine);
    m_format = new QComboBox(this);
    m_format->setObjectName(QString::number(eFORMAT));
    for (int i = 0; i < ZurenderExportFormats::eCOUNT; ++i) {
        const char *extension = ZurenderExportFormats::Get(i)->extension;
        // Gives "JPEG image (*.jpg)", and plain "Printer" for the row without an extension.
        m_format->addItem(QString::fromUtf8(kFormatNames[i]) +
                          (extension[0] ? QString(" (*%1)").arg(QString::fromUtf8(extension)) : QString()));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    grid->addWidget(new QLabel(tr("File:"), this), 0, 0);
    grid->addWidget(m_file, 0, 1, 1, 2);
    grid->addWidget(m_browse, 0, 3);
    grid->addWidget(new QLabel(tr("Format:"), this), 1, 0);
    grid->addWidget(m_format, 1, 1, 1, 3);
    grid->addWidget(frame, 2, 0, 1, 4);
    grid->addWidget(new QLabel(tr("Size:"), this), 3, 0);
    grid->addWidget(m_size, 3, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Width:"), this), 4, 0);
    grid->addWidget(m_width, 4, 1);
    grid->addWidget(new QLabel(tr("Height:"), this), 4, 2);
    grid->addWidget(m_height, 4, 3);
    grid->addWidget(buttons, 5, 0, 1, 4, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);

    // The choice is filled and shown before the handlers are connected: the first addItem on an
    // empty list already changes its current index, which would otherwise run a handler before
    // Start.
    m_choice.Start(fileName, width, height, format);
    Show();

    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The typed name is taken first, so the new extension goes onto what the field shows and
        // not onto an older name.
        m_choice.SetFileName(m_file->text().toStdString());
        m_choice.OnFormatSelect(index);
        Show();
    });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Typed values are taken under the old mode, because the new one may compute from them:
        // with a 1600 x 800 view and 450 just typed as the height, keeping the aspect gives a
        // width of 900.
        TakeTyped();
        m_choice.OnSizeSelect(index);
        Show();
    });
    // textEdited fires for the user's edits only, so the setText calls in Show do not come back
    // here.
    connect(m_height, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_choice.OnHeightEdit(text.toInt());
        Show();
    });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        TakeTyped();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The choice drops edits of a disabled field. With the aspect kept, the width text is ignored and
// the height gives the width again. Text that is no number, such as an empty field, counts as 0.
void ZurenderImageExportDialog::TakeTyped()
{
    m_choice.SetFileName(m_file->text().toStdString());
    m_choice.OnWidthEdit(m_width->text().toInt());
    m_choice.OnHeightEdit(m_height->text().toInt());
}

void ZurenderImageExportDialog::Show()
{
    // Without the blockers, setCurrentIndex could run the handlers, which read the fields and call
    // Show again.
    const QSignalBlocker blockFormat(m_format), blockSize(m_size);
    m_file->setText(QString::fromStdString(m_choice.GetFileName()));
    m_width->setText(QString::number(m_choice.GetWidth()));
    m_height->setText(QString::number(m_choice.GetHeight()));
    m_format->setCurrentIndex(m_choice.GetFormat());
    // Sets the list back when the choice refused the picked mode, as with the aspect of a view
    // that has no height.
    m_size->setCurrentIndex(m_choice.GetSizeMode());
    m_file->setEnabled(m_choice.IsFileEnabled());
    m_browse->setEnabled(m_choice.IsFileEnabled());
    m_width->setEnabled(m_choice.IsWidthEnabled());
    m_height->setEnabled(m_choice.IsHeightEnabled());
    m_ok->setEnabled(m_choice.IsOkEnabled());
}

void ZurenderImageExportDialog::OnBrowse()
{
    // The row is never null, since the choice stores only indices of the table.
    const ZurenderExportFormat *row = ZurenderExportFormats::Get(m_choice.GetFormat());
    const QString extension = QString::fromUtf8(row->extension);
    const QString filter =
        QString("%1 (*%2);;%3 (*)")
            .arg(QString::fromUtf8(kFormatNames[m_choice.GetFormat()]), extension, tr("All files"));
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), m_file->text(), filter);
    // A cancelled file dialog answers an empty string, and the earlier name stays. A chosen name
    // is stored as it comes, with no extension added here.
    if (chosen.isEmpty())
        return;
    m_choice.SetFileName(chosen.toStdString());
    Show();
}
