#pragma once
// LcContainerHistory: the split layout tree of a container window, kept so
// that a window reopens with its panes where the user left them. Each node
// holds one split value and owns its two subtrees.
//
// The tree has a text form, stored in the application data:
// for each node in pre-order its value with six decimals and a blank, then
// "L " and the left subtree or "l ", then "R " and the right subtree or
// "r ". Numbers are written and read in the C conventions whatever the
// user's locale. The text comes back from stored data, so the reader caps
// the nesting (a deeper text is refused whole) and refuses numbers it
// cannot read; writing and destroying walk the tree without recursion, so
// a tree built deep through the API cannot exhaust the stack either.
#include <cstddef>

class LcContainerHistory
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    // The deepest nesting a stored text may have; the root is level 1.
    static constexpr int kMaxDepth = 64;

    explicit LcContainerHistory(double value);
    ~LcContainerHistory();
    LcContainerHistory(const LcContainerHistory &) = delete;
    LcContainerHistory &operator=(const LcContainerHistory &) = delete;

    // A child of the given value on the left side (left nonzero) or the
    // right, only when that side is empty; null otherwise.
    LcContainerHistory *NewLeftRight(double value, int left);
    LcContainerHistory *GetLeft() const { return m_left; }
    LcContainerHistory *GetRight() const { return m_right; }
    // The node takes ownership of the subtree; an old one is deleted.
    void SetLeft(LcContainerHistory *left);
    void SetRight(LcContainerHistory *right);
    double GetSplitVal() const { return m_splitVal; }

    // Writes the text form of the tree (empty for a null root) into one
    // shared string, to which out points until the next call. A null out
    // returns 18 and writes nothing; otherwise 0.
    static unsigned GetStringRepresentation(const LcContainerHistory *root, const char **out);
    // Reads a tree from its text form; null for a null or empty text, a
    // newline before the first number's blank, an unreadable or non-finite
    // number, or nesting deeper than kMaxDepth. A text that ends (or meets a
    // newline) after a node's number gives the tree read so far. The
    // position after the tree is stored through rest when it is given.
    static LcContainerHistory *CreateHistoryFromStringRepresentation(const char *text, const char **rest);

private:
    static LcContainerHistory *Read(const char *text, const char **rest, int depth, bool *refused);

    LcContainerHistory *m_left = nullptr;
    LcContainerHistory *m_right = nullptr;
    double m_splitVal;
};
