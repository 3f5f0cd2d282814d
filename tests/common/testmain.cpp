// Test entry of the tests that need widgets (windows, dialogs, grids): a
// QApplication, offscreen when no platform is set. Core tests have their
// own entry, coremain.cpp.
#include "common/testsupport.h"

#include <QApplication>
#include <QColor>
#include <QKeySequence>
#include <gtest/gtest.h>

void PrintTo(const QKeySequence &keys, std::ostream *os)
{
    *os << '"' << keys.toString(QKeySequence::PortableText).toStdString() << '"';
}

void PrintTo(const QColor &color, std::ostream *os) { *os << color.name(QColor::HexArgb).toStdString(); }

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
