#pragma once
// LcOmDeviceContext: what GL text needs to know of the surface it draws on:
// its vertical resolution in pixels per inch, by which font sizes in points
// become pixels. A window's navigation window keeps one for its screen and
// an off-screen viewer one for its image; text objects hold it without
// owning it.

class LcOmDeviceContext
{
public:
    // The resolution of a surface that says nothing of its own.
    static constexpr int kDefaultPixelsPerInch = 96;

    explicit LcOmDeviceContext(int pixelsPerInchY = kDefaultPixelsPerInch) { SetLogPixelsY(pixelsPerInchY); }

    int GetLogPixelsY() const { return m_pixels_per_inch_y; }
    // Values below 1 take the default.
    void SetLogPixelsY(int pixelsPerInchY)
    {
        m_pixels_per_inch_y = pixelsPerInchY > 0 ? pixelsPerInchY : kDefaultPixelsPerInch;
    }

private:
    int m_pixels_per_inch_y = kDefaultPixelsPerInch;
};
