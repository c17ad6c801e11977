// LcCfIntroduction: the first frame on every connection, in both directions.
// It tells the other side this peer's archive write version, the name of its
// listening socket in the conference folder (so that two peers that reached
// each other twice keep one connection) and its user name.
//
// Payload: the version (32-bit little-endian, signed), the socket name's
// length in bytes (16-bit little-endian), the socket name, and the user name
// in UTF-8 up to the end of the payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LcCfIntroduction
{
public:
    enum Status
    {
        eOk = 0,
        eShort,         // fewer bytes than the fixed fields
        eBadSocketName, // the socket name's length runs past the payload, or the name is not one
        eBadUserName    // the user name is empty, too long or not UTF-8
    };

    int m_version = 0;
    std::string m_socket_name;
    std::string m_user_name;

    // A socket name is 1 to LcCfFrame::kMaxSocketNameBytes of [A-Za-z0-9._-],
    // not starting with a dot.
    static int IsSocketName(const std::string &name);

    // Appends the payload; 0 (nothing appended) when a name is not one an
    // introduction can carry.
    int Write(std::vector<std::uint8_t> *out) const;
    // Reads a payload; every length is checked against the bytes there.
    Status Read(const std::uint8_t *data, std::size_t size);
};
