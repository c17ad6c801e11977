// Small EULUMDAT, CIBSE and CIE files written from the formats' layouts,
// for the readers' tests and the fuzz targets' seeds.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// One luminaire, symmetric about both the C0-C180 and the C90-C270 planes:
// I(C, gamma) = (100 + 2 gamma)(1 + 0.5 cos 2C), twelve C planes 30 degrees
// apart and gamma 0 to 180 in steps of 30.
inline double Luminaire(double c, double gamma)
{
    return (100 + 2 * gamma) * (1 + 0.5 * std::cos(2 * c * 3.14159265358979323846 / 180));
}

// An EULUMDAT file of the luminaire with symmetry indicator isym: the
// header lines in the format's order, the C and gamma angles one a line,
// then the intensities of the planes the indicator stores.
inline std::string Ldt(int isym, const std::vector<double> &lampFluxes = {0})
{
    std::ostringstream o;
    o << "Test company\n1\n" << isym << "\n12\n30\n7\n30\n";
    for (int i = 8; i <= 25; ++i)
        o << (i == 12 ? "test.ldt" : "0") << "\n";
    o << lampFluxes.size() << "\n";
    for (double flux : lampFluxes)
        o << "1\nTEST LAMP\n" << flux << "\n3000\n80\n36\n";
    for (int i = 0; i < 10; ++i)
        o << "0.5\n";
    for (int j = 0; j < 12; ++j)
        o << j * 30 << "\n";
    for (int g = 0; g <= 180; g += 30)
        o << g << "\n";
    std::vector<double> stored;
    switch (isym) {
    case 0:
        for (int j = 0; j < 12; ++j)
            stored.push_back(j * 30);
        break;
    case 1:
        stored = {0};
        break;
    case 2:
        for (int j = 0; j <= 6; ++j)
            stored.push_back(j * 30);
        break;
    case 3:
        for (int j = 0; j <= 6; ++j)
            stored.push_back(270 + j * 30);
        break;
    case 4:
        for (int j = 0; j <= 3; ++j)
            stored.push_back(j * 30);
        break;
    default:
        break;
    }
    for (double c : stored)
        for (int g = 0; g <= 180; g += 30)
            o << (isym == 1 ? 100 + 2 * g : Luminaire(c, g)) << "\n";
    return o.str();
}

inline std::string Cibse(int type)
{
    return "CIBSE/1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\n"
           "1 " +
           std::to_string(type) +
           " 1 1 1\n1 4200 0\n0 3 2\n"
           "0 45 90\n"
           "0 90\n"
           "300 200 100\n"
           "310 210 110\n";
}

inline std::string Cie(const std::string &extra, const std::string &phot = "PHOT=INCLUDE\n", bool data = true)
{
    std::string t = "CIEF=CIE File Format, Version 1.0\n\nIDNM=skipped\nTOLU=1500\n" + extra + phot +
                    "NCON=3\nNPLA=2\nCONA=0 45\n90\n";
    if (data)
        t += "\n0 5 4\n3\n90\n6 5 4\n";
    return t;
}
