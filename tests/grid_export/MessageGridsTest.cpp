// The message grids' password column never leaves the program, not even with every hidden
// column shown (as the program does before it saves or searches a grid).
#include "ExtGridHtml.h"
#include "ExtGridSheetReader.h"
#include "ExtGridXlsx.h"
#include "MainState.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MessageGrids, PasswordColumnStaysOutOfExports) {
    MainState state;
    QTemporaryDir dir;
    for (ExtGridData* grid : {&state.Adv, &state.AdvApagadas}) {
        grid->SetRowCount(2);
        grid->SetCells(MessageRow::Password, 1, "hunter2secret");
        grid->SetCells(MessageRow::Sender, 1, "someone@example.org");
        grid->ShowAllColumns();
        ASSERT_TRUE(grid->IsPassword(MessageRow::Password, 1));
        const QByteArray html = ExtGridHtml::HtmlBytes(*grid);
        EXPECT_FALSE(html.contains("hunter2")) << html.toStdString();
        EXPECT_TRUE(html.contains("someone@example.org"));
        const QString xlsx =
            ExtGridXlsx::SaveToXLS(*grid, dir.filePath(QStringLiteral("log.xlsx")));
        ExtGridData back;
        ExtGridSheets::LoadFromXLS(back, xlsx);
        for (int col = 0; col < back.ColCount(); ++col)
            EXPECT_NE(back.Cells(col, 1), QStringLiteral("hunter2secret")) << col;
    }
}

} // namespace
