// The socket's synchronous layer: a caller that must have a result before it goes on waits
// for a flag that the socket's own handlers set, while the event loop keeps running.
#pragma once

#include "LineSocket.h"

#include <functional>

class TCustomSyncSocket : public TCustomLineSocket {
    Q_OBJECT
public:
    // The answer of a wait that ended without its flag: time-out or the program ending.
    static constexpr int WaitFailed = 12001;

    using TCustomLineSocket::TCustomLineSocket;

    // Milliseconds a wait may last; 0 waits without limit.
    int Timeout() const { return m_timeout; }
    void SetTimeout(int milliseconds) { m_timeout = std::max(milliseconds, 0); }

    // Runs the event loop until flag is set (0) or the wait fails (WaitFailed).
    virtual int WaitForFlag(const bool& flag);
    // Clears flag, runs operation when given, then waits for flag.
    virtual int RunAndWait(bool& flag, const std::function<void()>& operation = {});

private:
    int m_timeout = 0;
};
