#pragma once
// The cull result of one node: the cull bits its children still have to test,
// its priority (smaller is drawn earlier), its distance from the near plane
// and its projected extent in normalised device coordinates.

class LcOcRenderTravCullData
{
public:
    enum CullBits
    {
        eCULL_X = 1,     // the two x planes
        eCULL_Y = 2,     // the two y planes
        eCULL_BEHIND = 4 // the box may reach behind the eye
    };

    int m_bits;
    double m_priority;
    double m_distance;
    // Minimum x, minimum y, maximum x, maximum y.
    double m_extent[4];
};
