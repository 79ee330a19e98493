// Workbooks and folders dropped on the source box, libraries on the library box.

#include "gui/GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// Drags the file over the box and drops it there; true when the box took it.
bool Drop(QComboBox* box, const std::string& path)
{
    // A drop is sent only after the drag-enter event was accepted, as in a real drag, so a refusal
    // at either step gives false. Both events go to the line edit inside the box, and the mime
    // data must outlive them because they hold only a pointer to it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QWidget* target = box->lineEdit();
    const QPointF where(5, 5);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

TEST_F(WindowTest, DroppedWorkbooksFoldersAndLibrariesFillTheirBoxes)
{
    installLibrary();
    const std::string folderPath = folder->path("in");
    fs::create_directories(folderPath);
    // Both files are empty: a.xlsx is still expected to be taken and notes.txt refused.
    writeFile(folderPath + "/a.xlsx", "");
    writeFile(folderPath + "/notes.txt", "");
    const std::string elsewhere = folder->path("Elsewhere.xlsm");
    fs::copy_file(SharedTestLibrary(), elsewhere);
    ui::MainWindow& window = start();
    const WindowControls controls(window);
    // Drops what start-up reported, so the last check covers the drops alone.
    ui.shown.clear();

    struct Case
    {
        QComboBox* box;
        std::string path;
        bool taken;
        std::string text; // the box's text afterwards
        bool fileMode;
    };
    // The order matters, since each case starts from the state the one before left. The refused
    // notes.txt must leave the folder's text and mode in place, and the library drops must not
    // change the mode. A library in the library folder shows as its bare name, one elsewhere as
    // its full path.
    const Case cases[] = {
        {controls.sourceBox, folderPath + "/a.xlsx", true, folderPath + "/a.xlsx", true},
        {controls.sourceBox, folderPath, true, folderPath + "/", false},
        {controls.sourceBox, folderPath + "/notes.txt", false, folderPath + "/", false},
        {controls.libraryBox, libraryFolder() + "RozirUzez.izi", true, "RozirUzez.izi", false},
        {controls.libraryBox, elsewhere, true, elsewhere, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied first, so that "Stamp" can only come from this drop.
        controls.macroBox->clear();
        EXPECT_EQ(Drop(c.box, c.path), c.taken);
        WaitWhileBusy(window);
        EXPECT_EQ(c.box->currentText().toStdString(), c.text);
        EXPECT_EQ(controls.fileModeButton->isChecked(), c.fileMode);
        if (c.box == controls.libraryBox) {
            EXPECT_EQ(controls.macroBox->currentText(), "Stamp"); // the dropped library's macros are listed
        }
    }
    EXPECT_THAT(ui.shown, IsEmpty());
}

} // namespace
} // namespace zarododi::test
