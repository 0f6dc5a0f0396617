// The SOCKS reply readers on arbitrary proxy output, fed as the socket collects it (growing
// prefixes, never more than one byte past the reply buffer): a whole reply never claims more
// bytes than it was given nor more than the buffer holds, and failures carry a SOCKS code.
#include "SocksReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int kind = data[0] % 4; // method, authentication, connect 5, connect 4
    const QByteArray all(reinterpret_cast<const char*>(data + 1),
                         int(std::min<size_t>(size - 1, Socks::ReplyBufferSize + 1)));
    for (int n = 1; n <= all.size(); ++n) {
        const QByteArray bytes = all.left(n);
        const Socks::Reply r = kind == 0   ? Socks::ReadMethodReply(bytes)
                               : kind == 1 ? Socks::ReadAuthReply(bytes)
                                           : Socks::ReadConnectReply(bytes, kind == 2);
        if (r.outcome == Socks::Outcome::Done &&
            (r.length <= 0 || r.length > n || r.length > Socks::ReplyBufferSize))
            std::abort();
        if (r.outcome == Socks::Outcome::Failed && (r.error < 20001 || r.error > 20016))
            std::abort();
        if (r.outcome != Socks::Outcome::NeedMore)
            break;
    }
    return 0;
}
