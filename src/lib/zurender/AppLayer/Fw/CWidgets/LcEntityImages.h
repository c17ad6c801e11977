#pragma once
// The item pictures of the entity tree and list, at one size: an entity's
// preview image (or the image its widget gives instead), else its class
// icon, made once per type and kind and shared, else a default picture.
// Flagged entities carry a flag in the top right corner, links whose type
// is in the reference-image mask a boxed arrow in the bottom left corner.
#include "lisesman.h"

#include <QImage>
#include <QPixmap>

#include <array>

struct _LtEntityMask;

class LcEntityImages
{
public:
    static constexpr int kSmall = 16, kLarge = 48;

    explicit LcEntityImages(int size) : m_size(size) {}

    int Size() const { return m_size; }
    // A new size forgets the pictures kept at the old one.
    void SetSize(int size);
    void Forget();
    // With significant overlays every picture is wider (10 pixels at 48,
    // 3 at 16), a preview's carrying the light badges of a material beside
    // it (none for a flagged entity). A change forgets the kept pictures.
    void SetSignificantOverlays(bool on);
    bool SignificantOverlays() const { return m_overlays; }
    int Width() const { return m_size + (m_overlays ? (m_size == kLarge ? 10 : 3) : 0); }

    // The entity's picture; `replacement` (the widget's image, or none)
    // stands for the preview. The class icon is the archive's when
    // `archiveIcon` is set.
    QPixmap Picture(_LtEntity *entity, _LtImage *replacement, bool archiveIcon, _LtEntityMask *refImageMask);
    QPixmap Default();
    // The "..": a folder with an arrow pointing up.
    QPixmap Parent();

    // The type an entity's picture is chosen by: a link whose own type is
    // neither 0 nor 2 goes by that type, everything else by its kit type.
    static LtNat32 ImageType(_LtEntity *entity);
    static bool TypeInMask(_LtEntityMask *mask, LtNat32 type);
    static _LtImage *Preview(_LtEntity *entity);
    static _LtImage *ClassIcon(_LtEntity *entity, bool archive);

private:
    QImage Widened(const QImage &picture) const;

    int m_size;
    bool m_overlays = false;
    // Class icons made into pictures, by kind (plain, link, flagged) and
    // type below 25.
    std::array<std::array<QPixmap, 25>, 3> m_types;
    QPixmap m_default, m_parent;
};
