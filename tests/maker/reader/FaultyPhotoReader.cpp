// A photo reader that misbehaves as its photo's first word says, a server
// like the real reader whose children misbehave in the bounds the real
// reader's children are in: the maker must come through each misbehaviour
// with a refused photo, and the bounds must hold.
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/reader/PhotoTransfer.h"
#include "maker/reader/ReaderServer.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tandolo;

void Answer(const ReaderAnswer& read) {
    const QByteArray answer = reader::Answers + EncodeReadPhoto(read);
    if (::write(STDOUT_FILENO, answer.constData(), static_cast<std::size_t>(answer.size())) !=
        static_cast<ssize_t>(answer.size())) {
        std::_Exit(1);
    }
}

void Say(const char* text) {
    Answer({QImage(), QString::fromUtf8(text)});
}

ReaderAnswer Picture() {
    QImage picture(80, 80, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    return {picture, QString()};
}

// Every way out is std::_Exit: the sanitizers' checks at exit would need the
// files the reader may not open.
void Misbehave(PhotoUse use, const QString&) {
    char head[64] = {};
    const ssize_t got = ::read(STDIN_FILENO, head, sizeof head - 1);
    if (got <= 0) {
        std::_Exit(2);
    }
    // A HEIF photo's word follows its file type box.
    const char* word = head;
    if (std::memcmp(head + 4, "ftyp", 4) == 0) {
        word += static_cast<unsigned char>(head[3]);
    }
    auto* end = static_cast<char*>(std::memchr(head, '\n', static_cast<std::size_t>(got)));
    if (end == nullptr || end < word) {
        std::_Exit(2);
    }
    *end = '\0';
    const std::string what = word;
    if (what == "absturz") {
        __builtin_trap();
    } else if (what == "haengen") {
        for (;;) {
            ::pause();
        }
    } else if (what == "dienstende") {
        // Ends the server that forked it, and with it itself.
        ::kill(::getppid(), SIGKILL);
        for (;;) {
            ::pause();
        }
    } else if (what == "rechnen") {
        volatile unsigned long turns = 0;
        for (;;) {
            turns = turns + 1UL;
        }
    } else if (what == "speicher") {
        // Four gigabytes, each page touched; past the bound the reader ends.
        std::vector<char*> blocks;
        for (int i = 0; i < 64; ++i) {
            char* block = static_cast<char*>(std::malloc(64 << 20));
            if (block == nullptr) {
                std::_Exit(4);
            }
            std::memset(block, i, 64 << 20);
            blocks.push_back(block);
        }
        Answer(Picture());
    } else if (what == "oeffnen") {
        const int fd = ::open("/etc/hostname", O_RDONLY);
        Say(fd >= 0 ? "geöffnet" : errno == EPERM ? "verweigert" : "anders");
    } else if (what == "netz") {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        Say(fd >= 0 ? "geöffnet" : errno == EPERM ? "verweigert" : "anders");
    } else if (what == "starten") {
        char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
        ::execv("/bin/true", arguments);
        Say(errno == EPERM ? "verweigert" : "anders");
    } else if (what == "teilen") {
        const pid_t child = ::fork();
        if (child == 0) {
            std::_Exit(0);
        }
        Say(child > 0 ? "geöffnet" : errno == EPERM ? "verweigert" : "anders");
    } else if (what == "faeden") {
        // Threads stay allowed: the decoders start them.
        bool ran = false;
        std::thread([&ran] { ran = true; }).join();
        if (ran) {
            Answer(Picture());
        }
    } else if (what == "muell") {
        const char garbage[] = "R\x01\x02\x03 kein Bild";
        std::_Exit(::write(STDOUT_FILENO, garbage, sizeof garbage) > 0 ? 0 : 1);
    } else if (what == "falschegroesse") {
        // Wider than a picture or a working copy may be.
        ReaderAnswer wrong = Picture();
        wrong.image = QImage(WorkingPhotoSide + 1, 80, QImage::Format_RGB888);
        wrong.image.fill(Qt::red);
        Answer(wrong);
    } else if (what == "gut") {
        Answer(Picture());
    } else if (what == "vorschauloecher") {
        // As a HEIF photo whose thumbnail has rows the decoder never wrote:
        // the picture read from it shows the fresh memory's fill, the photo
        // itself is whole.
        const bool picture = use == PhotoUse::Picture;
        const char* fill = std::getenv("MALLOC_PERTURB_");
        ReaderAnswer read = Picture();
        if (picture) {
            read.image.fill(QColor(fill != nullptr ? std::atoi(fill) : 0, 0, 0));
        } else {
            read.image = QImage(400, 300, QImage::Format_RGB888);
            read.image.fill(Qt::darkBlue);
        }
        Answer(read);
    }
    std::_Exit(0);
}

} // namespace

int main() {
    ServePhotoReads(&Misbehave, nullptr);
}
