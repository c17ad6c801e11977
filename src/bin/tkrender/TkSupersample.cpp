/*
 * Turns the option's text into a filter choice and installs that choice as the kit's default
 * filter. Parse only records the kind and its numbers; Apply later builds a shader from them and
 * keeps its handle in m_filter. Remove undoes Apply, and also runs at the start of Apply, when
 * Apply fails and at destruction.
 */
#include "TkSupersample.h"

#include "lifilter.h"
#include "lishaddb.h"
#include "lishader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// The class whose default filter stands for every shading class: the
// filter samples the whole of a point's shading at each pulse.
constexpr LtNat32 kClasses[] = {kRlAllClass};
// The filter shader's pulse generator: 0 the lattice, 1 the adaptive one.
constexpr LtNat32 kAdaptiveGenerator = 1;

// A whole number from 1 to most at text, up to the end or the stop
// character; the text after it in *rest.
bool ReadCount(const char *text, char stop, int most, int *value, const char **rest)
{
    // strtol would skip leading blanks and take a sign, so the first character must be a digit: "
    // 4" and "+4" are refused.
    if (!text || *text < '0' || *text > '9')
        return false;
    // strtol sets errno on overflow but never clears it, so an older error would refuse a good
    // number.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno || v < 1 || v > most || *end != stop)
        return false;
    *value = int(v);
    *rest = end;
    return true;
}

std::string Usage()
{
    return "--supersample needs lattice:WxH (each from 1 to " +
           std::to_string(TkSupersample::kMaxLatticeSide) + ") or adaptive:LEVEL (from 1 to " +
           std::to_string(TkSupersample::kMaxAdaptiveLevel) + ")";
}

} // namespace

TkSupersample::~TkSupersample()
{
    Remove();
}

bool TkSupersample::Parse(const char *text, std::string *error)
{
    const char *rest = nullptr;
    int width = 0, height = 0, level = 0;
    // For "lattice:4x2" the first read stops at 'x' with width 4, and the second starts after it
    // and must reach the end. The members are set only once both succeed, so "lattice:4x" changes
    // nothing.
    if (text && !std::strncmp(text, "lattice:", 8) &&
        ReadCount(text + 8, 'x', kMaxLatticeSide, &width, &rest) &&
        ReadCount(rest + 1, '\0', kMaxLatticeSide, &height, &rest)) {
        m_kind = eLATTICE;
        m_width = width;
        m_height = height;
        m_level = 0;
        return true;
    }
    if (text && !std::strncmp(text, "adaptive:", 9) &&
        ReadCount(text + 9, '\0', kMaxAdaptiveLevel, &level, &rest)) {
        m_kind = eADAPTIVE;
        m_width = m_height = 0;
        m_level = level;
        return true;
    }
    *error = Usage();
    return false;
}

bool TkSupersample::Apply(std::string *error)
{
    Remove();
    if (m_kind == eNONE)
        return true;
    LtShader filter = LiShaderCreate(kRlFilterClass, "generic filter");
    if (!filter) {
        *error = "the kit has no \"generic filter\" to supersample with";
        return false;
    }
    // Held before the arguments are set, so that Remove can find and destroy the shader if one is
    // refused.
    m_filter = filter;
    LtStatus status = 0;
    if (m_kind == eLATTICE) {
        const LtData width = RlDataNat32(LtNat32(m_width), LtTypeInt32),
                     height = RlDataNat32(LtNat32(m_height), LtTypeInt32);
        status |= LiShaderSetArg(filter, "width", &width) | LiShaderSetArg(filter, "height", &height);
    } else {
        const LtData generator = RlDataNat32(kAdaptiveGenerator, LtTypeEnum),
                     level = RlDataNat32(LtNat32(m_level), LtTypeInt32);
        status |= LiShaderSetArg(filter, "pulse generator", &generator) |
                  LiShaderSetArg(filter, "adaptive level", &level);
    }
    status |= LiShaderReset(filter);
    for (LtNat32 shaderClass : kClasses)
        status |= LiFilterSet(shaderClass, filter);
    // Only this bit of the combined statuses counts as a refusal; other bits let the filter stand.
    if (status & 2) {
        Remove();
        *error = "the kit refused the supersampling filter";
        return false;
    }
    return true;
}

void TkSupersample::Remove()
{
    if (!m_filter)
        return;
    // A default that someone else has set since is left alone. Ours is cleared before the shader
    // is destroyed, so no class keeps a dead handle.
    for (LtNat32 shaderClass : kClasses)
        if (LiFilterGet(shaderClass) == m_filter)
            LiFilterSet(shaderClass, nullptr);
    LiShaderDestroy(static_cast<LtShader>(m_filter));
    m_filter = nullptr;
}
