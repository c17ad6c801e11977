#pragma once
// The view volume in which a traversal culls, with the conversions from
// normalised device extents (a full view is 2 units wide and high) to pixels.

#include "frustum/LcLFrustum3f.h"
#include "matrix/LcLMatrix4f.h"

class LcOcContext;
class LcUComponent;

class LcOcTravFrustum
{
public:
    // The context gives the window size; a scale above 1 makes every extent
    // count for fewer pixels.
    LcOcTravFrustum(const LcLFrustum3f &frustum, LcOcContext *context, double scale);
    LcOcTravFrustum(const LcOcTravFrustum &other) = default;
    LcOcTravFrustum &operator=(const LcOcTravFrustum &other) = default;

    // Becomes parent's frustum narrowed to the window fractions [x0, x1] x [y0, y1].
    void Narrow(const LcOcTravFrustum &parent, double x0, double x1, double y0, double y1);

    const LcLFrustum3f &GetFrustum() const { return m_frustum; }
    const LcLMatrix4f &GetViewCullMatrix() const { return m_view_cull_matrix; }
    double GetAreaToPixelConv() const { return m_area_to_pixel_conv; }
    double GetXToPixelConv() const { return m_x_to_pixel_conv; }
    double GetYToPixelConv() const { return m_y_to_pixel_conv; }
    double GetDistToInvPixelConv() const { return m_dist_to_inv_pixel_conv; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcLFrustum3f m_frustum;
    LcLMatrix4f m_view_cull_matrix;
    double m_area_to_pixel_conv;
    double m_x_to_pixel_conv;
    double m_y_to_pixel_conv;
    double m_dist_to_inv_pixel_conv;
};
