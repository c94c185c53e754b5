#pragma once

#include "support/WindowTestSupport.h"
#include "window/Form1.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tandolo::test {

// A window started in a directory of its own that holds picture set 0; the
// shipped folder holds set 1.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        QDir root(root_.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("here")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("shipped")));
        here_ = root.filePath(QStringLiteral("here"));
        shipped_ = root.filePath(QStringLiteral("shipped"));
        WritePictureSet(here_, 0);
        WritePictureSet(shipped_, 1);
        cwd_ = std::make_unique<CurrentDirectory>(here_);
    }
    void TearDown() override {
        form_.reset();
        cwd_.reset();
    }

    Form1& MakeForm() {
        form_ = std::make_unique<Form1>(shipped_);
        return *form_;
    }

    QTemporaryDir root_;
    QString here_;
    QString shipped_;
    std::unique_ptr<CurrentDirectory> cwd_;
    std::unique_ptr<Form1> form_;
};

} // namespace tandolo::test
