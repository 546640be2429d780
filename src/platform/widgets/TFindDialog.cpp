/*
 * Builds the modeless find dialog and hands each press of Find Next to OnFind. The constructor
 * creates the controls and connects both buttons, then SetOptions decides which optional controls
 * are visible and which direction is chosen. The text is kept in the line edit alone, so FindText
 * and SetFindText go straight to it.
 */
#include "platform/widgets/TFindDialog.h"

#include "platform/core/Application.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    // findChild looks a control up by this name; handing the widget back in its own type lets one
    // expression create, name and store it.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TFindDialog::TFindDialog(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(tr("Find"));
    setModal(false);

    text_ = Named(new QLineEdit, "FindText");
    // The line edit cuts a longer text to its first 255 characters, whether typed, pasted or set
    // by SetFindText.
    text_->setMaxLength(MaxTextLength);
    auto* label = new QLabel(tr("Fi&nd what:"));
    label->setBuddy(text_);

    auto* findNext = Named(new QPushButton(tr("&Find Next")), "FindNext");
    findNext->setDefault(true);
    auto* cancel = Named(new QPushButton(tr("Cancel")), "Cancel");
    // Buttons in a dialog are auto-default, so a focused Cancel would otherwise take Enter away
    // from Find Next.
    cancel->setAutoDefault(false);

    matchCase_ = Named(new QCheckBox(tr("Match &case")), "MatchCase");
    wholeWord_ = Named(new QCheckBox(tr("Match &whole word only")), "WholeWord");
    direction_ = Named(new QGroupBox(tr("Direction")), "Direction");
    up_ = Named(new QRadioButton(tr("&Up")), "Up");
    down_ = Named(new QRadioButton(tr("&Down")), "Down");
    auto* directions = new QHBoxLayout(direction_);
    directions->addWidget(up_);
    directions->addWidget(down_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(text_, 0, 1, 1, 2);
    layout->addWidget(findNext, 0, 3);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(wholeWord_, 1, 0, 1, 2);
    layout->addWidget(matchCase_, 2, 0, 1, 2);
    layout->addWidget(direction_, 1, 2, 2, 1);
    layout->setColumnStretch(1, 1);

    connect(findNext, &QPushButton::clicked, this, &TFindDialog::runFind);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it uses the controls made above.
    SetOptions(frDown);
}

// Each call replaces the earlier options as a whole: a flag left out shows its control again, and
// without frDown the direction turns to Up.
void TFindDialog::SetOptions(Options options)
{
    matchCase_->setVisible(!(options & frHideMatchCase));
    wholeWord_->setVisible(!(options & frHideWholeWord));
    direction_->setVisible(!(options & frHideUpDown));
    (options & frDown ? down_ : up_)->setChecked(true);
    adjustSize();
}

void TFindDialog::Execute()
{
    show();
    raise();
    activateWindow();
}

QString TFindDialog::FindText() const
{
    return text_->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    text_->setText(text);
}

void TFindDialog::runFind()
{
    // An error is reported over the dialog, which stays open for the next press.
    Application::Dispatch([this] {
        if (OnFind)
            OnFind();
    });
}
