#pragma once

#include "maker/reader/PhotoReaderProcess.h"

#include <QString>

namespace tandolo {

// Reads one photo in a reader's child: the photo is standard input, the
// answers go to standard output, the replies to a request for a turn come
// on reader::TurnReplies. Called confined, must not return.
using ReadOnePhoto = void (*)(PhotoUse use, const QString& photoPath);

// Loads what a HEIF photo needs, before its child is forked.
using PrepareForHeif = void (*)();

// The photo reader's server: serves the maker's requests on standard input
// (see PhotoReaderProcess.h) until the maker's end closes. The caller has
// loaded every library a read needs but libheif, which `prepareForHeif`
// loads at the first HEIF photo (where it is not null). The server starts
// no thread and decodes nothing, and forks a child for each photo, which
// confines itself before it reads a byte and calls `read`. The server reaps
// its children and tells the maker how each ended, and stops one the maker
// asks it to.
[[noreturn]] void ServePhotoReads(ReadOnePhoto read, PrepareForHeif prepareForHeif);

} // namespace tandolo
