// A place's spoken name among the window's pending changes: set, removed,
// taken back and made again, saved beside the pictures, and kept when the
// picture of its place changes.
#include "maker/places/PlaceEdits.h"
#include "names/NameFile.h"
#include "names/NamePlaces.h"
#include "names/NameWriter.h"
#include "picturefiles/PictureWriter.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tandolo {
namespace {

constexpr int Place = 3; // "c"

using Samples = std::vector<std::int16_t>;

const Samples Saved(2400, -500);   // the name in the folder at the start
const Samples Recorded(4800, 900); // the name the parent gives

QImage Solid(QRgb colour) {
    QImage image(80, 80, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

enum class Act { SetName, RemoveName, SetPicture, RemovePicture, Undo, Redo };

struct NameCase {
    const char* label;
    bool savedName; // the folder holds a name for the place at the start
    std::vector<Act> acts;
    const Samples* expected; // the name pending after the acts; null for none
    NameChange change;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class PlaceEditsNames : public test::TempFolderTest,
                        public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        own_ = MakeFolder(QStringLiteral("Tandolo"));
        ASSERT_EQ(WritePicture(Solid(qRgb(200, 0, 0)), own_, Place), QString());
    }

    std::string NamePath(int place) const {
        return QFile::encodeName(QDir(own_).filePath(QString::fromStdString(NameFileName(place))))
            .toStdString();
    }

    PlaceEdits Open() const { return PlaceEdits(own_, Path(QStringLiteral("shipped"))); }

    QString own_;
};

TEST_P(PlaceEditsNames, PendingAndSavedAsTheActsLeaveIt) {
    const NameCase& c = GetParam();
    if (c.savedName) {
        ASSERT_EQ(WriteNameFile(NamePath(Place), Saved), 0);
    }
    PlaceEdits edits = Open();
    EXPECT_EQ(edits.Name(Place), c.savedName ? Saved : Samples());
    for (Act act : c.acts) {
        edits.BeginStep();
        switch (act) {
        case Act::SetName:
            edits.SetName(Place, Recorded);
            break;
        case Act::RemoveName:
            edits.RemoveName(Place);
            break;
        case Act::SetPicture:
            edits.SetPicture(Place, Solid(qRgb(0, 0, 200)));
            break;
        case Act::RemovePicture:
            edits.Remove(Place);
            break;
        case Act::Undo:
            edits.Undo();
            break;
        case Act::Redo:
            edits.Redo();
            break;
        }
    }
    const Samples expected = c.expected != nullptr ? *c.expected : Samples();
    EXPECT_EQ(edits.Name(Place), expected);
    EXPECT_EQ(edits.HasName(Place), !expected.empty());
    EXPECT_EQ(edits.NameChangeOf(Place), c.change);
    const bool pictureChanged = edits.Change(Place) != PlaceChange::None;
    EXPECT_EQ(edits.HasChanges(), c.change != NameChange::None || pictureChanged);

    ASSERT_EQ(edits.Save(), QStringList());
    EXPECT_EQ(edits.NameChangeOf(Place), NameChange::None);
    EXPECT_EQ(edits.Name(Place), expected);
    const NameSound file = ReadNameFile(NamePath(Place));
    EXPECT_EQ(file.missing, expected.empty()) << file.problem;
    EXPECT_EQ(file.samples, expected);
    // What another window opening the folder now finds.
    EXPECT_EQ(Open().Name(Place), expected);
    EXPECT_FALSE(edits.CanUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Acts, PlaceEditsNames,
    ::testing::Values(
        NameCase{"a new name", false, {Act::SetName}, &Recorded, NameChange::NewName},
        NameCase{"a saved name replaced", true, {Act::SetName}, &Recorded, NameChange::NewName},
        NameCase{"a saved name removed", true, {Act::RemoveName}, nullptr, NameChange::Removed},
        NameCase{"a new name removed",
                 false,
                 {Act::SetName, Act::RemoveName},
                 nullptr,
                 NameChange::None},
        NameCase{"a replacing name removed: no name at all",
                 true,
                 {Act::SetName, Act::RemoveName},
                 nullptr,
                 NameChange::Removed},
        NameCase{
            "a new name taken back", true, {Act::SetName, Act::Undo}, &Saved, NameChange::None},
        NameCase{"a new name taken back and made again",
                 true,
                 {Act::SetName, Act::Undo, Act::Redo},
                 &Recorded,
                 NameChange::NewName},
        NameCase{"a removed name taken back",
                 true,
                 {Act::RemoveName, Act::Undo},
                 &Saved,
                 NameChange::None},
        NameCase{"the picture removed keeps the saved name",
                 true,
                 {Act::RemovePicture},
                 &Saved,
                 NameChange::None},
        NameCase{"a new picture keeps the new name",
                 false,
                 {Act::SetName, Act::SetPicture},
                 &Recorded,
                 NameChange::NewName},
        NameCase{"the picture removed keeps the new name",
                 false,
                 {Act::SetName, Act::RemovePicture},
                 &Recorded,
                 NameChange::NewName},
        NameCase{"undoing the picture keeps the name",
                 false,
                 {Act::SetName, Act::SetPicture, Act::Undo},
                 &Recorded,
                 NameChange::NewName}),
    [](const ::testing::TestParamInfo<NameCase>& test) {
        std::string name = test.param.label;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

TEST_F(PlaceEditsNames, TheBackTakesNoName) {
    PlaceEdits edits = Open();
    edits.SetName(0, Recorded);
    EXPECT_FALSE(edits.HasName(0));
    EXPECT_FALSE(edits.HasChanges());
}

// A name that cannot be written stays pending, with a German message naming
// its place; the other places' names are saved all the same.
TEST_F(PlaceEditsNames, AFailedSaveKeepsTheName) {
    // A folder where the file would go: renaming onto it fails.
    ASSERT_TRUE(QDir(own_).mkdir(QString::fromStdString(NameFileName(Place))));
    PlaceEdits edits = Open();
    edits.SetName(Place, Recorded);
    edits.SetName(Place + 1, Saved);

    const QStringList problems = edits.Save();
    ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.front().contains(QStringLiteral("„c“"))) << problems.front().toStdString();
    EXPECT_EQ(edits.NameChangeOf(Place), NameChange::NewName);
    EXPECT_EQ(edits.Name(Place), Recorded);
    EXPECT_TRUE(edits.HasChanges());
    EXPECT_EQ(ReadNameFile(NamePath(Place + 1)).samples, Saved);
    EXPECT_EQ(edits.NameChangeOf(Place + 1), NameChange::None);
}

} // namespace
} // namespace tandolo
