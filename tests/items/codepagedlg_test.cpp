// The list of cells the code page cannot hold, shown before a save or a
// download: its contents, and "Go on" / "Go back" from the keyboard.
#include "base/textcodec.h"
#include "items/codepagedlg.h"

#include "common/testsupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QList<TCodePageCell> Cells = {{"PLU", 3, "Name", QStringLiteral("\u03a9mega"), {U'\u03a9'}},
                                    {"Department", 8, "Name", QStringLiteral("\u2603"), {U'\u2603'}}};

// Runs the dialog; keys are typed once it is the active window.
bool Answer(const TRunContext &context, const std::function<void(TCodePageDlg &)> &keys)
{
    QTimer::singleShot(0, [keys] {
        auto *dlg = qobject_cast<TCodePageDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        keys(*dlg);
    });
    return ConfirmCodePageCells(nullptr, Cells, context);
}

TEST(CodePageDlg, ListsTheCellsAndAnswersFromTheKeyboard)
{
    TTempProgramDir dir;  // the dialog's size is remembered in its settings
    ASSERT_TRUE(dir.Context.Codec.SetCodePage("windows-1250"));
    EXPECT_TRUE(ConfirmCodePageCells(nullptr, {}, dir.Context));  // nothing to ask
    bool shown = false;
    EXPECT_FALSE(Answer(dir.Context, [&](TCodePageDlg &dlg) {
        shown = true;
        EXPECT_EQ(dlg.CellList->toPlainText(),
                  QStringLiteral("PLU 3, Name: \"\u03a9mega\" - \u03a9 (U+03A9)\n"
                                 "Department 8, Name: \"\u2603\" - \u2603 (U+2603)"));
        EXPECT_EQ(QApplication::focusWidget(), dlg.GoBackBtn);
        QTest::keyClick(&dlg, Qt::Key_Return);  // the default goes back
    }));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Answer(dir.Context, [](TCodePageDlg &dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }));
    EXPECT_TRUE(Answer(dir.Context, [](TCodePageDlg &dlg) { QTest::keyClick(&dlg, Qt::Key_G, Qt::AltModifier); }));
    EXPECT_TRUE(Answer(dir.Context, [](TCodePageDlg &dlg) {
        dlg.GoOnBtn->setFocus();
        QTest::keyClick(dlg.GoOnBtn, Qt::Key_Space);
    }));
}

} // namespace
