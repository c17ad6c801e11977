#pragma once
// ZuglTextGlyph: the metrics of one glyph bitmap, in pixels.
//
// Six ints: the bitmap's width and height, the offset of its lower-left corner
// from the pen position, and how far the pen moves after the glyph.

class ZuglTextGlyph
{
public:
    int m_width = 0;
    int m_height = 0;
    int m_x_offset = 0;
    int m_y_offset = 0;
    int m_x_advance = 0;
    int m_y_advance = 0;
};
