/*
 * Lets the user pick a library from a list or by file path and offers actions on it. Two radio
 * buttons hold which of the two sources counts, and chosenLibrary reads the matching box at the
 * moment it is called. The page carries out no action itself: button clicks leave as signals, and
 * the receiver passes results back through methods such as chooseFile and setLibraries.
 */
#include "ui/LibraryPage.h"

#include "ui/ComboBoxText.h"
#include "ui/PageControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace zarododi::ui {

namespace {

// The office of the platform's engine, until the program names the one it uses.
#ifdef _WIN32
constexpr const char* DefaultOfficeName = "Microsoft Excel";
#else
constexpr const char* DefaultOfficeName = "LibreOffice Calc";
#endif

} // namespace

LibraryPage::LibraryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("libraryPage");

    auto* selectGroup = new QGroupBox("Select library", this);
    selectGroup->setObjectName("selectLibraryGroup");
    // Both radio buttons share the group box as parent, which makes them exclusive: checking one
    // unchecks the other. The letters marked with an ampersand differ across the page's buttons,
    // so each Alt key reaches a single control.
    fromListButton_ = new QRadioButton("From the library fol&der:", selectGroup);
    fromListButton_->setObjectName("libraryFromListButton");
    fromListButton_->setChecked(true);
    listBox_ = ListBox(selectGroup, "libraryListBox");
    fromFileButton_ = new QRadioButton("From a fil&e:", selectGroup);
    fromFileButton_->setObjectName("libraryFromFileButton");
    fileEdit_ = Stretching(new QLineEdit(selectGroup));
    fileEdit_->setObjectName("libraryFileEdit");
    fileEdit_->setPlaceholderText("Path of a library workbook");
    fileEdit_->setAccessibleName("Library file");
    listBox_->setAccessibleName("Library of the library folder");
    auto* browseButton = PageButton(selectGroup, "browseLibraryButton", "&Browse...");
    auto* selectGrid = new QGridLayout(selectGroup);
    selectGrid->addWidget(fromListButton_, 0, 0);
    // The list spans the columns of the path box and the Browse button, so both rows end at the
    // same right edge.
    selectGrid->addWidget(listBox_, 0, 1, 1, 2);
    selectGrid->addWidget(fromFileButton_, 1, 0);
    selectGrid->addWidget(fileEdit_, 1, 1);
    selectGrid->addWidget(browseButton, 1, 2);
    selectGrid->setColumnStretch(1, 1);

    actionsGroup_ = new QGroupBox("Working with library", this);
    actionsGroup_->setObjectName("libraryActionsGroup");
    auto* informationButton = PageButton(actionsGroup_, "libraryInformationButton", "I&nformation");
    auto* openButton = PageButton(actionsGroup_, "openLibraryButton", "Open &library");
    auto* userManualButton = PageButton(actionsGroup_, "userManualButton", "&User manual");
    auto* actionsGrid = new QGridLayout(actionsGroup_);
    // The label has to exist before setOfficeName writes to it, and is kept as a member because
    // the office name can change later.
    openLabel_ = new QLabel(actionsGroup_);
    openLabel_->setObjectName("openLibraryLabel");
    setOfficeName(DefaultOfficeName);
    const std::pair<QPushButton*, QLabel*> actions[] = {
        {informationButton, new QLabel("Information about selected library", actionsGroup_)},
        {openButton, openLabel_},
        {userManualButton, new QLabel("How to add your own macros/libraries", actionsGroup_)}};
    // The array's order is the order of the rows: Information in row 0, Open in row 1, the user
    // manual in row 2.
    int row = 0;
    for (const auto& [action, description] : actions) {
        actionsGrid->addWidget(action, row, 0);
        actionsGrid->addWidget(description, row, 1);
        ++row;
    }
    actionsGrid->setColumnStretch(1, 1);

    auto* page = new QVBoxLayout(this);
    page->addWidget(selectGroup);
    page->addWidget(actionsGroup_);
    page->addStretch();

    connect(browseButton, &QPushButton::clicked, this, &LibraryPage::browseClicked);
    connect(informationButton, &QPushButton::clicked, this, &LibraryPage::informationClicked);
    connect(openButton, &QPushButton::clicked, this, &LibraryPage::openClicked);
    connect(userManualButton, &QPushButton::clicked, this, &LibraryPage::userManualClicked);
    // The choice is the one last touched: a path typed or browsed, or an entry of the list.
    connect(fileEdit_, &QLineEdit::textEdited, fromFileButton_, [this] { fromFileButton_->setChecked(true); });
    // Both signals come from user input only. Filling the list or setting the path from code
    // leaves the radio buttons alone, and picking the entry already shown still makes the list the
    // choice.
    connect(listBox_, &QComboBox::activated, fromListButton_, [this] { fromListButton_->setChecked(true); });
}

void LibraryPage::setOfficeName(const QString& office)
{
    openLabel_->setText("Open selected library with " + office);
}

void LibraryPage::setLibraries(const std::vector<std::string>& names)
{
    listBox_->clear();
    for (const auto& name : names)
        listBox_->addItem(QString::fromStdString(name));
    // An empty list has no selection. Refilling the list selects the first entry again but does
    // not switch the choice away from a file.
    listBox_->setCurrentIndex(names.empty() ? -1 : 0);
}

std::string LibraryPage::chosenLibrary(const std::string& libraryFolder) const
{
    // The folder and the entry are joined as they are, so the folder has to end with its
    // separator: "libs/" and "a.xls" give "libs/a.xls". A typed path is returned untrimmed and
    // unchecked, and may be empty.
    if (fromListButton_->isChecked())
        return libraryFolder + BoxText(listBox_);
    return fileEdit_->text().toStdString();
}

void LibraryPage::chooseFile(const std::string& path)
{
    fileEdit_->setText(QString::fromStdString(path));
    // Setting the text from code does not emit textEdited, so the button has to be checked here.
    fromFileButton_->setChecked(true);
}

void LibraryPage::focusFile()
{
    fileEdit_->setFocus();
}

// Disabling the group disables its three buttons together; the library choice above stays
// editable.
void LibraryPage::setActionsEnabled(bool enabled)
{
    actionsGroup_->setEnabled(enabled);
}

} // namespace zarododi::ui
