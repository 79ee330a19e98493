// A run of a slow macro: the window keeps answering, shows which workbook is in progress, and Cancel stops the run
// once the workbook in progress is saved.

#include "gui/GuiTestSupport.h"

#include "batch/RunExecution.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <set>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;

// Waits about two seconds of the office's clock, then stamps the workbook.
constexpr const char* SlowModule = "Sub Wait()\r\n"
                                   "    Dim started As Date\r\n"
                                   "    started = Now\r\n"
                                   "    Do While (Now - started) * 86400 < 2\r\n"
                                   "    Loop\r\n"
                                   "    ActiveSheet.Range(\"A1\").Value = \"waited\"\r\n"
                                   "End Sub\r\n";

TEST_F(WindowTest, TheWindowAnswersDuringASlowMacroAndCancelStopsAfterTheWorkbookInProgress)
{
    fs::create_directories(libraryFolder());
    Office().createLibrary(libraryFolder() + "RozirUzez.izi", {{"Slow", SlowModule}}, LibraryFormat::Xlsm);
    const std::string source = folder->path("in");
    const std::string target = folder->path("out");
    fs::create_directories(source);
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"})
        CreateWorkbook(Office(), source + "/" + name, {{"", "A1", Variant(std::string(name))}});
    ui::MainWindow& window = start();
    window.show();
    ProcessEvents();
    ui.shown.clear();
    ASSERT_EQ(window.macroBox->currentText(), "Wait");
    window.sourceBox->setEditText(QString::fromStdString(source));
    window.targetBox->setEditText(QString::fromStdString(target));

    QElapsedTimer sinceLastTick;
    qint64 longestWait = 0;
    std::set<std::string> progressTexts;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, sinceLastTick.restart());
        if (window.progressBar->isTextVisible())
            progressTexts.insert(window.progressBar->text().toStdString());
    });
    window.startButton->click();
    ASSERT_TRUE(window.running());
    EXPECT_FALSE(window.startButton->isEnabled());
    sinceLastTick.start();
    tick.start();
    // Cancel while the first workbook is in progress.
    QTimer::singleShot(500, &window, [&] { window.cancelButton->click(); });
    WaitForRun(window);
    tick.stop();

    EXPECT_LT(longestWait, 100) << "milliseconds the window did not answer";
    EXPECT_THAT(progressTexts, Contains("1/3 a.xlsx"));
    EXPECT_EQ(CellText(Office(), target + "/a.xlsx", "", "A1"), "waited");
    EXPECT_FALSE(fs::exists(target + "/b.xlsx"));
    EXPECT_FALSE(fs::exists(target + "/c.xlsx"));
    EXPECT_THAT(ui.shown, ElementsAre("message: Cancelled: 1 of 3 workbooks were processed into " + target + "."));
    EXPECT_TRUE(window.startButton->isEnabled());
    EXPECT_FALSE(window.cancelButton->isEnabled());
    ASSERT_EQ(window.resultsList->topLevelItemCount(), 1);
    EXPECT_EQ(window.resultsList->topLevelItem(0)->text(0).toStdString(), source + "/a.xlsx");
    EXPECT_EQ(window.resultsList->topLevelItem(0)->text(1), "Done");
}

} // namespace
} // namespace zarododi::test
