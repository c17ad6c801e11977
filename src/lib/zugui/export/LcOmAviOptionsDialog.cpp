// LcOmAviOptionsDialog: uncompressed or Motion-JPEG, with a preview.
#include "export/LcOmAviOptionsDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "export/LcOmAVIFormatPlugin.h"
#include "export/LcOmAviWriter.h"
#include "imageformat/LcOpImage.h"
#include "imageformat/LcOpImageHeader.h"
#include "jpeg/LcOmJpegFile.h"

namespace
{

// A picture of blue, green, red rows, bottom first, padded to 4 bytes.
QImage FromFrame(const unsigned char *pixels, int width, int height)
{
    // The result owns its pixels, so it does not depend on the source once this returns.
    QImage image(width, height, QImage::Format_RGB32);
    const uint32_t row = LcOmAviWriter::RowBytes(width);
    // y counts from the top as QImage does, while the source begins with the bottom row: in a
    // picture 4 rows high, y = 0 reads source row 3. The widening to size_t keeps the offset from
    // being computed in 32 bits.
    for (int y = 0; y < height; ++y) {
        const unsigned char *p = pixels + size_t(height - 1 - y) * row;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, p += 3)
            out[x] = qRgb(p[2], p[1], p[0]);
    }
    return image;
}

} // namespace

// The preview is a square of size by size pixels. Just the pointer is kept, so the caller's pixels
// must last as long as the dialog; null shows no picture.
LcOmAviOptionsDialog::LcOmAviOptionsDialog(const unsigned char *preview, int size, QWidget *parent)
    : QDialog(parent), m_preview(preview), m_size(size)
{
    setWindowTitle(QStringLiteral("Video Compression"));
    auto *grid = new QGridLayout(this);
    m_plain = new QRadioButton(QStringLiteral("&Uncompressed frames"), this);
    m_jpeg = new QRadioButton(QStringLiteral("&Motion-JPEG"), this);
    m_quality = new QSpinBox(this);
    m_quality->setRange(1, 100);
    m_quality->setValue(75);
    m_picture = new QLabel(this);
    // A label at least one pixel wide, also when size is 0.
    m_picture->setFixedSize(std::max(size, 1), std::max(size, 1));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(m_plain, 0, 0, 1, 2);
    grid->addWidget(m_jpeg, 1, 0, 1, 2);
    // The label's mnemonic takes the keyboard to the quality box.
    auto *qualityLabel = new QLabel(QStringLiteral("&Quality:"), this);
    qualityLabel->setBuddy(m_quality);
    grid->addWidget(qualityLabel, 2, 0);
    grid->addWidget(m_quality, 2, 1);
    grid->addWidget(m_picture, 0, 2, 4, 1);
    grid->addWidget(buttons, 4, 0, 1, 3);
    // Set before the signals are connected, so these starting values do not draw the preview; the
    // last line of the constructor draws it once.
    m_plain->setChecked(true);
    m_quality->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Radio buttons under one parent exclude each other, so this button's toggled signal reports a
    // change in either direction and m_plain needs no connection.
    connect(m_jpeg, &QRadioButton::toggled, this, [this](bool on) {
        m_quality->setEnabled(on);
        ShowPreview();
    });
    connect(m_quality, &QSpinBox::valueChanged, this, [this] { ShowPreview(); });
    ShowPreview();
}

void LcOmAviOptionsDialog::SetChoice(int flags, uint32_t handler, int quality)
{
    // Both are needed: the Motion-JPEG handler without the codec flag still selects uncompressed
    // frames.
    const bool jpeg = (flags & LcOmAVIFormatPlugin::kCodecChosen) && handler == LcOmAviWriter::kMotionJpeg;
    (jpeg ? m_jpeg : m_plain)->setChecked(true);
    // Quality comes in hundredths of the box's unit: 7550 is 75.5 and shows as 76, and 0 is raised
    // to 1. A negative value shows 75.
    m_quality->setValue(quality < 0 ? 75 : std::clamp(int(std::lround(quality / 100.0)), 1, 100));
    // The signals come only when a value really changes, so the preview is drawn here in any case.
    ShowPreview();
}

int LcOmAviOptionsDialog::GetFlags() const
{
    return m_jpeg->isChecked() ? LcOmAVIFormatPlugin::kDefaultFlags | LcOmAVIFormatPlugin::kCodecChosen
                               : LcOmAVIFormatPlugin::kDefaultFlags;
}

uint32_t LcOmAviOptionsDialog::GetHandler() const
{
    return m_jpeg->isChecked() ? LcOmAviWriter::kMotionJpeg : LcOmAviWriter::kNoHandler;
}

int LcOmAviOptionsDialog::GetQuality() const
{
    // The reverse of the scaling in SetChoice: 80 in the box answers 8000, which SetChoice shows
    // as 80 again. For uncompressed frames the box is ignored.
    return m_jpeg->isChecked() ? m_quality->value() * 100 : LcOmAVIFormatPlugin::kDefaultQuality;
}

void LcOmAviOptionsDialog::ShowPreview()
{
    // Without pixels there is nothing to convert, and the label is emptied instead of keeping an
    // old picture.
    if (!m_preview || m_size < 1) {
        m_shown = QImage();
        m_picture->clear();
        return;
    }
    // Uncompressed frames are shown as they are. The same picture stays in place if the JPEG round
    // trip below fails, so the preview does not go blank.
    m_shown = FromFrame(m_preview, m_size, m_size);
    if (m_jpeg->isChecked()) {
        // The frame as the codec stores it, read back.
        const LcOpImageHeader header(static_cast<unsigned>(m_size), static_cast<unsigned>(m_size),
                                     LcOpImageHeader::eRGB);
        std::vector<unsigned char> bytes;
        std::string error;
        LcOpImage decoded;
        // The steps run in order and stop at the first failure, so the decoded pixels are used
        // only after a successful read of the expected width. The error text is not shown.
        if (LcOmJpegFile::Encode(header, m_preview, m_quality->value(), &bytes, &error) &&
            LcOmJpegFile::ReadMemory(bytes.data(), bytes.size(), &decoded, &error) &&
            decoded.GetHeader().GetWidth() == unsigned(m_size))
            m_shown = FromFrame(decoded.GetPixels(), m_size, m_size);
    }
    m_picture->setPixmap(QPixmap::fromImage(m_shown));
}
