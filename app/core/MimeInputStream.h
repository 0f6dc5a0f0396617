// The input the MIME library parses a message from.
#pragma once

#include <cstddef>

typedef struct _GMimeStream GMimeStream;

// A memory stream over a copy of `data` (the caller owns the reference) whose reads end after a
// line end wherever the data allows, and elsewhere never right before a '-' or between a CR and
// what follows it. The library's parser reads in pieces and takes the rest of a header line that
// runs on into its next read for a line of its own: a header line ending in "--" and a boundary
// would end the header there, and the lines after it would be read as another part's.
GMimeStream* NewMimeInputStream(const char* data, std::size_t size);
