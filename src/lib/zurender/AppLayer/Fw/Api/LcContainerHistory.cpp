#include "Api/LcContainerHistory.h"

#include "limemman.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Error word of a null out argument.
constexpr unsigned kNullOut = 18;
// Longest number "%f" writes for a double: 309 integer digits, the point,
// six decimals and a sign.
constexpr std::size_t kNumberRoom = 330;

// Moves past the next blank; false when the text ends or a newline comes
// first (the position is then left at that character).
bool SkipPastBlank(const char *&p)
{
    while (*p != ' ') {
        if (*p == '\0' || *p == '\n')
            return false;
        ++p;
    }
    ++p;
    return true;
}
} // namespace

void *LcContainerHistory::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcContainerHistory::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

void *LcContainerHistory::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcContainerHistory::operator delete[](void *block)
{
    operator delete(block);
}

LcContainerHistory::LcContainerHistory(double value) : m_splitVal(value) {}

LcContainerHistory::~LcContainerHistory()
{
    // Detach the subtrees onto a list and free them leaf-first, so that a
    // deep tree does not recurse once per level.
    std::vector<LcContainerHistory *> pending;
    if (m_left)
        pending.push_back(std::exchange(m_left, nullptr));
    if (m_right)
        pending.push_back(std::exchange(m_right, nullptr));
    while (!pending.empty()) {
        LcContainerHistory *node = pending.back();
        pending.pop_back();
        if (node->m_left)
            pending.push_back(std::exchange(node->m_left, nullptr));
        if (node->m_right)
            pending.push_back(std::exchange(node->m_right, nullptr));
        delete node;
    }
}

LcContainerHistory *LcContainerHistory::NewLeftRight(double value, int left)
{
    LcContainerHistory *&side = left ? m_left : m_right;
    if (side)
        return nullptr;
    side = new LcContainerHistory(value);
    return side;
}

void LcContainerHistory::SetLeft(LcContainerHistory *left)
{
    if (left != m_left)
        delete std::exchange(m_left, left);
}

void LcContainerHistory::SetRight(LcContainerHistory *right)
{
    if (right != m_right)
        delete std::exchange(m_right, right);
}

unsigned LcContainerHistory::GetStringRepresentation(const LcContainerHistory *root, const char **out)
{
    static std::string text;
    if (!out)
        return kNullOut;
    text.clear();
    // Pre-order with an explicit stack: a node entry writes the value and
    // queues, in reverse, the right marker, the right subtree, the left
    // marker and the left subtree. A marker entry carries the letter pair.
    struct Step
    {
        const LcContainerHistory *node;
        const char *marker;
    };
    std::vector<Step> steps;
    if (root)
        steps.push_back({root, nullptr});
    char number[kNumberRoom];
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        if (step.marker) {
            text += step.marker;
            continue;
        }
        const auto written =
            std::to_chars(number, number + sizeof number, step.node->m_splitVal, std::chars_format::fixed, 6);
        text.append(number, written.ptr);
        text += ' ';
        if (step.node->m_right) {
            steps.push_back({step.node->m_right, nullptr});
            steps.push_back({nullptr, "R "});
        } else {
            steps.push_back({nullptr, "r "});
        }
        if (step.node->m_left) {
            steps.push_back({step.node->m_left, nullptr});
            steps.push_back({nullptr, "L "});
        } else {
            steps.push_back({nullptr, "l "});
        }
    }
    *out = text.c_str();
    return 0;
}

LcContainerHistory *LcContainerHistory::CreateHistoryFromStringRepresentation(const char *text,
                                                                              const char **rest)
{
    if (!text || !*text)
        return nullptr;
    bool refused = false;
    LcContainerHistory *root = Read(text, rest, 1, &refused);
    if (refused) {
        delete root;
        return nullptr;
    }
    return root;
}

// Reads one node and its subtrees. A refusal anywhere below sets refused;
// the caller then frees what was read.
LcContainerHistory *LcContainerHistory::Read(const char *text, const char **rest, int depth, bool *refused)
{
    if (depth > kMaxDepth) {
        *refused = true;
        return nullptr;
    }
    const char *p = text;
    const char *end = p + std::strlen(p);
    double value = 0.0;
    const auto parsed = std::from_chars(p, end, value, std::chars_format::general);
    if (parsed.ec != std::errc() || !std::isfinite(value)) {
        *refused = true;
        return nullptr;
    }
    p = parsed.ptr;
    if (!SkipPastBlank(p)) {
        *refused = true;
        return nullptr;
    }
    auto *node = new LcContainerHistory(value);
    for (int side = 0; side < 2; ++side) {
        const char letter = *p;
        if (!SkipPastBlank(p))
            break;
        if (letter != (side == 0 ? 'L' : 'R'))
            continue;
        const char *after = p;
        LcContainerHistory *child = Read(p, &after, depth + 1, refused);
        if (*refused) {
            delete node;
            return nullptr;
        }
        (side == 0 ? node->m_left : node->m_right) = child;
        p = after;
    }
    if (rest)
        *rest = p;
    return node;
}
