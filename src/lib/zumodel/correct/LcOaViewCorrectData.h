// LcOaViewCorrectData: what one view correction remembers of the state it
// started from, handed to its steps by constant reference: the fall in
// progress, and the viewer's third-person parameter and actual height before
// the correction reset them.
#pragma once

class LcOaViewCorrectData
{
public:
    double m_fall_distance = 0.0;
    double m_fall_time = 0.0;
    double m_first_to_third_param = 0.0;
    double m_actual_height = 0.0;
};
