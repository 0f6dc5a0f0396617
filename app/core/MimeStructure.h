// A bounded look at a MIME entity before the MIME library builds its tree: the library builds
// every part it finds (a reply of a million tiny parts costs gigabytes) and recurses once per
// nested container. The scan finds how much of the entity can be handed over so that the tree
// stays within the limits; the parts inside that much are then read as usual.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct MimeStructureLimit {
    qsizetype readable = 0; // bytes from the start that may be parsed
    bool cut = false;       // the entity is longer than that: its structure is too complex
};

// The boundary parameter of a Content-Type value as the MIME library reads it (parameters,
// quoting, comments, encoded words), null when it names none. The value is the field after its
// colon, folded lines joined by their LF, CR bytes left out, as the library's parser keeps it.
using BoundaryReader = QByteArray (*)(QByteArrayView contentType);

// `entity` starts with a header block (the content fields of a message or part). The library
// makes a part for every line that is the boundary of a multipart it has entered, and a
// container for every header block whose Content-Type names a multipart or a message (or, in a
// digest, names no plain type). Both are counted generously (every boundary a multipart's field
// names, in every scope, also at the end of a header line; every "--" line only when a
// Content-Type is too long to read or may be cut short by a delimiter), so the library never
// builds more than `maxParts` parts or `maxContainers` containers from the readable bytes, while
// a text without such a Content-Type has no structure to count at all.
// Values of the plain shape are read here, others by `readBoundary`.
MimeStructureLimit LimitMimeStructure(QByteArrayView entity, qsizetype maxParts,
                                      qsizetype maxContainers, BoundaryReader readBoundary);
