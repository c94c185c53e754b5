#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandolo::test {

// A test with a temporary folder of its own, removed after the test.
// Fixtures that override SetUp call TempFolderTest::SetUp first.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp_.isValid()) << "no temporary folder"; }

    QString Path(const QString& name) const { return temp_.filePath(name); }

    // Makes a folder inside the temporary one; gives its path.
    QString MakeFolder(const QString& name) const {
        EXPECT_TRUE(QDir(temp_.path()).mkpath(name)) << name.toStdString();
        return Path(name);
    }

    QTemporaryDir temp_;
};

} // namespace tandolo::test
