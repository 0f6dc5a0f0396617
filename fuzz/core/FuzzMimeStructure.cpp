// The structure pre-scan against the MIME library it protects: from the bytes the scan lets
// through, the library never builds more parts or containers than the scan allowed.
#include "MessageAdapter.h"
#include "MimeStructure.h"
#include "MimeTreeSize.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kParts = 8;
constexpr qsizetype kContainers = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView entity(reinterpret_cast<const char*>(data), qsizetype(size));
    const MimeStructureLimit limit =
        LimitMimeStructure(entity, kParts, kContainers, ContentTypeBoundary);
    if (limit.readable < 0 || limit.readable > entity.size() ||
        limit.cut == (limit.readable == entity.size()))
        std::abort();
    const MimeTreeSize built = SizeOfMimeTree(entity.first(limit.readable));
    // Each object is the top one, a message's own part or the part after a delimiter.
    if (built.containers > kContainers || built.objects > 1 + kContainers + kParts)
        std::abort();
    return 0;
}
