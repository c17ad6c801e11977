// The tests' own reader of movie files: the atom tree of a byte buffer,
// each atom's type, start, size and children, with the first fault found
// (an atom shorter than its header or reaching past its parent) named. It
// knows the container atoms the movies use and the sample descriptions
// inside "stsd"; everything else is a leaf. Also the fuzz target's reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MovieAtom
{
    std::string type;
    size_t start = 0;
    uint64_t size = 0;
    std::vector<MovieAtom> children;

    // The first child of the type, or none.
    const MovieAtom *Child(const std::string &t) const
    {
        for (const MovieAtom &c : children)
            if (c.type == t)
                return &c;
        return nullptr;
    }
    // The atom along a path of types ("moov/trak/mdia"), the n-th match at
    // each step being the first.
    const MovieAtom *Find(const std::string &path) const
    {
        const MovieAtom *at = this;
        size_t from = 0;
        while (at && from <= path.size()) {
            const size_t slash = path.find('/', from);
            at = at->Child(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
            if (slash == std::string::npos)
                break;
            from = slash + 1;
        }
        return at;
    }
};

inline uint32_t MovieNat32(const std::vector<unsigned char> &b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

class MovieReader
{
public:
    explicit MovieReader(const std::vector<unsigned char> &bytes) : m_bytes(bytes)
    {
        m_root.type = "file";
        m_root.size = bytes.size();
        Read(m_root, 0, bytes.size(), 0);
    }
    const MovieAtom &Root() const { return m_root; }
    // Empty when the tree read whole.
    const std::string &Fault() const { return m_fault; }

private:
    static bool Container(const std::string &t)
    {
        return t == "moov" || t == "trak" || t == "edts" || t == "mdia" || t == "minf" || t == "dinf" ||
               t == "stbl" || t == "udta" || t == "gmhd";
    }
    void Read(MovieAtom &parent, size_t from, size_t to, int depth)
    {
        if (depth > 16) {
            m_fault = "atoms nested too deep";
            return;
        }
        size_t at = from;
        while (m_fault.empty() && at < to) {
            // User data ends with a 32-bit zero.
            if (parent.type == "udta" && to - at == 4 && MovieNat32(m_bytes, at) == 0)
                return;
            if (to - at < 8) {
                m_fault = "atom header cut at " + std::to_string(at);
                return;
            }
            MovieAtom atom;
            atom.start = at;
            atom.size = MovieNat32(m_bytes, at);
            atom.type.assign(reinterpret_cast<const char *>(&m_bytes[at + 4]), 4);
            if (atom.size < 8 || atom.size > to - at) {
                m_fault = "atom \"" + atom.type + "\" at " + std::to_string(at) + " of size " +
                          std::to_string(atom.size) + " leaves its parent";
                return;
            }
            if (Container(atom.type))
                Read(atom, at + 8, at + size_t(atom.size), depth + 1);
            else if (atom.type == "stsd" && atom.size >= 16)
                Read(atom, at + 16, at + size_t(atom.size), depth + 1);
            parent.children.push_back(std::move(atom));
            at += size_t(parent.children.back().size);
        }
    }

    const std::vector<unsigned char> &m_bytes;
    MovieAtom m_root;
    std::string m_fault;
};
