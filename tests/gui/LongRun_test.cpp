// A run of a slow macro: the window keeps answering, shows which workbook is in progress, and Cancel stops the run
// once the workbook in progress is saved.

#include "gui/GuiTestSupport.h"

#include "batch/RunExecution.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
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
using ::testing::EndsWith;
using ::testing::StartsWith;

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
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    ui.shown.clear();
    ASSERT_EQ(controls.macroBox->currentText(), "Wait");
    controls.sourceBox->setEditText(QString::fromStdString(source));
    controls.targetBox->setEditText(QString::fromStdString(target));

    QElapsedTimer sinceLastTick;
    qint64 longestWait = 0;
    std::set<std::string> progressTexts;
    std::set<std::string> titles;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, sinceLastTick.restart());
        if (controls.progressBar->isTextVisible())
            progressTexts.insert(controls.progressBar->text().toStdString());
        titles.insert(window.windowTitle().toStdString());
    });
    controls.startButton->click();
    ASSERT_TRUE(window.running());
    EXPECT_FALSE(controls.startButton->isEnabled());
    sinceLastTick.start();
    tick.start();
    // Cancel while the first workbook is in progress.
    QTimer::singleShot(500, &window, [&] { controls.cancelButton->click(); });
    WaitForRun(window);
    tick.stop();

    EXPECT_LT(longestWait, 100) << "milliseconds the window did not answer";
    EXPECT_THAT(progressTexts, Contains("1/3 a.xlsx"));
    // The title tells the progress to a window minimized to the task bar, and is the program's name again after.
    EXPECT_THAT(titles, Contains("0% (0/3) - Zarododi"));
    EXPECT_EQ(window.windowTitle(), "Zarododi");
    EXPECT_EQ(CellText(Office(), target + "/a.xlsx", "", "A1"), "waited");
    EXPECT_FALSE(fs::exists(target + "/b.xlsx"));
    EXPECT_FALSE(fs::exists(target + "/c.xlsx"));
    EXPECT_THAT(ui.shown, ElementsAre("message: Cancelled: 1 of 3 workbooks were processed into " + target +
                                      ". 2 were not started."));
    EXPECT_TRUE(controls.startButton->isEnabled());
    EXPECT_FALSE(controls.cancelButton->isEnabled());
    ASSERT_EQ(controls.resultsList->topLevelItemCount(), 3);
    const std::pair<const char*, const char*> rows[] = {
        {"a.xlsx", "Done"}, {"b.xlsx", "Not started"}, {"c.xlsx", "Not started"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(controls.resultsList->topLevelItem(row)->text(0), rows[row].first);
        EXPECT_EQ(controls.resultsList->topLevelItem(row)->text(1), rows[row].second);
    }
}

// The files a folder holds, by name.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}

// The rows of the Results page with a status, by workbook.
std::set<std::string> RowsWithStatus(const QTreeWidget& resultsList, const QString& status)
{
    std::set<std::string> names;
    for (int row = 0; row < resultsList.topLevelItemCount(); ++row)
        if (resultsList.topLevelItem(row)->text(1) == status)
            names.insert(resultsList.topLevelItem(row)->text(0).toStdString());
    return names;
}

// With four workers, the workbooks that finish while a Cancel or a failure takes effect keep their results: they
// are listed and counted, the workbooks never started are listed as such, and the completion box and the summary
// line give the same numbers as the target folder.
TEST_F(WindowTest, WorkbooksFinishingWhileARunStopsAreListedAndCountedAsTheTargetHoldsThem)
{
    fs::create_directories(libraryFolder());
    Office().createLibrary(libraryFolder() + "RozirUzez.izi", {{"Slow", SlowModule}}, LibraryFormat::Xlsm);
    writeFile(dataFolder() + "options.dat", "[General]\r\nWorkers=4\r\n");
    const std::string source = folder->path("in");
    fs::create_directories(source);
    const std::vector<std::string> names = {"a.xlsx", "b.xlsx", "c.xlsx", "d.xlsx", "e.xlsx", "f.xlsx"};
    for (const auto& name : names)
        CreateWorkbook(Office(), source + "/" + name, {{"", "A1", Variant(name)}});
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    window.show();
    ProcessEvents();
    ASSERT_EQ(window.workers(), 4);

    struct Case
    {
        const char* what;
        bool cancel;         // Cancel once the four workers have each taken a workbook
        std::string damaged; // a workbook that fails at once
        std::string boxStart;
    };
    const Case cases[] = {
        {"cancel", true, "", "message: Cancelled: "},
        {"failure", false, "a.xlsx", "run error: "},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.damaged.empty())
            writeFile(source + "/" + c.damaged, "not a workbook");
        const std::string target = folder->path("out-" + std::to_string(++run));
        controls.sourceBox->setEditText(QString::fromStdString(source));
        controls.targetBox->setEditText(QString::fromStdString(target));
        int started = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (c.cancel && started == 0 && controls.progressBar->text().startsWith("4/6")) {
                started = 4;
                controls.cancelButton->click();
            }
        });
        ui.shown.clear();
        watch.start();
        RunAndWait(window);
        watch.stop();

        const std::set<std::string> results = FilesIn(target);
        EXPECT_FALSE(results.empty());
        EXPECT_EQ(RowsWithStatus(*controls.resultsList, "Done"), results);
        const std::set<std::string> failed = RowsWithStatus(*controls.resultsList, "Failed");
        EXPECT_EQ(failed, c.damaged.empty() ? std::set<std::string>{} : std::set<std::string>{c.damaged});
        const std::set<std::string> notStarted = RowsWithStatus(*controls.resultsList, "Not started");
        EXPECT_EQ(results.size() + failed.size() + notStarted.size(), names.size());
        EXPECT_EQ(controls.resultsList->topLevelItemCount(), static_cast<int>(names.size()));

        std::string counts = std::to_string(results.size()) + " of 6 workbooks were processed into " + target + ".";
        if (!failed.empty())
            counts += " 1 failed.";
        if (!notStarted.empty())
            counts +=
                " " + std::to_string(notStarted.size()) + (notStarted.size() == 1 ? " was" : " were") + " not started.";
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_THAT(ui.shown[0], StartsWith(c.boxStart));
        EXPECT_THAT(ui.shown[0], EndsWith(counts));
        EXPECT_THAT(controls.resultsSummary->text().toStdString(), EndsWith(counts));
        if (c.cancel) {
            EXPECT_EQ(started, 4) << "the run was not cancelled while the workers were busy";
        }
    }
}

} // namespace
} // namespace zarododi::test
