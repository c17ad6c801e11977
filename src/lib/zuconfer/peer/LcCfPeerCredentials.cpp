// The peer's user id from the kernel's record of the connection.

#include "peer/LcCfPeerCredentials.h"

#include <sys/socket.h>

int LcCfPeerCredentials::PeerUid(int fd, uid_t *uid)
{
    if (fd < 0 || !uid)
        return 0;
    struct ucred cred = {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return 0;
    *uid = cred.uid;
    return 1;
}
