#pragma once
// LcOmImageSizeTool: keeps an image's width and height in step with an
// aspect ratio (width / height, 0 for free) and within a largest and a
// smallest size.
//
// The exact sizes are doubles; GetWidth and GetHeight answer their ceilings,
// which are also cached so that setting the width or height a dialog already
// shows does nothing. Invalidate forgets the cache, so that the next
// SetWidth or SetHeight always applies. A limit that is not positive is no
// limit.

class LcOmImageSizeTool
{
public:
    LcOmImageSizeTool() = default;
    LcOmImageSizeTool(const LcOmImageSizeTool &other) = default;
    LcOmImageSizeTool &operator=(const LcOmImageSizeTool &other) = default;

    // Nonzero when the other side was recalculated or the value given was
    // corrected to a limit (the corrected value is then written back through
    // the pointer); 0 when the value equals the cached side.
    int SetWidth(int *width);
    int SetHeight(int *height);
    int GetWidth() const;
    int GetHeight() const;

    // A negative ratio means 1.0; 0 frees the sides. The height follows.
    void SetAspectRatio(double ratio);
    void SetAspectRatio(int width, int height);
    double GetAspectRatio() const { return m_aspect; }
    void SetMaxImageSize(int width, int height);
    void Invalidate();

private:
    // Only with a positive aspect.
    int RecalculateHeight();
    int RecalculateWidth();
    void Cache();

    double m_width = 1.0;
    double m_height = 1.0;
    int m_int_width = 1;
    int m_int_height = 1;
    double m_aspect = 0.0;
    double m_max_width = -1.0;
    double m_max_height = -1.0;
    double m_min_width = 1.0;
    double m_min_height = 1.0;
};
