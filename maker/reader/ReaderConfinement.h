#pragma once

#include <QString>

namespace tandolo {

// The bounds a photo reader runs in, set once it has loaded every library
// it needs and before it reads a byte of the photo. A decoder taken over by
// a hostile photo can then open no file or connection, start no program,
// gain no rights, write no file, and use at most ReaderMemoryBytes of
// address space and ReaderSeconds of processor time: past them the kernel
// ends the reader. Gives the reason where a bound could not be set.
QString ConfineReader();

inline constexpr long long ReaderMemoryBytes = 1536LL << 20;
inline constexpr int ReaderSeconds = 20;

} // namespace tandolo
