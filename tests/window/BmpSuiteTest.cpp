// Every file of the BMP suite (good, questionable and bad bitmaps) as the
// back picture and as a motif: it shows as itself or the shipped picture
// stands in, the same way each time, quickly and without a crash.
#include "fuzz/DecodeProperties.h"
#include "picturefiles/PictureLoader.h"
#include "window/FormTestFixture.h"
#include "window/PictureField.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tandolo {
namespace {

using test::FormFixture;
using test::SetColour;
using test::TestPicture;

const std::filesystem::path suiteDir = TANDOLO_BMPSUITE_DIR;

// Paths relative to the suite, such as "b/badrle.bmp".
std::vector<std::string> SuiteFiles() {
    std::vector<std::string> files;
    std::error_code error;
    if (!std::filesystem::is_directory(suiteDir, error)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suiteDir, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bmp") {
            files.push_back(entry.path().lexically_relative(suiteDir).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(BmpSuiteFolder, IsThere) {
    if (!std::filesystem::is_directory(suiteDir)) {
        GTEST_SKIP() << "BMP suite not found at " << suiteDir << "; its tests do not run";
    }
    EXPECT_FALSE(SuiteFiles().empty());
}

QImage Shipped(int motif) {
    return TestPicture(SetColour(motif, 1)).convertToFormat(QImage::Format_RGB32);
}

class BmpSuite : public FormFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(BmpSuite, ShowsItselfOrTheShippedPictureTheSameWayEachTime) {
    const QString file = QString::fromStdString((suiteDir / GetParam()).string());
    QElapsedTimer clock;
    clock.start();

    test::ScribbleFreedHeap(0x5A);
    const BitmapFile first = ReadBitmapFile(file);
    test::ScribbleFreedHeap(0xA5);
    const BitmapFile second = ReadBitmapFile(file);
    EXPECT_EQ(first.image, second.image);
    EXPECT_EQ(first.problem, second.problem);
    EXPECT_EQ(first.image.isNull(), !first.problem.isEmpty());
    {
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        EXPECT_EQ(test::CheckDecodeProperties(bytes.readAll()), "");
    }

    if (GetParam().starts_with("g/")) {
        // Good files load, and exactly as the toolkit's own reader sees them
        // in the part a field shows.
        ASSERT_FALSE(first.image.isNull()) << first.problem.toStdString();
        QImageReader plain(file, "bmp");
        plain.setAutoDetectImageFormat(false);
        const QImage whole = plain.read();
        const QRect shown(0, 0, std::min(whole.width(), MaxShownPictureSide),
                          std::min(whole.height(), MaxShownPictureSide));
        EXPECT_EQ(first.image, whole.copy(shown).convertToFormat(first.image.format()));
    }

    for (const char* name : {"Picture0.bmp", "Picturea.bmp"}) {
        QFile::remove(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(file, QString::fromLatin1(name)));
    }
    Form1* form = nullptr;
    {
        test::StderrCapture quiet;
        form = &MakeForm();
    }
    const QImage back = first.image.isNull() ? Shipped(0) : first.image;
    for (int n = 1; n <= 32; ++n) {
        ASSERT_EQ(form->Picture(n)->Picture(), back) << n;
    }
    PictureField* field = form->Picture(1);
    {
        test::StderrCapture quiet;
        form->Operations().SetFieldPicture(*field, "Picturea.bmp");
    }
    EXPECT_EQ(field->Picture(), first.image.isNull() ? Shipped(1) : first.image);
    EXPECT_FALSE(field->grab().isNull());

    EXPECT_LT(clock.elapsed(), 10000);
}

std::string TestName(const ::testing::TestParamInfo<std::string>& row) {
    std::string name = row.param.substr(0, row.param.size() - 4);
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, BmpSuite, ::testing::ValuesIn(SuiteFiles()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpSuite);

} // namespace
} // namespace tandolo
