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
    const LcLMatrix4f &GetViewCullMatrix() const { return m_viewCullMatrix; }
    double GetAreaToPixelConv() const { return m_areaToPixelConv; }
    double GetXToPixelConv() const { return m_xToPixelConv; }
    double GetYToPixelConv() const { return m_yToPixelConv; }
    double GetDistToInvPixelConv() const { return m_distToInvPixelConv; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcLFrustum3f m_frustum;
    LcLMatrix4f m_viewCullMatrix;
    double m_areaToPixelConv;
    double m_xToPixelConv;
    double m_yToPixelConv;
    double m_distToInvPixelConv;
};
