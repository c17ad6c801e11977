// Photometric values of radiometric colours, colours for a photometric
// value, and black-body colour handles from the module's free list.
#include "licolour.h"
#include "liphoto.h"

namespace
{

// The colour-handle free list, from the module's initialise to its
// terminate.
RlFreeList *g_handles = nullptr;
// Handles handed out and not yet freed.
int64_t g_live = 0;

// Rows R, G, B of the XYZ-to-RGB matrix of black-body colours.
constexpr double kFromXYZ[3][3] = {
    {2.739, -1.145, -0.424},
    {-1.119, 2.029, 0.033},
    {0.138, -0.333, 1.105},
};

bool InUnitRange(const double *colour)
{
    for (int i = 0; i < 3; ++i)
        if (!(colour[i] >= 0 && colour[i] <= 1))
            return false;
    return true;
}

} // namespace

LtStatus RlPhotoColourInitialise()
{
    if (!g_handles)
        g_handles = LiFreeListCreate(kRlPhotoColourList, 3 * sizeof(double));
    return g_handles ? 0 : 0x40000006;
}

LtStatus RlPhotoColourTerminate()
{
    if (!g_handles)
        return 0;
    // Handles still held go with the list.
    LtStatus status = LiFreeListDestroy(g_handles);
    g_handles = nullptr;
    g_live = 0;
    return status;
}

double LiPhotoConvertToPhoto(const double *colour)
{
    return kRlPhotoWeightRed * colour[0] + kRlPhotoWeightGreen * colour[1] + kRlPhotoWeightBlue * colour[2];
}

LtStatus LiPhotoConvertToRadio(double value, const double *colour, double *out)
{
    static const double kWhite[3] = {1, 1, 1};
    if (!out)
        return 18;
    out[0] = out[1] = out[2] = 0;
    if (!(value > 0))
        return 0;
    const double *c = colour ? colour : kWhite;
    if (!InUnitRange(c))
        return 18;
    // A colour of no weight has no scale that reaches value: black and
    // refused rather than a division by zero.
    const double weight = LiPhotoConvertToPhoto(c);
    if (!(weight > 0))
        return 18;
    const double s = value / weight;
    for (int i = 0; i < 3; ++i)
        out[i] = s * c[i];
    return 0;
}

double *LiPhotoColourHandle(double temperature, const double *filter)
{
    if (filter && !InUnitRange(filter))
        return nullptr;
    if (!g_handles)
        return nullptr;
    auto *colour = static_cast<double *>(LiFreeListAllocate(g_handles));
    if (!colour)
        return nullptr;
    ++g_live;
    if (temperature >= kRlPhotoCoolest) {
        if (temperature > kRlPhotoHottest) {
            LiDiagnosticBegin(0x20000000, 633, kRlPhotometryModule);
            LiDiagnosticDouble(temperature);
            LiDiagnosticDouble(kRlPhotoHottest);
            LiDiagnosticEnd();
            temperature = kRlPhotoHottest;
        }
        double xyz[3];
        LiColourTemperatureToXYZ(temperature, xyz);
        for (int r = 0; r < 3; ++r)
            colour[r] = kFromXYZ[r][0] * xyz[0] + kFromXYZ[r][1] * xyz[1] + kFromXYZ[r][2] * xyz[2];
        if (!InUnitRange(colour))
            LiColourClip(colour);
        if (filter)
            for (int i = 0; i < 3; ++i)
                colour[i] *= filter[i];
    } else {
        for (int i = 0; i < 3; ++i)
            colour[i] = filter ? filter[i] : 1.0;
    }
    return colour;
}

LtStatus LiPhotoFreeColourHandle(double *handle)
{
    if (!handle || !g_handles)
        return 0x40000012;
    LtStatus status = LiFreeListDeallocate(g_handles, handle);
    if (status == 0)
        --g_live;
    return status;
}

int64_t RlPhotoColourHandlesLive()
{
    return g_live;
}
