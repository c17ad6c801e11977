#pragma once
// LcOm2dGLLabel: one label over the view: a text in a framed box, or an
// icon, centred on the pixel it labels, optionally with a leader (a thin
// triangle from the label to the labelled point).
//
// Layout places the rectangle in window pixels (y down); Draw draws it under
// the context's PushOrtho, DrawLeader under its PushEyeRotation.

#include "vector/LcLVecTypes.h"

class LcOm2dGLWndContext;
class LcOmTexture2d;
class ZuglText;

class LcOm2dGLLabel
{
public:
    // The label's fill colour and the margin around its text in pixels.
    static constexpr float kFill[3] = {0.97f, 0.98f, 0.85f};
    static constexpr int kTextMargin = 4;
    // Half the width of a leader's base, in pixels.
    static constexpr int kLeaderHalfBase = 5;

    // Zeroes the rectangle and the depth.
    void Reset();
    // Lays the label out around the anchor pixel (y down): around the
    // text's extent in the text's font grown by kTextMargin on every side,
    // or, without a text (null or empty), around the icon's image. Keeps the
    // depth and the icon.
    void Layout(ZuglText *text, const LcOm2dGLWndContext &context, const unsigned short *string,
                const LcOmTexture2d *icon, int anchorX, int anchorY, double depth);
    // Draws the label (under PushOrtho).
    void Draw(ZuglText *text, const unsigned short *string, const LcOm2dGLWndContext &context) const;
    // Draws the leader to the anchor point (under PushEyeRotation).
    void DrawLeader(const LcOm2dGLWndContext &context, const LcLPos3f &anchor) const;

    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetRight() const { return m_right; }
    int GetBottom() const { return m_bottom; }
    double GetDepth() const { return m_depth; }
    const LcOmTexture2d *GetIcon() const { return m_icon; }
    // Where the text's pen starts, relative to the rectangle's centre (y up).
    int GetTextOriginX() const { return m_text_x; }
    int GetTextOriginY() const { return m_text_y; }

private:
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    double m_depth = 0.0;
    const LcOmTexture2d *m_icon = nullptr;
    int m_text_x = 0;
    int m_text_y = 0;
};
