// Test entry of core code: a QCoreApplication, so that nothing under test
// can lean on widgets, a display or a GUI event loop (a QWidget made here
// aborts the program).
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
