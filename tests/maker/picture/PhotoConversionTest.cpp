// Photos of many shapes and formats become 80 x 80 pictures that the game
// reads as it reads its own; files that are no photo get a German message.
#include "maker/picture/PhotoConversion.h"

#include "maker/photos/WholeDecoding.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"
#include "support/HeifFiles.h"
#include "support/PhotoFiles.h"
#include "support/TempFolder.h"
#include "support/WindowTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace tandolo {
namespace {

using test::Encoded;
using test::Scene;

constexpr int Lossless = 4;
constexpr int Lossy = 48;

struct Conversion {
    std::string fileName;
    QByteArray photo;
    int tolerance;
};

bool CanWrite(const char* format) {
    return QImageWriter::supportedImageFormats().contains(format);
}

// The photo as it is stored when the EXIF orientation asks for the display
// to turn or mirror it into `shown`.
QImage StoredFor(const QImage& shown, int orientation) {
    const QImage clockwise = shown.transformed(QTransform().rotate(90));
    const QImage anticlockwise = shown.transformed(QTransform().rotate(-90));
    switch (orientation) {
    case 2:
        return shown.mirrored(true, false);
    case 3:
        return shown.transformed(QTransform().rotate(180));
    case 4:
        return shown.mirrored(false, true);
    case 5: // mirrored along the main diagonal
        return clockwise.mirrored(true, false);
    case 6:
        return anticlockwise;
    case 7: // mirrored along the other diagonal
        return anticlockwise.mirrored(true, false);
    case 8:
        return clockwise;
    default:
        return shown;
    }
}

// The scene turned half round: wherever the picture shows it instead of the
// scene, the colours are wrong.
QImage Decoy(QSize size) {
    return Scene(size).transformed(QTransform().rotate(180));
}

std::vector<Conversion> Conversions() {
    std::vector<Conversion> cases = {
        {"breit.png", Encoded(Scene({300, 100}), "png"), Lossless},
        {"hoch.png", Encoded(Scene({90, 400}), "png"), Lossless},
        {"klein.png", Encoded(Scene({40, 30}), "png"), Lossless},
        {"genau.bmp", Encoded(Scene({80, 80}), "bmp"), 0},
        // Decoded at an eighth of its size.
        {"gross.jpg", Encoded(Scene({1600, 1200}), "jpeg"), Lossy},
        // Its eighth is no whole number of pixels.
        {"hoch.jpg", Encoded(Scene({1001, 1503}), "jpeg"), Lossy},
        // Named as a JPEG, but a PNG inside: the content decides.
        {"eigentlich-png.jpg", Encoded(Scene({120, 160}), "png"), Lossless},
    };
    for (int orientation = 2; orientation <= 8; ++orientation) {
        cases.push_back(
            {"exif-" + std::to_string(orientation) + ".jpg",
             test::WithExifOrientation(Encoded(StoredFor(Scene({1600, 1200}), orientation), "jpeg"),
                                       orientation),
             Lossy});
    }
    if (CanWrite("webp")) {
        cases.push_back({"bild.webp", Encoded(Scene({300, 200}), "webp"), Lossy});
    }
    if (CanWrite("tiff")) {
        cases.push_back({"bild.tif", Encoded(Scene({200, 300}), "tiff"), Lossless});
    }
    return cases;
}

// A case's name as gtest takes it: "halb.jpg" becomes "halb_jpg".
std::string CaseName(const char* name) {
    std::string cased(name);
    for (char& c : cased) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return cased;
}

class PhotoConversion : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        PreparePhotoDecoding();
    }

    QString Photo(const std::string& name, const QByteArray& bytes) const {
        const QString path = Path(QString::fromStdString(name));
        test::WriteFile(path, bytes);
        return path;
    }
};

TEST_F(PhotoConversion, CutsTheCentredSquareUprightAndTheGameReadsItsPixels) {
    const QString out = Path(QStringLiteral("out"));
    int place = 1;
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.fileName);
        const ConvertedPhoto converted = ConvertPhoto(Photo(c.fileName, c.photo));
        ASSERT_EQ(converted.problem, QString());
        ASSERT_EQ(converted.picture.size(), QSize(80, 80));
        EXPECT_EQ(converted.picture.format(), QImage::Format_RGB888);

        ASSERT_EQ(WritePicture(converted.picture, out, place), QString());
        const QImage read = test::ReadWrittenPicture(
            QDir(out).filePath(QStringLiteral("Picture%1.bmp").arg(QChar(u'a' + place - 1))));
        ++place;
        ASSERT_EQ(read.size(), QSize(80, 80));
        EXPECT_EQ(read, converted.picture.convertToFormat(read.format()))
            << "the game reads other pixels than were converted";
        for (const QPoint& p : test::ScenePoints()) {
            EXPECT_LE(test::ColourDistance(read.pixel(p), test::SceneColour(p.x(), p.y())),
                      c.tolerance)
                << "at " << p.x() << "," << p.y() << ": " << std::hex << read.pixel(p);
        }
    }
}

// Each turn and mirror a HEIF file can ask for, from the thumbnail where it
// is large enough and from the whole image otherwise. Where one of the two
// holds the scene, the other holds a decoy, so the pixels tell which was used.
// How a HEIF photo for the conversion is made: the scene stored for its
// orientation, whole or as the thumbnail of a decoy.
struct HeifCase {
    std::string name;
    int orientation;
    int thumbnailSide; // 0: none; otherwise the scene is the thumbnail
    bool av1;
    bool smallThumbnail = false; // a decoy thumbnail too small for a picture
};

std::vector<HeifCase> HeifCases() {
    std::vector<HeifCase> cases;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string turn = std::to_string(orientation);
        cases.push_back({"ganz-" + turn + ".heic", orientation, 0, false});
        cases.push_back({"vorschau-" + turn + ".heic", orientation, 240, false});
    }
    // Too small a thumbnail for a picture.
    cases.push_back({"kleine-vorschau.heic", 1, 0, false, true});
    cases.push_back({"bild.avif", 6, 0, true});
    cases.push_back({"vorschau.avif", 1, 240, true});
    return cases;
}

class HeifUpright : public PhotoConversion, public ::testing::WithParamInterface<HeifCase> {};

TEST_P(HeifUpright, IsReadFromItsThumbnailOrWhole) {
    const HeifCase& c = GetParam();
    const QSize photo(480, 360);
    test::HeifFile file;
    if (c.smallThumbnail) {
        file = {Scene(photo), 1, Decoy(photo), 64, c.av1};
    } else if (c.thumbnailSide > 0) {
        file = {StoredFor(Decoy(photo), c.orientation), c.orientation,
                StoredFor(Scene(photo), c.orientation), c.thumbnailSide, c.av1};
    } else {
        file = {StoredFor(Scene(photo), c.orientation), c.orientation, QImage(), 0, c.av1};
    }
    const ConvertedPhoto converted = ConvertPhoto(Photo(c.name, test::HeifEncoded(file)));
    ASSERT_EQ(converted.problem, QString());
    EXPECT_EQ(converted.note, QString());
    ASSERT_EQ(converted.picture.size(), QSize(80, 80));
    for (const QPoint& p : test::ScenePoints()) {
        EXPECT_LE(test::ColourDistance(converted.picture.pixel(p), test::SceneColour(p.x(), p.y())),
                  Lossy)
            << "at " << p.x() << "," << p.y() << ": " << std::hex << converted.picture.pixel(p);
    }
}

INSTANTIATE_TEST_SUITE_P(PhotoConversion, HeifUpright, ::testing::ValuesIn(HeifCases()),
                         [](const ::testing::TestParamInfo<HeifCase>& row) {
                             return CaseName(row.param.name.c_str());
                         });

// The whole files the damaged ones are cut from, made once.
const QByteArray& SceneJpeg() {
    static const QByteArray bytes = Encoded(Scene({1600, 1200}), "jpeg");
    return bytes;
}

const QByteArray& SceneProgressiveJpeg() {
    static const QByteArray bytes = [] {
        QByteArray written;
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        EXPECT_TRUE(writer.write(Scene({1600, 1200})));
        return written;
    }();
    return bytes;
}

const QByteArray& ScenePng() {
    static const QByteArray bytes = Encoded(Scene({600, 400}), "png");
    return bytes;
}

const QByteArray& SceneHeif(bool av1) {
    static const QByteArray heic = test::HeifEncoded({Scene({480, 360}), 1, QImage(), 0, false});
    static const QByteArray avif = test::HeifEncoded({Scene({480, 360}), 1, QImage(), 0, true});
    return av1 ? avif : heic;
}

QByteArray Half(const QByteArray& bytes) {
    return bytes.left(bytes.size() / 2);
}

struct DamageCase {
    const char* name;
    QByteArray (*bytes)();
    bool damaged;
};

// A photo cut short by an interrupted copy, or garbled, must not become a
// picture with grey or garbled parts; junk after the last pixels is common in
// photos that are fine and must not be refused.
const DamageCase DamageCases[] = {
    {"halb.jpg", [] { return Half(SceneJpeg()); }, true},
    {"fast.jpg", [] { return SceneJpeg().left(SceneJpeg().size() - 40); }, true},
    {"halb-progressiv.jpg", [] { return Half(SceneProgressiveJpeg()); }, true},
    // Entropy-coded data overwritten in the middle of the photo.
    {"verwuerfelt.jpg",
     [] {
         QByteArray garbled = SceneJpeg();
         for (qsizetype i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i) {
             garbled[i] = static_cast<char>(0x5A ^ i);
         }
         return garbled;
     },
     true},
    {"halb.png", [] { return Half(ScenePng()); }, true},
    {"halb.heic", [] { return Half(SceneHeif(false)); }, true},
    {"halb.avif", [] { return Half(SceneHeif(true)); }, true},
    // The header of a HEIC photo and nothing after it.
    {"nur-kopf.heic", [] { return SceneHeif(false).left(64); }, true},
    // One pixel of a GIF without the trailer that ends the file.
    {"ohne-ende.gif",
     [] {
         return QByteArray("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF"
                           "\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0",
                           34);
     },
     true},
    // Bytes before the end marker, and a video after it as some phones add.
    {"nachsatz.jpg",
     [] {
         const QByteArray& jpeg = SceneJpeg();
         return jpeg.left(jpeg.size() - 2) + QByteArray(3, '\0') + jpeg.right(2);
     },
     false},
    {"mit-video.jpg", [] { return SceneJpeg() + QByteArray(5000, 'v'); }, false},
};

class DamagedPhoto : public PhotoConversion, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPhoto, IsRefusedButNotForHarmlessJunk) {
    const DamageCase& c = GetParam();
    test::StderrCapture stderrCapture;
    const ConvertedPhoto converted = ConvertPhoto(Photo(c.name, c.bytes()));
    EXPECT_EQ(stderrCapture.Text(), "") << "decoder messages reached the terminal";
    if (c.damaged) {
        EXPECT_EQ(converted.problem, QStringLiteral("„%1“ ist beschädigt oder unvollständig.")
                                         .arg(QString::fromUtf8(c.name)));
        EXPECT_TRUE(converted.picture.isNull());
    } else {
        EXPECT_EQ(converted.problem, QString());
        EXPECT_LE(test::ColourDistance(converted.picture.pixel(20, 59), test::SceneColour(20, 59)),
                  Lossy);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPhoto, ::testing::ValuesIn(DamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& row) {
                             return CaseName(row.param.name);
                         });

TEST_F(PhotoConversion, UsesASmallPhotoWithANoteThatItWillLookBlurred) {
    const ConvertedPhoto small = ConvertPhoto(Photo("winzig.png", Encoded(Scene({60, 45}), "png")));
    EXPECT_EQ(small.problem, QString());
    EXPECT_EQ(small.picture.size(), QSize(80, 80));
    EXPECT_EQ(small.note, QStringLiteral("„winzig.png“ ist nur 60 × 45 Pixel groß; das Bild wird "
                                         "unscharf aussehen."));
    // Turned upright first: the note gives the size as it is seen.
    const ConvertedPhoto turned = ConvertPhoto(
        Photo("gedreht.jpg",
              test::WithExifOrientation(Encoded(StoredFor(Scene({60, 45}), 6), "jpeg"), 6)));
    EXPECT_EQ(turned.note, QStringLiteral("„gedreht.jpg“ ist nur 60 × 45 Pixel groß; das Bild "
                                          "wird unscharf aussehen."));
    const ConvertedPhoto enough = ConvertPhoto(Photo("genug.png", Encoded(Scene({80, 80}), "png")));
    EXPECT_EQ(enough.problem, QString());
    EXPECT_EQ(enough.note, QString());
}

// A photo with transparent parts, stored at 8 or 16 bits a channel.
struct TransparentPhoto {
    const char* name;
    QImage::Format format;
    const char* encoding;
};

class TransparentParts : public PhotoConversion,
                         public ::testing::WithParamInterface<TransparentPhoto> {};

// Laid on white, in the picture and in a crop from the working copy alike.
// 16-bit pixels once came out with each colour above its alpha, which wrapped
// past white.
TEST_P(TransparentParts, AreLaidOnWhite) {
    // Fully transparent pixels keep a blue that must not show through.
    QImage photo(100, 100, QImage::Format_ARGB32);
    photo.fill(qRgba(0, 0, 255, 0));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (y < 10) {
                photo.setPixel(x, y, qRgba(0, 0, 0, 128));
            } else if (y < 20) {
                photo.setPixel(x, y, qRgba(255, 0, 0, 64));
            } else if (QRect(25, 25, 50, 50).contains(x, y)) {
                photo.setPixel(x, y, qRgb(200, 0, 0));
            }
        }
    }
    const TransparentPhoto& c = GetParam();
    const QString path = Photo(c.name, Encoded(photo.convertToFormat(c.format), c.encoding));
    const ConvertedPhoto converted = ConvertPhoto(path);
    ASSERT_EQ(converted.problem, QString());
    const UprightPhoto working = ReadWorkingPhoto(path);
    ASSERT_EQ(working.problem, QString());
    const QImage crop = CutPicture(working.image, PhotoCrop{});
    const struct {
        QPoint at;
        QRgb colour;
    } expected[] = {{{2, 40}, qRgb(255, 255, 255)},
                    {{77, 77}, qRgb(255, 255, 255)},
                    {{40, 40}, qRgb(200, 0, 0)},
                    {{40, 3}, qRgb(127, 127, 127)},
                    {{40, 11}, qRgb(255, 191, 191)}};
    for (const QImage& picture : {converted.picture, crop}) {
        EXPECT_FALSE(picture.hasAlphaChannel());
        for (const auto& e : expected) {
            EXPECT_LE(test::ColourDistance(picture.pixel(e.at), e.colour), 2)
                << "at " << e.at.x() << "," << e.at.y() << ": " << std::hex << picture.pixel(e.at);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhotoConversion, TransparentParts,
    ::testing::Values(TransparentPhoto{"png8", QImage::Format_ARGB32, "png"},
                      TransparentPhoto{"png16", QImage::Format_RGBA64, "png"},
                      TransparentPhoto{"tiff16", QImage::Format_RGBA64, "tiff"}),
    [](const ::testing::TestParamInfo<TransparentPhoto>& c) { return std::string(c.param.name); });

// One pixel of a GIF, transparent, whose colour in the palette is black.
TEST_F(PhotoConversion, LaysATransparentGifOnWhite) {
    const QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0" // 1 x 1, two colours
                         "\0\0\0\xFF\xFF\xFF"         // black, white
                         "\x21\xF9\x04\x01\0\0\0\0"   // colour 0 is transparent
                         "\x2C\0\0\0\0\x01\0\x01\0\0" // the image
                         "\x02\x02\x44\x01\0\x3B",    // one pixel of colour 0
                         43);
    const ConvertedPhoto converted = ConvertPhoto(Photo("leer.gif", gif));
    ASSERT_EQ(converted.problem, QString());
    ASSERT_EQ(converted.picture.size(), QSize(80, 80));
    for (const QPoint& p : test::ScenePoints()) {
        EXPECT_EQ(converted.picture.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
}

TEST_F(PhotoConversion, DecodesLargeJpegsAtAReducedSize) {
    const QString photo = Photo("zwoelf-megapixel.jpg", Encoded(Scene({4000, 3000}), "jpeg"));
    // One megabyte is far too little for the whole photo (48 MB) but enough
    // for an eighth of it.
    QImageReader::setAllocationLimit(1);
    const ConvertedPhoto converted = ConvertPhoto(photo);
    PreparePhotoDecoding();
    ASSERT_EQ(converted.problem, QString());
    EXPECT_LE(test::ColourDistance(converted.picture.pixel(20, 20), test::SceneColour(20, 20)),
              Lossy);
}

// A photo cut by hand is read once, upright and at a working size; every
// square and turn chosen on that copy gives the picture of that part of the
// photo, whatever size the copy has.
TEST_F(PhotoConversion, CutsTheChosenSquareTurnedFromAWorkingCopy) {
    const QSize size(3200, 2400);
    const QImage scene = Scene(size);
    const QString photo =
        Photo("gedreht.jpg", test::WithExifOrientation(Encoded(StoredFor(scene, 6), "jpeg"), 6));
    // Far too little for the whole photo (30 MB), enough for half its sides.
    QImageReader::setAllocationLimit(16);
    const UprightPhoto working = ReadWorkingPhoto(photo);
    PreparePhotoDecoding();
    ASSERT_EQ(working.problem, QString());
    EXPECT_EQ(working.image.size(), QSize(WorkingPhotoSide, WorkingPhotoSide * 3 / 4));

    const auto turned = [](int quarterTurns) {
        return [quarterTurns](const QImage& picture, int tolerance) {
            return test::ShowsScene(picture, quarterTurns, tolerance);
        };
    };
    const auto only = [](QRgb colour) {
        return [colour](const QImage& picture, int tolerance) {
            return test::ShowsOnly(picture, colour, tolerance);
        };
    };
    // The scene's centred square is x 400..2800, its quadrants 1200 wide.
    const struct {
        const char* name;
        PhotoCrop crop;
        std::function<::testing::AssertionResult(const QImage&, int)> shows;
    } cases[] = {
        {"the largest centred square", {}, turned(0)},
        {"turned once", {1, {}}, turned(1)},
        {"turned twice", {2, {}}, turned(2)},
        {"turned three times", {3, {}}, turned(3)},
        {"inside the upper left quadrant",
         {0, {500.0 / 3200, 100.0 / 2400, 1000.0 / 3200, 1000.0 / 2400}},
         only(qRgb(230, 20, 20))},
        // Turned, the photo is 2400 wide and 3200 high, and the lower right
        // quadrant lies at its left, from 1600 down.
        {"inside the lower right quadrant of the turned photo",
         {1, {100.0 / 2400, 1700.0 / 3200, 1000.0 / 2400, 1000.0 / 3200}},
         only(qRgb(240, 220, 20))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = CutPicture(working.image, c.crop);
        EXPECT_EQ(picture.format(), QImage::Format_RGB888);
        EXPECT_TRUE(c.shows(picture, Lossy));
        EXPECT_TRUE(c.shows(CutPicture(scene, c.crop), 0)) << "the same part of the whole photo";
    }
    EXPECT_EQ(CutPicture(scene, {}),
              ConvertPhoto(Photo("gerade.png", Encoded(scene, "png"))).picture)
        << "the default crop is what the conversion makes";
}

// Qt bounds what a decoder allocates with one setting for the whole process.
// Reading the places' bitmaps once lowered it for a moment, and a large photo
// converted on another thread just then was refused.
TEST_F(PhotoConversion, ConvertsALargePhotoWhileBitmapsAreRead) {
    const QString photo = Photo("gross.png", Encoded(Scene({2000, 1500}), "png"));
    const QString place = Path(QStringLiteral("Picturea.bmp"));
    test::WriteBitmap(place, test::TestPicture(Qt::darkGreen));

    std::atomic<bool> converting = true;
    ConvertedPhoto converted;
    std::thread conversion([&] {
        converted = ConvertPhoto(photo);
        converting = false;
    });
    int reads = 0;
    while (converting) {
        EXPECT_FALSE(ReadBitmapFile(place).image.isNull());
        ++reads;
    }
    conversion.join();
    EXPECT_EQ(converted.problem, QString()) << "after " << reads << " bitmap reads";
    EXPECT_FALSE(converted.picture.isNull());
}

QByteArray SmallPng() {
    return Encoded(Scene({64, 48}), "png");
}

struct UnreadableCase {
    const char* name;
    // Puts the file there, or not, and gives its path.
    QString (*make)(const QString& path);
    const char* problem;
};

const UnreadableCase UnreadableCases[] = {
    {"kaputt.jpg",
     [](const QString& path) {
         test::WriteFile(path, "Das ist kein Bild, nur Text.\n");
         return path;
     },
     "„kaputt.jpg“ ist kein lesbares Bild."},
    {"leer.png",
     [](const QString& path) {
         test::WriteFile(path, QByteArray());
         return path;
     },
     "„leer.png“ ist kein lesbares Bild."},
    {"abgeschnitten.png",
     [](const QString& path) {
         test::WriteFile(path, SmallPng().left(40));
         return path;
     },
     "„abgeschnitten.png“ ist beschädigt oder unvollständig."},
    // A video: its first box is that of a HEIF file, but its brands are not.
    {"video.heic",
     [](const QString& path) {
         test::WriteFile(path, QByteArray("\0\0\0\x18"
                                          "ftypisom\0\0\2\0isommp41",
                                          24) +
                                   QByteArray(100, '\0'));
         return path;
     },
     "„video.heic“ ist kein lesbares Bild."},
    // Qt reads this format, but it is no photo format.
    {"bild.ppm",
     [](const QString& path) {
         test::WriteFile(path, "P3\n1 1\n255\n255 0 0\n");
         return path;
     },
     "„bild.ppm“ ist kein lesbares Bild."},
    {"weg.jpg", [](const QString& path) { return path; }, "„weg.jpg“ wurde nicht gefunden."},
    {"ordner.jpg",
     [](const QString& path) {
         EXPECT_TRUE(QDir().mkpath(path));
         return path;
     },
     "„ordner.jpg“ ist keine Datei."},
    // Opening a FIFO for reading would wait for a writer for ever.
    {"fifo.jpg",
     [](const QString& path) {
         EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     "„fifo.jpg“ ist keine Datei."},
    // A few hundred bytes that claim 3.6 gigapixels.
    {"riesig.png",
     [](const QString& path) {
         test::WriteFile(path, test::WithPngSize(SmallPng(), 60000, 60000));
         return path;
     },
     "„riesig.png“ ist zu groß (60000 × 60000 Pixel). Als JPEG gespeichert oder "
     "verkleinert lässt es sich verwenden."},
    {"riesig.jpg",
     [](const QString& path) {
         test::WriteFile(path, test::WithJpegSize(Encoded(Scene({64, 48}), "jpeg"), 60000, 60000));
         return path;
     },
     "„riesig.jpg“ ist zu groß (60000 × 60000 Pixel). Verkleinert lässt es sich "
     "verwenden."},
    // Within the pixels allowed, but decoded whole at eight bytes a pixel.
    {"tief.png",
     [](const QString& path) {
         QImage deep(16, 16, QImage::Format_RGBA64);
         deep.fill(Qt::red);
         test::WriteFile(path, test::WithPngSize(Encoded(deep, "png"), 6000, 6000));
         return path;
     },
     "„tief.png“ ist zu groß (6000 × 6000 Pixel). Als JPEG gespeichert oder "
     "verkleinert lässt es sich verwenden."},
};

class UnreadablePhoto : public PhotoConversion,
                        public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadablePhoto, IsRefusedNamingTheFile) {
    const UnreadableCase& c = GetParam();
    const QString photo = c.make(Path(QString::fromUtf8(c.name)));
    const ConvertedPhoto converted = ConvertPhoto(photo);
    EXPECT_EQ(converted.problem, QString::fromUtf8(c.problem));
    EXPECT_TRUE(converted.picture.isNull());
    // Read again to be cut by hand: the same checks.
    const UprightPhoto working = ReadWorkingPhoto(photo);
    EXPECT_EQ(working.problem, QString::fromUtf8(c.problem));
    EXPECT_TRUE(working.image.isNull());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadablePhoto, ::testing::ValuesIn(UnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& row) {
                             return CaseName(row.param.name);
                         });

// A browser names a saved photo after its address, "%2C" for a comma: the
// messages show the name as it is, with the numbers in their places.
struct PercentName {
    const char* name;
    bool tooLarge;
};

class PhotoNamedWithPercent : public PhotoConversion,
                              public ::testing::WithParamInterface<PercentName> {};

TEST_P(PhotoNamedWithPercent, KeepsTheNameInTheMessage) {
    const PercentName c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    const QByteArray small = Encoded(Scene({60, 45}), "jpeg");
    const QString photo =
        Photo(c.name, c.tooLarge ? test::WithJpegSize(small, 60000, 60000) : small);
    const QString expected =
        c.tooLarge ? QStringLiteral("„%1“ ist zu groß (60000 × 60000 Pixel). Verkleinert lässt "
                                    "es sich verwenden.")
                         .arg(name)
                   : QStringLiteral("„%1“ ist nur 60 × 45 Pixel groß; das Bild wird unscharf "
                                    "aussehen.")
                         .arg(name);
    const ConvertedPhoto converted = ConvertPhoto(photo);
    EXPECT_EQ(c.tooLarge ? converted.problem : converted.note, expected);
    const UprightPhoto working = ReadWorkingPhoto(photo);
    EXPECT_EQ(c.tooLarge ? working.problem : working.note, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PhotoNamedWithPercent,
                         ::testing::Values(PercentName{"Bild%2CStrand.jpg", false},
                                           PercentName{"Bild%3.jpg", false},
                                           PercentName{"%4%2%3.jpg", true},
                                           PercentName{"Bild%2CStrand%2C2.jpg", true}));

// Files that once broke the photo path, made by
// tests/fuzz/photo-regressions/make.py. Each is read five times to be
// converted and as a working copy: the same pixels every time, or the same
// problem, and the conversion and the crop reading agree.
struct Regression {
    const char* file;
    const char* problem; // after the quoted name; empty where it converts
};

class PhotoRegression : public PhotoConversion, public ::testing::WithParamInterface<Regression> {};

TEST_P(PhotoRegression, GivesTheSameOutcomeEveryTime) {
    const Regression c = GetParam();
    const QString photo =
        QDir(QStringLiteral(TANDOLO_TEST_PHOTO_REGRESSIONS)).filePath(QString::fromUtf8(c.file));
    const QString problem = *c.problem == '\0'
                                ? QString()
                                : QStringLiteral("„%1“ %2").arg(QString::fromUtf8(c.file),
                                                                QString::fromUtf8(c.problem));
    const ConvertedPhoto first = ConvertPhoto(photo);
    ASSERT_EQ(first.problem, problem);
    EXPECT_EQ(first.picture.isNull(), !problem.isEmpty());
    const UprightPhoto firstWorking = ReadWorkingPhoto(photo);
    ASSERT_EQ(firstWorking.problem, problem);
    if (!firstWorking.image.isNull()) {
        EXPECT_EQ(CutPicture(firstWorking.image, {}).size(), QSize(80, 80));
    }
    for (int round = 0; round < 4; ++round) {
        test::StderrCapture stderrCapture;
        const ConvertedPhoto again = ConvertPhoto(photo);
        EXPECT_EQ(again.problem, problem);
        EXPECT_EQ(again.picture, first.picture) << "in round " << round;
        const UprightPhoto working = ReadWorkingPhoto(photo);
        EXPECT_EQ(working.problem, problem);
        EXPECT_EQ(working.image, firstWorking.image) << "in round " << round;
        EXPECT_EQ(stderrCapture.Text(), "") << "decoder messages reached the terminal";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PhotoRegression,
    ::testing::Values(
        // Premultiplied 16-bit pixels made Qt's colour conversion read past
        // its tables.
        Regression{"sixteen-bit-transparent-with-colour-space.png", ""},
        // Bytes before the frame header hid it from the memory bound, and
        // libjpeg held 600 MB for the coefficients.
        Regression{"stray-bytes-before-a-large-frame.jpg",
                   "ist zu groß (10000 × 10000 Pixel). Verkleinert lässt es sich verwenden."},
        Regression{"stray-bytes-before-the-frame.jpg", "ist beschädigt oder unvollständig."},
        Regression{"fill-bytes-before-the-frame.jpg", ""},
        // libde265 left parts of the picture unwritten and said nothing.
        Regression{"damaged.heic", "ist beschädigt oder unvollständig."},
        // A damaged thumbnail of a whole photo was refused by the conversion
        // while the crop editor, which reads the photo itself, took it.
        Regression{"thumbnail-cut-short.heic", ""}),
    [](const ::testing::TestParamInfo<Regression>& param) {
        std::string name = param.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// The window converts in a worker thread while it may convert elsewhere too.
TEST_F(PhotoConversion, GivesTheSamePicturesFromSeveralThreadsAtOnce) {
    const QStringList photos = {Photo("a.jpg", Encoded(Scene({900, 600}), "jpeg")),
                                Photo("b.png", Encoded(Scene({300, 500}), "png")),
                                Photo("c.jpg", "kein Bild")};
    std::vector<ConvertedPhoto> alone;
    for (const QString& photo : photos) {
        alone.push_back(ConvertPhoto(photo));
    }
    std::vector<std::vector<ConvertedPhoto>> together(4);
    std::vector<std::thread> threads;
    for (auto& results : together) {
        threads.emplace_back([&photos, &results] {
            for (int round = 0; round < 3; ++round) {
                for (const QString& photo : photos) {
                    results.push_back(ConvertPhoto(photo));
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& results : together) {
        ASSERT_EQ(results.size(), 3 * alone.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].picture, alone[i % alone.size()].picture);
            EXPECT_EQ(results[i].problem, alone[i % alone.size()].problem);
        }
    }
}

TEST(PhotoNamePatterns, ListTheCommonPhotoSuffixes) {
    const QStringList patterns = PhotoNamePatterns();
    for (const char* pattern :
         {"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.gif", "*.heic", "*.heif", "*.avif"}) {
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
    }
    EXPECT_EQ(patterns.contains(QStringLiteral("*.webp")),
              QImageReader::supportedImageFormats().contains("webp"));
}

// The window converts two photos at once; two photos decoded whole take
// turns, so a batch never holds two of them in memory.
TEST_F(PhotoConversion, PhotosDecodedWholeTakeTurns) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"ohne-vorschau.heic", test::HeifEncoded({Scene({1600, 1200}), 1, QImage(), 0, false})},
        // 4.4 megapixels, 17.6 MB decoded.
        {"gross.png", Encoded(Scene({2100, 2100}), "png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = Photo(std::string("1-") + c.name, c.bytes);
        const QString second = Photo(std::string("2-") + c.name, c.bytes);
        std::atomic<bool> done{false};
        std::atomic<int> most{0};
        std::thread watch([&] {
            while (!done) {
                most = std::max(most.load(), WholeDecoding::InProgress());
                std::this_thread::yield();
            }
        });
        ConvertedPhoto a, b;
        std::thread other([&] { b = ConvertPhoto(second); });
        a = ConvertPhoto(first);
        other.join();
        done = true;
        watch.join();
        EXPECT_FALSE(a.picture.isNull()) << a.problem.toStdString();
        EXPECT_FALSE(b.picture.isNull()) << b.problem.toStdString();
        EXPECT_EQ(most.load(), 1) << "0: never decoded whole; 2: both at once";
        EXPECT_EQ(WholeDecoding::InProgress(), 0);
    }
}

} // namespace
} // namespace tandolo
