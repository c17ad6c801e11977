// TkSupersample: the `tkrender --rendered --supersample` filter. The
// option's text names a pulse generator, "lattice:WxH" (a regular lattice
// of W x H pulses a pixel) or "adaptive:L" (pulses refined where the
// colours disagree, down to level L). While applied, a "generic filter"
// shader of those arguments is the default filter of the class that stands
// for every shading class, so the kit's Full pass samples each material's
// whole shading over the pixel.
#pragma once

#include <string>

class TkSupersample
{
public:
    enum Kind
    {
        eNONE = 0,
        eLATTICE = 1,
        eADAPTIVE = 2
    };
    // The largest lattice side and adaptive level the option takes.
    static constexpr int kMaxLatticeSide = 16;
    static constexpr int kMaxAdaptiveLevel = 8;

    TkSupersample() = default;
    TkSupersample(const TkSupersample &) = delete;
    TkSupersample &operator=(const TkSupersample &) = delete;
    // Takes the filter away again when it is still applied.
    ~TkSupersample();

    // Reads "lattice:WxH" or "adaptive:L"; false (why in error, the value
    // unchanged) for any other text.
    bool Parse(const char *text, std::string *error);

    Kind GetKind() const { return m_kind; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetLevel() const { return m_level; }

    // Makes the filter the default of every shading class in the running
    // kit; false (why in error, nothing left applied) when the kit refuses
    // it. Nothing to do for eNONE.
    bool Apply(std::string *error);
    // Clears the classes' default filters and destroys the filter.
    void Remove();

private:
    Kind m_kind = eNONE;
    int m_width = 0, m_height = 0, m_level = 0;
    void *m_filter = nullptr;
};
