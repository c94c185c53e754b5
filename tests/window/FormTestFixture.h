#pragma once

#include "support/TempFolder.h"
#include "support/WindowTestSupport.h"
#include "window/Form1.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tandolo::test {

// A window started in a directory of its own that holds picture set 0; the
// shipped folder holds set 1.
class FormFixture : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        here_ = MakeFolder(QStringLiteral("here"));
        shipped_ = MakeFolder(QStringLiteral("shipped"));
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

    QString here_;
    QString shipped_;
    std::unique_ptr<CurrentDirectory> cwd_;
    std::unique_ptr<Form1> form_;
};

// The same window, shown and exposed.
class ShownFormFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        MakeForm().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
};

// A window started in an empty folder of its own, with no shipped pictures
// either: every field shows a placeholder.
class FormInEmptyFolder : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        cwd_ = std::make_unique<CurrentDirectory>(temp_.path());
    }
    void TearDown() override {
        form_.reset();
        cwd_.reset();
    }

    Form1& MakeForm() {
        form_ = std::make_unique<Form1>(Path(QStringLiteral("no-pictures")));
        return *form_;
    }

    std::unique_ptr<CurrentDirectory> cwd_;
    std::unique_ptr<Form1> form_;
};

} // namespace tandolo::test
