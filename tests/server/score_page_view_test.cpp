// The high-score page as the game shows it: in a QTextBrowser of 801 x 473 pixels.

#include "score_page.h"
#include "scores/page_cleaner.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <cmath>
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

/// The page as the game shows it: cleaned for the view first.
class CleanedScorePage : public testing::Test {
protected:
    void SetUp() override {
        view.resize(viewWidth, viewHeight);
        const std::optional<QString> page =
            cleanPage(QByteArray::fromStdString(
                          renderScorePage(fullTable(), {Period::week}, {3, false}, someDay)),
                      "text/html; charset=utf-8");
        ASSERT_TRUE(page.has_value());
        view.setHtml(*page);
        view.show();
        QCoreApplication::processEvents();
        const QTextCursor head = view.document()->find(QStringLiteral("Очки"));
        ASSERT_FALSE(head.isNull());
        table = head.currentTable();
        ASSERT_NE(table, nullptr);
    }

    /// Where the text of a cell starts and ends across the view, in pixels.
    std::pair<int, int> textSpan(int row, int column) const {
        const QTextTableCell cell = table->cellAt(row, column);
        return {view.cursorRect(cell.firstCursorPosition()).left(),
                view.cursorRect(cell.lastCursorPosition()).left()};
    }

    QTextBrowser view;
    QTextTable* table = nullptr;
};

enum class Edge { left, right, middle };

/// A column of the table and the edge its head and its values line up on.
struct ColumnCase {
    int column;
    Edge edge;
};

// Catches column heads that are not over their columns (the cleaner dropping the page's
// alignment of numbers, or the view drawing the heads apart from them).
TEST_F(CleanedScorePage, EveryColumnHeadIsOverItsColumn) {
    constexpr int slackPx = 2;
    const ColumnCase columns[] = {{0, Edge::right}, {1, Edge::left}, {2, Edge::right},
                                  {3, Edge::right}, {4, Edge::left}, {5, Edge::middle}};
    for (const ColumnCase& c : columns) {
        const auto [headStart, headEnd] = textSpan(0, c.column);
        // The second row: the first verified result, which fills every column.
        const auto [valueStart, valueEnd] = textSpan(2, c.column);
        const int head = c.edge == Edge::left    ? headStart
                         : c.edge == Edge::right ? headEnd
                                                 : (headStart + headEnd) / 2;
        const int value = c.edge == Edge::left    ? valueStart
                          : c.edge == Edge::right ? valueEnd
                                                  : (valueStart + valueEnd) / 2;
        EXPECT_NEAR(head, value, slackPx) << "column " << c.column;
    }
}

// Catches the header band or its white text lost on the way to the view.
TEST_F(CleanedScorePage, KeepsTheHeaderColours) {
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell head = table->cellAt(0, column);
        EXPECT_EQ(head.format().background().color(), QColor(0x2f, 0x8f, 0x2f)) << column;
        QTextCursor text = head.firstCursorPosition();
        text.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        EXPECT_EQ(text.charFormat().foreground().color(), QColor(Qt::white)) << column;
    }
}

// Catches text the player has to squint at: every piece of the page is 12 pixels or larger.
TEST_F(CleanedScorePage, AllTextIsAtLeastTwelvePixels) {
    constexpr double pointsPerInch = 72;
    const double dpi = view.logicalDpiY();
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QFont font = piece.fragment().charFormat().font();
            const double px =
                font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / pointsPerInch;
            EXPECT_GE(std::lround(px), 12) << piece.fragment().text().toStdString();
        }
    }
}

} // namespace
} // namespace vintor::server
