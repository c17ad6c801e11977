#pragma once
// LcOmTexture2d: an icon as an OpenGL texture, for the labels drawn over a
// view.
//
// The icon (optionally framed: a black outline filled with the label colour
// and a 2-pixel margin) is drawn into the top-left corner of an RGBA image
// whose sides are powers of two, stored bottom row first as OpenGL takes
// texture rows; TexCoord gives the corners of the icon in that texture.

#include <vector>

class LcOmImageList;

class LcOmTexture2d
{
public:
    // Fill colour of a framed icon (the labels' colour).
    static constexpr unsigned char kFrameFill[3] = {247, 250, 218};
    // What a frame adds to each side's length, and the icon's offset in it.
    static constexpr int kFrameGrowth = 4;
    static constexpr int kFrameMargin = 2;

    LcOmTexture2d() = default;
    // Loads the icon framed.
    LcOmTexture2d(const LcOmImageList *list, int index);
    ~LcOmTexture2d() = default;

    // Replaces the pixels by the icon of the list; 1 on success, 0 (no
    // pixels) when the list has no icon size or no such icon.
    int LoadFromImageList(const LcOmImageList *list, int index, int framed);
    // Loads the pixels as the current 2D texture's level 0; 0 when there are
    // none.
    int Upload() const;
    // Corner 0 to 3 of the icon: (0, 1), (u, 1), (u, 1 - v), (0, 1 - v),
    // u and v the image's share of the texture's width and height.
    void TexCoord(int corner, float *s, float *t) const;

    int GetTextureWidth() const { return m_texture_width; }
    int GetTextureHeight() const { return m_texture_height; }
    int GetImageWidth() const { return m_image_width; }
    int GetImageHeight() const { return m_image_height; }
    // RGBA bytes, bottom row first; empty before a load.
    const std::vector<unsigned char> &GetPixels() const { return m_pixels; }

private:
    int m_texture_width = 0;
    int m_texture_height = 0;
    int m_image_width = 0;
    int m_image_height = 0;
    std::vector<unsigned char> m_pixels;
};
