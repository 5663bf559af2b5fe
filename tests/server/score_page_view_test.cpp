// The high-score page as the game shows it: in a QTextBrowser of 801 x 473 pixels.

#include "score_page.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace vintor::server {
namespace {

constexpr int viewWidth = 801;
constexpr int viewHeight = 473;
constexpr UtcMicros someDay = 1'781'000'000'000'000;

/// A full table: a hundred results, the longest names a player can send, every other one
/// verified, the newest third.
std::vector<StoredResult> fullTable() {
    std::vector<StoredResult> results;
    for (int rank = 1; rank <= pageRows; ++rank) {
        const std::string name = rank % 3 == 0   ? std::string(36, 'W')
                                 : rank % 3 == 1 ? "Игорь_" + std::to_string(rank)
                                                 : "player(" + std::to_string(rank) + ")";
        results.push_back(
            {rank, name, 100'000 - 97 * rank, 40 - rank / 4, someDay + rank, rank % 2 == 0});
    }
    return results;
}

class ScorePageViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.resize(viewWidth, viewHeight);
        view.setHtml(QString::fromStdString(
            renderScorePage(fullTable(), {Period::week}, {3, false}, someDay)));
        view.show();
        QCoreApplication::processEvents();
    }
    QTextBrowser view;
};

// Catches a table too wide for the game's view, which would hide the dates behind a scroll bar.
TEST_F(ScorePageViewTest, FitsTheGamesViewWithoutSidewaysScrolling) {
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    // Saved for a look at how the game shows the page.
    EXPECT_TRUE(view.grab().save(QStringLiteral(VINTOR_PAGE_PICTURE)));
}

// Catches a highlight that the view's CSS subset drops, or that lands on another row.
TEST_F(ScorePageViewTest, ShowsTheNewestResultHighlighted) {
    const QTextCursor newest = view.document()->find(QString(36, QLatin1Char('W')));
    ASSERT_FALSE(newest.isNull());
    QTextTable* table = newest.currentTable();
    ASSERT_NE(table, nullptr);
    const QTextTableCell cell = table->cellAt(newest);
    EXPECT_EQ(cell.row(), 3);
    EXPECT_EQ(cell.format().background().color(), QColor(0xb9, 0xf0, 0xa0));
    const QTextTableCell other = table->cellAt(4, 1);
    EXPECT_NE(other.format().background().color(), QColor(0xb9, 0xf0, 0xa0));
}

// Catches names shown as markup or lost in the view.
TEST_F(ScorePageViewTest, ShowsNamesAsPlainText) {
    view.setHtml(QString::fromStdString(renderScorePage({{1, "<i>x</i>&amp;", 10, 1, someDay}},
                                                        {Period::all}, {1, false}, someDay)));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("<i>x</i>&amp;")));
}

} // namespace
} // namespace vintor::server
