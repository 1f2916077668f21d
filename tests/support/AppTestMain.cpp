#include <gtest/gtest.h>

#include <cstdlib>

// main() for tests whose application object makes its own QApplication, as
// the program does once: each test makes a fresh one.
int main(int argc, char** argv) {
    // Tests never need a real display unless they ask for one.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
