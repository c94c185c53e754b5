// The file dialog offers every photo the maker reads, whatever the case of
// its name's suffix, and names the formats.
#include "maker/photos/PhotoFormats.h"
#include "support/PhotoFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace tandolo {
namespace {

const struct {
    const char* name;
    bool shown;
} Files[] = {
    {"a.jpg", true},  {"B.JPG", true},      {"c.Jpeg", true}, {"d.HEIC", true},
    {"e.heic", true}, {"f.Heic", true},     {"g.HEIF", true}, {"h.avif", true},
    {"i.AVIF", true}, {"j.PnG", true},      {"k.GIF", true},  {"l.bmp", true},
    {"m.txt", false}, {"n.jpg.txt", false}, {"o.mp4", false}, {"heic", false},
};

// The patterns of the dialog's photo filter, between its parentheses.
QStringList Patterns(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(u'(');
    return filter.mid(open + 1, filter.size() - open - 2).split(u' ', Qt::SkipEmptyParts);
}

TEST(PhotoDialog, PatternsMatchEverySuffixCaseEvenWhereMatchingTellsCase) {
    const QStringList filters = PhotoDialogFilters();
    ASSERT_EQ(filters.size(), 2);
    // Dialogs that match names case-sensitively, such as GTK's, get these.
    const QStringList patterns = Patterns(filters.first());
    for (const auto& file : Files) {
        const QString name = QString::fromLatin1(file.name);
        const bool matched =
            std::any_of(patterns.begin(), patterns.end(), [&name](const QString& p) {
                return QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                    .match(name)
                    .hasMatch();
            });
        EXPECT_EQ(matched, file.shown) << file.name;
    }
}

TEST(PhotoDialog, ShowsThePhotosAndNamesTheFormats) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& file : Files) {
        test::WriteFile(QDir(dir.path()).filePath(QString::fromLatin1(file.name)), "x");
    }
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(PhotoDialogFilters());
    auto* files = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(dir.path());
    ASSERT_TRUE(loaded.wait(10000));
    QTest::qWait(50);

    std::set<std::string> shown;
    for (int row = 0; row < files->model()->rowCount(files->rootIndex()); ++row) {
        shown.insert(
            files->model()->index(row, 0, files->rootIndex()).data().toString().toStdString());
    }
    std::set<std::string> expected;
    for (const auto& file : Files) {
        if (file.shown) {
            expected.insert(file.name);
        }
    }
    EXPECT_EQ(shown, expected);

    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(
        types->currentText().startsWith(QStringLiteral("Fotos: JPEG, HEIC/HEIF, AVIF, PNG")))
        << types->currentText().toStdString();
    EXPECT_FALSE(types->currentText().contains(u'*')) << "the patterns only confuse";
}

} // namespace
} // namespace tandolo
