// The dialogs that list things (the download's changes, here) open large
// enough for every column, can be resized and maximised, and come back at
// the size the user gave them (SYSTEM.CFG [Window]).

#include "common/testsupport.h"
#include "transfer/changesdlg.h"
#include "transfer/downloadchanges.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TChangeList LongChanges()
{
    TChangeList list;
    for (int no = 1; no <= 40; ++no)
        list.Changes.append({ikPLU, no, QStringLiteral("Name"), QStringLiteral("1234567890 OLD NAME OF THE ITEM %1").arg(no),
                             QStringLiteral("1234567890 THE NEW NAME OF THE ITEM %1").arg(no)});
    return list;
}

class ListDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Main.resize(780, 560);  // the offscreen screen is 800x600
        Main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    }

    // Shows a fresh dialog over the main window, lets check look at it, closes it.
    void ShowDialog(const std::function<void(TChangesDlg &)> &check)
    {
        TChangesDlg dlg(Dir.Context, &Main);
        dlg.SetChanges(QStringLiteral("Preview changes: PLU 1-40"), LongChanges(), QStringLiteral("40 PLUs"));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        check(dlg);
        dlg.close();
    }

    TTempProgramDir Dir;
    QMainWindow Main;
};

} // namespace

TEST_F(ListDialog, OpensLargeWithEveryColumnWholeAndCanBeResizedAndMaximised)
{
    ShowDialog([](TChangesDlg &dlg) {
        EXPECT_GE(dlg.width(), 780 * 2 / 3 - 1);
        EXPECT_GE(dlg.height(), 560 * 2 / 3 - 1);
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_LT(dlg.minimumWidth(), dlg.maximumWidth());  // not a fixed size
        EXPECT_LT(dlg.minimumHeight(), dlg.maximumHeight());
        QTableWidget *table = dlg.ChangesTable;
        QHeaderView *header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            // no cell or head cut, and every column inside the view
            EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView *>(table)->sizeHintForColumn(c)) << c;
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
            for (int row = 0; row < table->rowCount(); ++row)
                EXPECT_GT(header->sectionSize(c), table->fontMetrics().horizontalAdvance(table->item(row, c)->text()))
                    << c << " " << row;
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), table->viewport()->width()) << c;
        }
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        // it grows with the user
        dlg.resize(720, 500);
        EXPECT_EQ(dlg.size(), QSize(720, 500));
    });
}

TEST_F(ListDialog, RemembersTheSizeTheUserGaveIt)
{
    QSize opened;
    ShowDialog([&](TChangesDlg &dlg) { opened = dlg.size(); });
    // closed unchanged: nothing is written
    EXPECT_THAT(Dir.Read(QStringLiteral("SYSTEM.CFG")), Not(ContainsText("[Window]")));

    ShowDialog([](TChangesDlg &dlg) {
        dlg.resize(700, 480);
        QApplication::processEvents();
    });
    EXPECT_THAT(Dir.Read(QStringLiteral("SYSTEM.CFG")), ContainsText("ChangesDlg=700x480"));
    ShowDialog([](TChangesDlg &dlg) { EXPECT_EQ(dlg.size(), QSize(700, 480)); });

    // a size the screen cannot hold is cut to it
    Dir.Write(QStringLiteral("SYSTEM.CFG"), "[Window]\nChangesDlg=99999x99999\n");
    ShowDialog([](TChangesDlg &dlg) {
        const QRect screen = dlg.screen()->availableGeometry();
        EXPECT_LE(dlg.width(), screen.width());
        EXPECT_LE(dlg.height(), screen.height());
    });
}
