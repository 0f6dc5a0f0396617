// The socket class the transport's components create: the non-blocking socket with its
// SOCKS, line and synchronous layers. With no SOCKS server, line mode off and no wait called
// it behaves exactly as the plain socket.
#pragma once

#include "SyncSocket.h"

class TAsyncSocket : public TCustomSyncSocket {
    Q_OBJECT
public:
    using TCustomSyncSocket::TCustomSyncSocket;
};
