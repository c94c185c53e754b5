#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tandolo {

// A file written under a temporary name beside its target and renamed into
// place only once complete and on the disk, so that a failure, a full disk
// or an end half-way leaves no half-written file and an older one as it
// was. The rename replaces a link in the target's place, not where it
// points. What went wrong is the system's error number.
class ReplacedFile {
public:
    explicit ReplacedFile(std::string target);
    ~ReplacedFile(); // the temporary file goes unless committed
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Creates the temporary file; 0 or the error number.
    int Create();
    // Appends the bytes; 0 or the error number, which Commit gives again.
    int Write(std::span<const std::byte> bytes);
    // Puts the file in place; 0 or the error number of the first write
    // that failed, or of the flush or rename.
    int Commit();

private:
    void Discard();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
};

// Replaces the target with the bytes as above; 0 or the error number.
int ReplaceFile(const std::string& target, std::span<const std::byte> bytes);

} // namespace tandolo
