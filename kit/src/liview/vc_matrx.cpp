// A view's camera given directly as a world-to-screen and screen-to-world
// matrix pair: the view becomes a matrix view, which hands the pair to
// evaluation unchanged.
#include "vc_vars.h"

#include <cmath>
#include <cstring>

namespace
{

// Singular and mirroring matrices are refused: a mirrored camera would
// turn every polygon's facing round.
LtStatus CheckDeterminant(const double *m, double *determinant)
{
    // Values that are not finite are refused without a diagnostic, before they can reach the
    // determinant.
    if (!vc::Finite(m, 16))
        return kRlViewBadArgument;
    const double det = vc::Determinant(m);
    // Written as a negated comparison so that a determinant that is not a number is refused too. A
    // scale of 1e-6 on all four axes gives 1e-24 and counts as singular.
    if (!(std::fabs(det) >= 1e-20)) {
        LiDiagnosticBegin(kRlViewBadArgument, 514, kRlViewModule);
        LiDiagnosticEnd();
        return kRlViewBadArgument;
    }
    if (det < 0) {
        LiDiagnosticBegin(kRlViewBadArgument, 1205, kRlViewModule);
        LiDiagnosticEnd();
        return kRlViewBadArgument;
    }
    *determinant = det;
    return 0;
}

} // namespace

// One matrix is enough; the other is then its inverse. With both given, the determinant test
// applies to screenToWorld, and the caller answers for the two belonging together.
LtStatus LiViewSetMatrices(LtView view, const double *worldToScreen, const double *screenToWorld)
{
    _LtView *v = RlViewData(view);
    if (!v || (!worldToScreen && !screenToWorld))
        return kRlViewBadArgument;
    // Everything is worked out in local copies first. A refused call thus leaves the view as it
    // was, and the arguments may point into the view's own matrices.
    double w2s[16], s2w[16], det = 0;
    if (screenToWorld) {
        if (LtStatus status = CheckDeterminant(screenToWorld, &det))
            return status;
        std::memcpy(s2w, screenToWorld, sizeof s2w);
        if (worldToScreen) {
            if (!vc::Finite(worldToScreen, 16))
                return kRlViewBadArgument;
            std::memcpy(w2s, worldToScreen, sizeof w2s);
        } else if (!vc::Invert(s2w, w2s)) {
            return kRlViewBadArgument;
        }
    } else {
        if (LtStatus status = CheckDeterminant(worldToScreen, &det))
            return status;
        std::memcpy(w2s, worldToScreen, sizeof w2s);
        if (!vc::Invert(w2s, s2w))
            return kRlViewBadArgument;
    }
    RlViewInterface **cell = v->cell;
    // A matrix cell is reused along with its shader. Otherwise a new one is made, and
    // RlViewSetTypeInterface destroys the old one.
    if (!cell || !*cell || (*cell)->kind != kRlViewKindMatrix) {
        cell = RlViewInterfaceCreate(kRlViewKindMatrix);
        if (!cell)
            return kRlViewNoMemory;
    }
    std::memcpy((*cell)->worldToScreen, w2s, sizeof w2s);
    std::memcpy((*cell)->screenToWorld, s2w, sizeof s2w);
    // Writes the new pair into the shader's arguments, so that a later RlViewInterfaceRefresh
    // doesn't read back the old one.
    RlViewInterfacePublish(cell);
    return RlViewSetTypeInterface(v, kRlViewKindMatrix, cell);
}

LtStatus LiViewGetMatrices(LtView view, double *worldToScreen, double *screenToWorld)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    const double *w2s, *s2w;
    // Brings in arguments changed through the shader before the cell is read.
    RlViewInterfaceRefresh(v->cell);
    if (v->cell && *v->cell && (*v->cell)->kind == kRlViewKindMatrix) {
        w2s = (*v->cell)->worldToScreen;
        s2w = (*v->cell)->screenToWorld;
    } else {
        // Any other kind has to be evaluated for its matrices. Bit 0x2 marks failure: the three
        // error codes in vc_vars.h all carry it.
        if (LtStatus status = RlViewEvaluate(v); status & 2)
            return status;
        w2s = v->definition->worldToScreen;
        s2w = v->definition->screenToWorld;
    }
    // Either result may be null when the caller wants just the other.
    if (worldToScreen)
        std::memcpy(worldToScreen, w2s, 16 * sizeof(double));
    if (screenToWorld)
        std::memcpy(screenToWorld, s2w, 16 * sizeof(double));
    return 0;
}
