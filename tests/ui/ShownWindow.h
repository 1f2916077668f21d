#pragma once

#include "table/EntryTable.h"
#include "ui/Unit1.h"

#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Each test gets a fresh application object and main window, shown and
// active, as the program has them once started, over an empty table.
class ShownWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Unit1::Table().Empty();
        app_ = std::make_unique<vcl::TApplication>();
        vcl::Application->Initialize();
        vcl::Application->SetTitle(QStringLiteral("Norvel Resource Merger by Kestin"));
        vcl::Application->CreateForm(Form1);
        Form1->Show();
        Form1->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    }
    void TearDown() override {
        app_.reset();
        Form1 = nullptr;
    }

private:
    std::unique_ptr<vcl::TApplication> app_;
};
