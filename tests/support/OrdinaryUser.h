#pragma once

namespace tandolo::test {

// Tests of missing permissions run as root too, where every file may be
// written. These take the rights of the user "nobody" for file operations,
// so a read-only folder is read-only; for an ordinary user they do nothing.

// For this thread's file operations while the object lives.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool changed_ = false;
};

// For a child process for good, called in it before it runs its program
// (QProcess::setChildProcessModifier). The program and its files must be
// readable for everyone.
void BecomeOrdinaryUser();

// Whether that user may run the program: every folder above it searchable by
// everyone and the program executable by everyone. A checkout inside a
// private folder (mktemp -d makes one) is not.
bool EveryoneMayRun(const char* program);

} // namespace tandolo::test
