// Base of the curve window tests: the program's settings loaded from the
// test program's folder, so the windows find the generated theme.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "app/setting.h"

class CurveWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSetting::Release();
        CSetting::GetInstance()->Load(QStringList{QStringLiteral("CorvanePlayer")});
    }
    void TearDown() override { CSetting::Release(); }
};
