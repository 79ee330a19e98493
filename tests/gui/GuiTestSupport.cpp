#include "gui/GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarododi::test {

namespace fs = std::filesystem;

void WindowTest::SetUp()
{
    folder = std::make_unique<TestFolder>();
    fs::create_directories(folder->folder() / "data");
    ::setenv("XDG_DATA_HOME", folder->path("data").c_str(), 1);
}

void WindowTest::TearDown()
{
    window_.reset();
    folder.reset();
}

std::string WindowTest::dataFolder() const
{
    return folder->path("data") + "/Vovarev/";
}

void WindowTest::installLibrary(const std::string& name)
{
    fs::create_directories(libraryFolder());
    fs::copy_file(SharedTestLibrary(), libraryFolder() + name, fs::copy_options::overwrite_existing);
}

void WindowTest::writeFile(const std::string& path, const std::string& contents)
{
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, contents);
}

std::string WindowTest::readFile(const std::string& path)
{
    return ReadBytes(path);
}

ui::MainWindow& WindowTest::start(const QStringList& arguments)
{
    window_ = std::make_unique<ui::MainWindow>(ui, Office().office(), arguments);
    return *window_;
}

const std::string& SharedTestLibrary()
{
    static const std::string path = [] {
        const std::string file = (TemporaryRoot() / "shared-library.xlsm").string();
        Office().createLibrary(file, {EngineModule("Module1.bas"), EngineModule("Module2.bas")}, LibraryFormat::Xlsm);
        return file;
    }();
    return path;
}

void ProcessEvents()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WaitForRun(ui::MainWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    while (window.running() && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(window.running()) << "the run did not end";
}

void WaitWhileBusy(ui::MainWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    while (window.busy() && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(window.busy()) << "the window's work did not end";
}

void RunAndWait(ui::MainWindow& window)
{
    window.startButton->click();
    WaitForRun(window);
}

std::vector<std::string> Entries(const QComboBox* box)
{
    std::vector<std::string> list;
    for (int i = 0; i < box->count(); ++i)
        list.push_back(box->itemText(i).toStdString());
    return list;
}

} // namespace zarododi::test
