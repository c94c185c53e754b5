// The least the picture maker's conversion of JPEG photos can cost: each photo
// decoded at an eighth of its size by libjpeg-turbo, as the maker's reader
// decodes it (the same scale, DCT and output pixels), on as many threads as
// the maker converts photos at once, and nothing else. benchmarks/maker.py
// measures the maker against it.
//
// Usage: tandolo-decode-floor PHOTO.jpg...
// Exit status 1 where a photo could not be decoded (the others still are).
// <cstddef> and <cstdio> (size_t, FILE) come before jpeglib.h, which needs them.
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The maker converts two photos at once at most.
constexpr unsigned Threads = 2;

struct ErrorExit {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void Jump(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

void Silent(j_common_ptr /*info*/, int /*level*/) {}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes one photo into `pixels` (reused from photo to photo, as a decoder
// writing into its own buffer would); false where it failed.
bool Decode(const std::vector<unsigned char>& file, std::vector<unsigned char>& pixels) {
    if (file.empty()) {
        return false;
    }
    jpeg_decompress_struct info{};
    ErrorExit error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = Jump;
    error.manager.emit_message = Silent;
    // Nothing with a destructor lives between here and a jump back.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_ISLOW;
    // The library's own output, three bytes a pixel (JCS_RGB for a colour
    // photo), as Qt's JPEG reader asks for it; Qt widens the rows to 32 bits
    // itself, which counts as the maker's work.
    jpeg_start_decompress(&info);
    const std::size_t row =
        std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components);
    pixels.resize(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = pixels.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> photos(argv + 1, argv + argc);
    if (photos.empty()) {
        std::fputs("Usage: tandolo-decode-floor PHOTO.jpg...\n", stderr);
        return 2;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        std::vector<unsigned char> pixels;
        for (std::size_t i = next++; i < photos.size(); i = next++) {
            if (!Decode(ReadFile(photos[i]), pixels)) {
                std::fprintf(stderr, "tandolo-decode-floor: %s could not be decoded\n",
                             photos[i].c_str());
                ++failed;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::min<std::size_t>(Threads, photos.size()); ++t) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return failed > 0 ? 1 : 0;
}
