#pragma once

#include <QStringList>

#include <memory>

namespace zarododi::ui {

class TAboutBox;
class TActForm;
class TForm1;
class TLibPropFrm;
class TMacroInfoFrm;
class UserInterface;

// The program's five forms, created once in order (the main window first, its start-up stages running then)
// and kept until the end. The dialogs belong to the main window, which owns their windows.
class Forms
{
public:
    Forms(UserInterface& ui, const QStringList& arguments);
    // Runs the main window's destruction stage (history lists and options saved), then frees the forms.
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    TForm1& Form1() const { return *form1_; }
    TLibPropFrm* LibPropFrm = nullptr;
    TMacroInfoFrm* MacroInfoFrm = nullptr;
    TAboutBox* AboutBox = nullptr;
    TActForm* ActForm = nullptr;

private:
    std::unique_ptr<TForm1> form1_;
};

} // namespace zarododi::ui
