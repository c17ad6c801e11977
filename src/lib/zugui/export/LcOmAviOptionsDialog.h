#pragma once
// LcOmAviOptionsDialog: the movie codec's choice - uncompressed frames or
// Motion-JPEG with a quality from 1 to 100 - over a preview of the present
// view as the chosen codec stores it.

#include <QDialog>
#include <QImage>

#include <cstdint>

class QLabel;
class QRadioButton;
class QSpinBox;

class LcOmAviOptionsDialog : public QDialog
{
public:
    // preview: the view's picture in the frames' layout (blue, green, red
    // rows, bottom first, padded), size × size; null for none.
    LcOmAviOptionsDialog(const unsigned char *preview, int size, QWidget *parent = nullptr);

    // Shows a choice: flags with or without the codec-chosen value, the
    // handler and the quality (0 to 10000, -1 the default).
    void SetChoice(int flags, uint32_t handler, int quality);
    // The choice as the options store keeps it.
    int GetFlags() const;
    uint32_t GetHandler() const;
    int GetQuality() const;

    QRadioButton *GetUncompressed() const { return m_plain; }
    QRadioButton *GetMotionJpeg() const { return m_jpeg; }
    QSpinBox *GetQualityBox() const { return m_quality; }
    // The preview as shown: the frame through the chosen codec.
    const QImage &GetShownPreview() const { return m_shown; }

private:
    void ShowPreview();

    const unsigned char *m_preview;
    int m_size;
    QRadioButton *m_plain;
    QRadioButton *m_jpeg;
    QSpinBox *m_quality;
    QLabel *m_picture;
    QImage m_shown;
};
