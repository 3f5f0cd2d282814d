// The program's own viewer for the memory dump listing: it names the file,
// shows it monospaced and read-only, and finds text round the end.

#include "common/testsupport.h"
#include "transfer/textviewer.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

TEST(TextViewer, ShowsTheFileByNameMonospacedAndFindsRoundTheEnd)
{
    TTempProgramDir dir;
    dir.Write("TEMP.LOG", "0000: 66 01 02  f..\r\n0010: 99 66 00  .f.\r\n");
    TTextViewer viewer(dir.Context);
    viewer.ShowFile(dir.File("TEMP.LOG"));
    EXPECT_EQ(viewer.windowTitle(), "TEMP.LOG");
    EXPECT_EQ(viewer.FileLabel->text(), QDir::toNativeSeparators(dir.File("TEMP.LOG")));
    EXPECT_TRUE(viewer.Text->toPlainText().startsWith("0000: 66 01 02"));
    EXPECT_TRUE(viewer.Text->isReadOnly());
    EXPECT_TRUE(QFontInfo(viewer.Text->font()).fixedPitch());

    EXPECT_TRUE(viewer.FindNext("66"));
    EXPECT_EQ(viewer.Text->textCursor().blockNumber(), 0);
    EXPECT_TRUE(viewer.FindNext("66"));
    EXPECT_EQ(viewer.Text->textCursor().blockNumber(), 1);
    EXPECT_TRUE(viewer.FindNext("01 02"));  // wraps round to the top
    EXPECT_EQ(viewer.Text->textCursor().blockNumber(), 0);
    EXPECT_FALSE(viewer.FindNext("not there"));
}

TEST(TextViewer, AFileThatCannotBeReadSaysSo)
{
    TTempProgramDir dir;
    TTextViewer viewer(dir.Context);
    viewer.ShowFile(dir.File("missing.log"));
    EXPECT_TRUE(viewer.Text->toPlainText().startsWith("Cannot read " + QDir::toNativeSeparators(dir.File("missing.log"))))
        << viewer.Text->toPlainText().toStdString();
}
