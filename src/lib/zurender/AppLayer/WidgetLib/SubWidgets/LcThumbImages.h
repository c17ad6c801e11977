#pragma once
// LcThumbImages: the pictures of a thumb wheel, drawn in code: three wheel
// frames (600, 601, 602) whose ridges stand a third of a ridge apart, so
// showing them in turn makes the wheel turn; a disabled picture (630); and
// a mask (604) whose white pixels are the background, which ConvertColor
// paints in the button-face colour of the palette.
#include <QImage>

class QPainter;
class QPalette;
class QRect;

class LcThumbImages
{
public:
    static constexpr int kWidth = 57, kHeight = 14;
    enum Image
    {
        kFrame600,
        kFrame601,
        kFrame602,
        kDisabled630,
        kMask604,
        kNone
    };

    // Draws the five pictures and paints the background of the frames and
    // the disabled picture in the palette's button face.
    void Load(const QPalette &palette);
    bool IsLoaded() const { return !m_images[kFrame600].isNull(); }
    const QImage &Get(Image which) const { return m_images[which]; }
    // The picture number (600, 601, 602, 630, 604) of an image, 0 for none.
    static int Number(Image which);
    // The frame for a drag of dx pixels from the press point.
    static Image FrameFor(int dx);
    // The picture after the control is enabled or disabled: the disabled
    // picture becomes frame 600, a frame the disabled picture.
    static Image AfterEnableChange(Image shown);
    // Draws the picture shown from the top-left corner (stretched from its
    // 57 x 14 pixels to the rectangle when asked), or the button face when
    // there is none.
    void Paint(QPainter &painter, const QRect &rect, Image shown, bool stretch,
               const QPalette &palette) const;
    // Every pixel of image where the mask is pure white becomes the
    // palette's button face (the colour argument is not used).
    void ConvertColor(QImage &image, unsigned colour, int width, int height, const QPalette &palette) const;

private:
    QImage m_images[5];
};
