#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A modeless find dialog: the user types a text and presses Find Next as often as wanted
// while the window behind it stays usable. The match-case, whole-word and direction
// controls are shown unless the options hide them; what a find does is up to OnFind.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    enum Option {
        frDown = 1 << 0,
        frHideMatchCase = 1 << 1,
        frHideWholeWord = 1 << 2,
        frHideUpDown = 1 << 3,
    };
    Q_DECLARE_FLAGS(Options, Option)

    static constexpr int MaxTextLength = 255;

    // Parented to its window, so it stays in front of it and goes when the window goes.
    TFindDialog(const QString& name, QWidget* parent);

    void SetOptions(Options options);

    // Shows the dialog without waiting for it; an open one is only brought to the front.
    void Execute();

    QString FindText() const;
    void SetFindText(const QString& text);

    // Runs once for each press of Find Next.
    std::function<void()> OnFind;

private:
    void runFind();

    QLineEdit* text_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QGroupBox* direction_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFindDialog::Options)
