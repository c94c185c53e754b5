#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace tandolo {

// One picture maker at a time writes into an own-pictures folder: the window
// holds this for its whole life, the command line while it writes. The lock
// lives in the user's runtime folder, so the pictures folder need not exist
// yet and the game never sees it; a maker that ended without unlocking does
// not hold it any longer.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // This maker holds the folder, or no maker can.
    bool Held() const { return held_; }
    // Why not, in German, naming the folder; empty where it is held.
    QString Problem() const;

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

} // namespace tandolo
