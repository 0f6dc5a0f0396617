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

// `entity` starts with a header block (the content fields of a message or part). A part needs a
// line starting with "--" before it, and a container needs a header block that names
// "multipart" or "message"; both are counted generously, so the library never builds more than
// `maxParts` parts or `maxContainers` containers from the readable bytes.
MimeStructureLimit LimitMimeStructure(QByteArrayView entity, qsizetype maxParts,
                                      qsizetype maxContainers);
