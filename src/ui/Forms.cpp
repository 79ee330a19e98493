#include "ui/Forms.h"

#include "ui/AboutU.h"
#include "ui/ActionU.h"
#include "ui/ExcelU1.h"
#include "ui/LibPropU.h"
#include "ui/MacroInfoU.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

namespace zarododi::ui {

Forms::Forms(UserInterface& ui, const QStringList& arguments) : form1_(std::make_unique<TForm1>(ui, arguments))
{
    // Each dialog has the main window as its parent, so that it stays in front of it.
    LibPropFrm = new TLibPropFrm(form1_.get());
    MacroInfoFrm = new TMacroInfoFrm(form1_.get());
    AboutBox = new TAboutBox(ui, form1_.get());
    ActForm = new TActForm(form1_.get());
    form1_->attachForms(LibPropFrm, MacroInfoFrm, AboutBox, ActForm);

    // The two text views read better in Calibri, two points larger, where that font is installed.
    if (QFontDatabase::families().contains("Calibri", Qt::CaseInsensitive)) {
        for (QPlainTextEdit* memo : {LibPropFrm->Memo1, MacroInfoFrm->Memo1}) {
            QFont font = memo->font();
            if (font.family().compare("Calibri", Qt::CaseInsensitive) == 0)
                continue;
            font.setPointSizeF(font.pointSizeF() + 2);
            font.setFamily("Calibri");
            memo->setFont(font);
        }
    }
}

Forms::~Forms()
{
    form1_->FormDestroy();
}

} // namespace zarododi::ui
