#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection dialog: data source, user and password, typed or taken from a preset.
// It connects to nothing; it leaves its values in the main window's shared state.
class TFSelCon : public QDialog {
    Q_OBJECT
public:
    explicit TFSelCon(QWidget* owner = nullptr);
    ~TFSelCon() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* tns = nullptr;
    QLineEdit* id = nullptr;
    QLineEdit* pas = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;

    // Every way out of the dialog is a close, so the result is always mrCancel.
    static constexpr int mrCancel = 2;
    int ShowModal();

    // Handlers.
    void FormShow();
    void ComboBox1Select();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void bindEvents();
    void copyBoxesToSharedState();
};

extern TFSelCon* FSelCon;
