// LcCfPeerCredentials: who is at the other end of a local socket. The kernel
// records the credentials of the process that connected (or listened) when
// the connection was made, so a peer cannot claim another user's identity
// by what it sends.
#pragma once

#include <sys/types.h>

class LcCfPeerCredentials
{
public:
    // The user id of the process at the other end of the connected Unix
    // socket fd (SO_PEERCRED); 0 when it cannot be asked.
    static int PeerUid(int fd, uid_t *uid);
};
