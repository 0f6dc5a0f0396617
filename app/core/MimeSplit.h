// The parts of a MIME entity found the way the MIME library finds them (boundary lines, the
// line end before a boundary belonging to it, the text before the first part), without the
// library's object tree: reading a short message's tree costs more than all the rest of its
// classification. Only entities of a plain shape are followed; for anything else the split
// gives up and the caller reads the entity with the library. One thing is read otherwise, and
// the reader mends the library's tree to match: a content ends before its own last line end,
// where the library goes by the line end of the boundary line that follows.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// What a header block makes of its entity.
struct MimeBlock {
    enum class Kind {
        Leaf,
        Multipart,
        Message,     // a forwarded message (message/rfc822): a header block, then its body
        Unsupported, // a shape the split does not follow
    };
    Kind kind = Kind::Unsupported;
    QByteArray boundary; // of a multipart
    bool digest = false; // a multipart/digest (whose parts default to messages)
};

struct MimeSplitReader {
    // The kind of an entity from its header block (without the blank line that ends it).
    std::function<MimeBlock(QByteArrayView header, bool parentIsDigest)> classify;
    // Each leaf in document order with its content as the library would keep it; false to give
    // up.
    std::function<bool(QByteArrayView header, QByteArrayView content)> leaf;
};

struct MimeSplitResult {
    bool followed = false;    // false: the entity is left to the library
    bool multipart = false;   // the top entity is a multipart
    bool hasPrologue = false; // and its prologue was read
    QByteArray prologue;      // its text before the first part, line ends as LF
};

// A multipart's prologue as the library keeps it: a C string (cut at a NUL), line ends as LF.
QByteArray PrologueText(QByteArrayView bytes);

// `entity` starts with its header block. Nesting deeper than `maxDepth` or more than `maxLeaves`
// leaves are not followed.
MimeSplitResult SplitMimeEntity(QByteArrayView entity, const MimeSplitReader& reader, int maxDepth,
                                int maxLeaves);
