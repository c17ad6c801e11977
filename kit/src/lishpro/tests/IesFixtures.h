// Small IES LM-63 files written by hand from the format's layout: the
// keyword line or none, the TILT line, the ten and three header numbers,
// the vertical and horizontal angles and the candela values plane by plane.
#pragma once

#include <string>

// An LM-63-1995 file: isotropic 1000 cd over one plane, cone angles 0 to
// 180 in steps of 45.
inline std::string IesIsotropic1995()
{
    return "IESNA:LM-63-1995\n"
           "[TEST] isotropic\n"
           "[MANUFAC] none\n"
           "TILT=NONE\n"
           "1 1000 1 5 1 1 2 0.1 0.1 0.1\n"
           "1 1 40\n"
           "0 45 90 135 180\n"
           "0\n"
           "1000 1000 1000 1000 1000\n";
}

// An LM-63-2002 file (its keyword is not one the detection knows, so it is
// read by the reader without keyword line): 500 cos(theta) over the lower
// hemisphere, two lamps of 600 lm, numbers spread over lines.
inline std::string IesCosine2002()
{
    return "IESNA:LM-63-2002\n"
           "[TEST] cosine\n"
           "[ISSUEDATE] 01-JAN-2002\n"
           "TILT=NONE\n"
           "2 600 1\n"
           "4 1 1 2 0.5 0.5 0\n"
           "1 1 60\n"
           "0 30\n"
           "60 90\n"
           "0 0\n"
           "500 433.01270189221935 250\n"
           "3.061616997868383e-14\n";
}

// Two planes (0 and 90) of a type C luminaire with TILT=INCLUDE and its
// four tilt lines, keyword line IESNA91.
inline std::string IesTwoPlanesTiltInclude()
{
    return "IESNA91\n"
           "[TEST] tilt\n"
           "TILT=INCLUDE\n"
           "1\n"
           "3\n"
           "0 45 90\n"
           "1 0.9 0.8\n"
           "1 2000 1 3 2 1 2 0 0 0\n"
           "1 1 0\n"
           "0 45 90\n"
           "0 90\n"
           "100 80 10\n"
           "200 120 20\n";
}

inline std::string IesTwoPlanesTiltNone()
{
    return "IESNA91\n"
           "[TEST] tilt\n"
           "TILT=NONE\n"
           "1 2000 1 3 2 1 2 0 0 0\n"
           "1 1 0\n"
           "0 45 90\n"
           "0 90\n"
           "100 80 10\n"
           "200 120 20\n";
}
