// Boxes filed by the cells of a grid that they cover, so that the boxes
// meeting a box are found among its neighbours rather than among all: the
// interpenetration's pair finding. Cells are about a box's mean size, at
// most 1024 along an axis; a query answers every filed box whose cells the
// query's box (widened by the slack) meets, each once, in filing order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Whether two boxes (low and high along each axis in turn) meet, within the
// slack.
inline bool RlBoxesMeet(const double a[6], const double b[6], double slack)
{
    for (int k = 0; k < 3; ++k)
        if (a[2 * k + 1] + slack < b[2 * k] || b[2 * k + 1] + slack < a[2 * k])
            return false;
    return true;
}

class RlBoxGrid
{
public:
    // Files boxes 0 .. count - 1 inside the box `whole`; boxOf(i) gives box
    // i, or null for one to leave out.
    template <typename BoxOf>
    RlBoxGrid(size_t count, const double whole[6], double slack, BoxOf boxOf)
        : m_slack(slack), m_stamp(count, 0)
    {
        double extent[3] = {}, mean[3] = {};
        size_t filed = 0;
        for (size_t i = 0; i < count; ++i)
            if (const double *box = boxOf(i)) {
                ++filed;
                for (int k = 0; k < 3; ++k)
                    mean[k] += box[2 * k + 1] - box[2 * k];
            }
        for (int k = 0; k < 3; ++k) {
            m_lo[k] = whole[2 * k];
            extent[k] = whole[2 * k + 1] - whole[2 * k];
            mean[k] = filed ? mean[k] / double(filed) : extent[k];
            m_cell[k] = std::max({mean[k], extent[k] / 1024, 1e-12});
            m_cells[k] = std::clamp(long(extent[k] / m_cell[k]) + 1, 1L, 1024L);
        }
        for (size_t i = 0; i < count; ++i)
            if (const double *box = boxOf(i))
                Each(box, [&](uint64_t key) { m_filed[key].push_back(i); });
    }

    // The filed boxes whose cells meet the box, in filing order.
    const std::vector<size_t> &Near(const double box[6])
    {
        ++m_round;
        m_found.clear();
        Each(box, [&](uint64_t key) {
            auto found = m_filed.find(key);
            if (found == m_filed.end())
                return;
            for (size_t i : found->second)
                if (m_stamp[i] != m_round) {
                    m_stamp[i] = m_round;
                    m_found.push_back(i);
                }
        });
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

private:
    template <typename F>
    void Each(const double box[6], F f) const
    {
        long from[3], to[3];
        for (int k = 0; k < 3; ++k) {
            from[k] = std::clamp(long(std::floor((box[2 * k] - m_slack - m_lo[k]) / m_cell[k])), 0L,
                                 m_cells[k] - 1);
            to[k] = std::clamp(long(std::floor((box[2 * k + 1] + m_slack - m_lo[k]) / m_cell[k])), 0L,
                               m_cells[k] - 1);
        }
        for (long x = from[0]; x <= to[0]; ++x)
            for (long y = from[1]; y <= to[1]; ++y)
                for (long z = from[2]; z <= to[2]; ++z)
                    f((uint64_t(x) << 40) | (uint64_t(y) << 20) | uint64_t(z));
    }

    double m_slack = 0, m_lo[3] = {}, m_cell[3] = {};
    long m_cells[3] = {};
    std::unordered_map<uint64_t, std::vector<size_t>> m_filed;
    std::vector<uint32_t> m_stamp;
    uint32_t m_round = 0;
    std::vector<size_t> m_found;
};
