// Filters: a pulse generator paired with a reconstructor, and their
// execution over one pixel.
#include "ft_vars.h"
#include "limemman.h"
#include "si_contx.h"

#include <cstring>
#include <initializer_list>

// Pairs a generator with a reconstructor and runs the pair over one pixel. Execution resets both,
// then loops: the generator places a pulse, the map accepts or drops it, the shader colours it,
// and the reconstructor adds it to its sums. The averaged result goes into the caller's shade
// context at the end. The filter stores the two handles as given.
LtFilter LiFilterCreate(LtPulseGenerator generator, LtReconstructor reconstructor)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m || !m->filters)
        return nullptr;
    auto *f = static_cast<RlFilter *>(LiFreeListAllocate(m->filters));
    if (!f)
        return nullptr;
    f->generator = generator;
    f->reconstructor = reconstructor;
    return f;
}

// Returns only the pair to its list; the generator and reconstructor need their own destroy calls.
// The null result lets a caller clear its handle in the same statement.
LtFilter LiFilterDestroy(LtFilter filter)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (filter && m && m->filters)
        LiFreeListDeallocate(m->filters, filter);
    return nullptr;
}

LtStatus LiFilterExecute(LtFilter filter, LtPulseMapFunc map, void *mapData, LtSampleShadeFunc shade,
                         LtShadeContext context, void *shadeData)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m || !filter || !map || !shade || !context)
        return 0x20000012;
    // Kept so that a filter run from inside a shade call can hand the outer filter and context
    // back when it ends.
    const LtFilter previous = m->work.current;
    const LtShadeContext previousContext = m->work.currentContext;
    m->work.current = filter;
    m->work.currentContext = context;
    // Every sample must start from the caller's values, because map and shade may overwrite them;
    // restore puts them back after each one.
    double co[3], to[3], n[3];
    std::memcpy(co, context->Co, sizeof co);
    std::memcpy(to, context->transparencyResult, sizeof to);
    std::memcpy(n, context->N, sizeof n);
    const double alpha = context->Alpha;
    auto restore = [&] {
        std::memcpy(context->Co, co, sizeof co);
        std::memcpy(context->transparencyResult, to, sizeof to);
        std::memcpy(context->N, n, sizeof n);
        context->Alpha = alpha;
    };
    LtStatus status = LiPulseGeneratorReset(filter->generator);
    if (status == 0)
        status = LiReconstructorReset(filter->reconstructor);
    if (status != 0) {
        m->work.current = previous;
        m->work.currentContext = previousContext;
        return status;
    }
    bool failed = false;
    while (!LiPulseGeneratorFinished(filter->generator)) {
        // A nonzero answer gives no pulse and goes back to the finished test, so a generator that
        // runs out must also report itself finished.
        if (LiPulseGeneratorNext(filter->generator, context) != 0)
            continue;
        if (map(context, mapData) != 0) {
            // Null feedback tells the generator that this pulse brought no sample.
            LiPulseGeneratorFeedback(filter->generator, nullptr);
            restore();
            continue;
        }
        const LtStatus shaded = shade(context, shadeData);
        if (shaded == 0 && !failed) {
            status = LiReconstructorAccumulate(filter->reconstructor, context);
            status |= LiPulseGeneratorFeedback(filter->generator, context);
        } else {
            // From the first shading failure on nothing more is accumulated, though the loop still
            // runs the generator to its end.
            failed = true;
            status |= shaded;
            LiPulseGeneratorFeedback(filter->generator, nullptr);
        }
        restore();
    }
    // Has to follow the last restore, which would otherwise overwrite the averaged colour, alpha
    // and normal.
    status |= LiReconstructorValue(filter->reconstructor, context);
    m->work.current = previous;
    m->work.currentContext = previousContext;
    return status;
}
