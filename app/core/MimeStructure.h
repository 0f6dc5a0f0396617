// A bounded look at a MIME entity before the MIME library builds its tree: the library builds
// every part it finds (a reply of a million tiny parts costs gigabytes) and recurses once per
// nested container. The scan finds how much of the entity can be handed over so that the tree
// stays within the limits; the parts inside that much are then read as usual.
#pragma once

#include <QByteArrayView>

struct MimeStructureLimit {
    qsizetype readable = 0; // bytes from the start that may be parsed
    bool cut = false;       // the entity is longer than that: its structure is too complex
};

// `entity` starts with a header block (the content fields of a message or part). The library
// makes a part for every line that is the boundary of a multipart it has entered, and a
// container for every header block whose Content-Type names a multipart or a message (or, in a
// digest, names no plain type). Both are counted generously (every boundary a multipart's field
// could name, in every scope; every "--" line once a boundary cannot be read plainly), so the
// library never builds more than `maxParts` parts or `maxContainers` containers from the
// readable bytes, while a text without such a Content-Type has no structure to count at all.
MimeStructureLimit LimitMimeStructure(QByteArrayView entity, qsizetype maxParts,
                                      qsizetype maxContainers);
